#pragma once
// Map colours are 32-bit values laid out as 0x00BBGGRR: the low byte is red,
// then green, then blue (0x0000FF is red, 0xFF0000 is blue).
#include <QColor>
#include <QtGlobal>

using TColor = quint32;

inline constexpr int ColorRed(TColor Color)
{
    return int(Color & 0xFF);
}
inline constexpr int ColorGreen(TColor Color)
{
    return int((Color >> 8) & 0xFF);
}
inline constexpr int ColorBlue(TColor Color)
{
    return int((Color >> 16) & 0xFF);
}

inline constexpr TColor MakeColor(int Red, int Green, int Blue)
{
    return TColor(Red & 0xFF) | TColor(Green & 0xFF) << 8 | TColor(Blue & 0xFF) << 16;
}

// The opaque Qt colour of a map colour; the high byte is not used.
inline QColor ToQColor(TColor Color)
{
    return QColor(ColorRed(Color), ColorGreen(Color), ColorBlue(Color));
}

inline TColor FromQColor(const QColor& Color)
{
    return MakeColor(Color.red(), Color.green(), Color.blue());
}
