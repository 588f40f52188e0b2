#pragma once
// Notes boxes take part in the keyboard order: Tab and Shift+Tab move to the
// next and previous control, Ctrl+Tab types a tab character (before any
// window switching short cut sees it).
class QPlainTextEdit;

void MakeNotesBox(QPlainTextEdit* Box);
