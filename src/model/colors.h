#pragma once
// The colour table of the 2D and 3D maps, kept in colors.cfg as key=value
// lines. Keys compare without regard to case; a value is a colour name
// (clRed, ...), "$" and hexadecimal digits, or a decimal integer. Lines the
// table does not use stay in the file as they are, in their order.
#include "library/colortypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TColorObj {
public:
    TColorObj();

    // Reads the table from Path. A missing file gets the defaults, written at
    // once. A file that exists but cannot be read leaves the defaults in use
    // without touching the file; LoadError says why.
    void LoadColors(const QString& Path);

    // The colour of Key: its value in Current, else its default; a value that
    // is not a colour also gives the default (see IgnoredLines).
    TColor GetColor(const QString& Key) const;
    // The default text of Key, "clWhite" for a key the defaults lack.
    QString DefaultValue(const QString& Key) const;
    // The keys of Current in file order.
    QStringList ColorNames() const;
    // Sets Key to the decimal text of Color in place, or appends Key=Color.
    void SetColor(const QString& Key, TColor Color);
    // Writes Current to FileName with CR LF line ends. Raises ECorvaneError.
    void SaveColors() const;
    void ResetToDefaults();

    const QStringList& Defaults() const { return FDefaults; }
    const QStringList& Current() const { return FCurrent; }
    const QString& FileName() const { return FFileName; }
    // Lines of the last loaded file that are not key=value or whose value is
    // not a colour, for the caller to log. Their keys take the defaults.
    const QStringList& IgnoredLines() const { return FIgnoredLines; }
    const QString& LoadError() const { return FLoadError; }

    // Converts a colour name, "$hex" or decimal text; false when it is none.
    static bool TextToColor(const QString& Text, TColor& Color);

private:
    qsizetype IndexOfKey(const QString& Key) const;

    QStringList FDefaults;
    QStringList FCurrent;
    QString FFileName;
    QByteArray FByteOrderMark;
    QStringList FIgnoredLines;
    QString FLoadError;
};
