#pragma once
// Copying to the clipboard with a word in the status bar, so that a copy
// never passes unnoticed.
#include <QString>

class TGalaxy;

// Puts Text on the clipboard and tells the status bar of Galaxy's host
// (none when Galaxy or its host is null) what was copied.
void CopyToClipboard(const QString& Text, TGalaxy* Galaxy);
// The status text: "copied to the clipboard: " and the text's first line,
// shortened past 60 characters.
QString CopiedText(const QString& Text);
