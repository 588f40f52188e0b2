#pragma once
// The comparisons the report lists sort their rows with.  Each answers -1, 0
// or 1 for row 1 against row 2; a descending sort negates the answer.
#include <QString>

// ASCII letters compare without case; an empty text sorts after any other;
// otherwise character codes decide.
int CompareNames(const QString& A, const QString& B);

// 1 when X > Y, -1 when X < Y, 0 otherwise (also when either is NaN).
int CompareNumbers(long double X, long double Y);

// Text columns: lower-cased texts by character code, an empty text after
// any other.
int CompareListTexts(const QString& A, const QString& B);
