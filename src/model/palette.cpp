/*
 * Builds the map palette. The constructor paints a red-to-green gradient into SecurityScale, loads
 * the colour table and copies its named colours into Drawing through ApplyColors. SecurityColor
 * maps a security value to one column of that gradient. ApplyColors must run again whenever the
 * table changes.
 */
#include "model/palette.h"

#include "library/functions.h"
#include "model/colors.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

TMapPalette::TMapPalette(const QString& ColorsPath)
    : Table(std::make_unique<TColorObj>()), SecurityScale(100, 10, QImage::Format_RGB32)
{
    // The gradient runs across the 100 columns, so column x holds the colour about x/100 of the
    // way from red to green; every row is alike and only row 0 is read.
    QPainter painter(&SecurityScale);
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 255, 0));
    painter.fillRect(SecurityScale.rect(), gradient);
    painter.end();

    Table->LoadColors(ColorsPath);
    ApplyColors();
}

TMapPalette::~TMapPalette() = default;

void TMapPalette::ApplyColors()
{
    const TColorObj& c = *Table;
    Drawing.Galaxy = c.GetColor(QStringLiteral("Galaxy"));
    Drawing.Route = c.GetColor(QStringLiteral("Route"));
    Drawing.RouteName = c.GetColor(QStringLiteral("RouteName"));
    Drawing.System = c.GetColor(QStringLiteral("System"));
    Drawing.RegionJump = c.GetColor(QStringLiteral("RegionJump"));
    Drawing.ConstJump = c.GetColor(QStringLiteral("ConstJump"));
    Drawing.SysJump = c.GetColor(QStringLiteral("SysJump"));
    Drawing.Legend1 = c.GetColor(QStringLiteral("Legend1"));
    Drawing.Legend2 = c.GetColor(QStringLiteral("Legend2"));
    Drawing.Block = c.GetColor(QStringLiteral("Block"));
    Drawing.Avoid = c.GetColor(QStringLiteral("Avoid"));
    Drawing.MouseOver = c.GetColor(QStringLiteral("MouseOver"));
    Drawing.Character = c.GetColor(QStringLiteral("Character"));
    Drawing.CharacterText = c.GetColor(QStringLiteral("CharacterText"));
}

TColor TMapPalette::SecurityColor(double Security) const
{
    // Negative security (null space) reads the reddest column rather than a
    // pixel left of the scale.
    qint64 column = std::isnan(Security) ? 0 : RoundHalfEven(100.0L * Security);
    column = std::clamp<qint64>(column, 0, 99);
    const QRgb rgb = SecurityScale.pixel(int(column), 0);
    // Packs red into the low byte, green into the next and blue above it. For example, security
    // 0.5 rounds to column 50, and 1.0 rounds to 100, which is clamped to 99.
    return TColor(qRed(rgb)) | (TColor(qGreen(rgb)) << 8) | (TColor(qBlue(rgb)) << 16);
}
