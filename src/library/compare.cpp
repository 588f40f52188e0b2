/*
 * Three-way row comparisons returning -1, 0 or 1; both text comparisons put an empty text last.
 */
#include "library/compare.h"

namespace {

// Folds only ASCII A-Z, so accented capitals keep their own codes.
char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

int CompareNames(const QString& A, const QString& B)
{
    if (A.isEmpty() != B.isEmpty())
        return A.isEmpty() ? 1 : -1;
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = FoldAscii(A[i].unicode());
        const char16_t b = FoldAscii(B[i].unicode());
        if (a != b)
            return a > b ? 1 : -1;
    }
    // A prefix sorts first: "ab" before "abc".
    return A.size() == B.size() ? 0 : (A.size() > B.size() ? 1 : -1);
}

int CompareNumbers(long double X, long double Y)
{
    if (X > Y)
        return 1;
    if (X < Y)
        return -1;
    return 0;
}

int CompareListTexts(const QString& A, const QString& B)
{
    if (A.isEmpty() != B.isEmpty())
        return A.isEmpty() ? 1 : -1;
    // Unlike CompareNames, every letter Qt can lower-case is folded here.
    const int c = A.toLower().compare(B.toLower());
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}
