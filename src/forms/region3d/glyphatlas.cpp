/*
 * Glyphs are drawn on demand into one growing one-byte-per-pixel image, and texts are turned into
 * quads that point at them. Layout shapes a text with QTextLayout, asks Glyph for each glyph of
 * each run, and converts the returned cell and offset into em units about the baseline. Glyph
 * caches each entry by family, style, pixel size and index, so a glyph is drawn only once. It
 * packs new glyphs left to right on shelves and raises the generation count after each drawing.
 */
#include "forms/region3d/glyphatlas.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

TGlyphAtlas::TGlyphAtlas(const QString& Family, int PixelSize) : Font(Family), FPixelSize(PixelSize)
{
    Font.setPixelSize(PixelSize);
    // Outlines as designed: the glyphs are shown at every size but this one.
    Font.setHintingPreference(QFont::PreferNoHinting);
    Font.setKerning(true);
    FImage = QImage(Width, 256, QImage::Format_Alpha8);
    FImage.fill(Qt::transparent);
    Cursor = QPoint(Gap, Gap);
}

const TGlyphAtlas::TGlyph& TGlyphAtlas::Glyph(const QRawFont& Raw, quint32 Index)
{
    const QString key = Raw.familyName() + QLatin1Char('/') + Raw.styleName() + QLatin1Char('/') +
                        QString::number(Raw.pixelSize()) + QLatin1Char('/') +
                        QString::number(Index);
    if (auto found = Glyphs.constFind(key); found != Glyphs.cend())
        return *found;
    // The entry is inserted before any drawing, so a glyph without ink is cached with its empty
    // cell and is never looked up again.
    TGlyph& glyph = Glyphs[key];
    const QPainterPath path = Raw.pathForGlyph(Index);
    const QRectF bounds = path.boundingRect();
    if (path.isEmpty() || bounds.isEmpty())
        return glyph;
    // Example with Edge 1: bounds from (-0.3, -40.2) to (20.6, 0.4) give origin (-2, -42) and size
    // (24, 44).
    const QPoint origin(int(std::floor(bounds.left())) - Edge,
                        int(std::floor(bounds.top())) - Edge);
    const QSize size(int(std::ceil(bounds.right())) + Edge - origin.x(),
                     int(std::ceil(bounds.bottom())) + Edge - origin.y());
    // Shelves across the image, as high as their highest glyph, the glyphs
    // Gap apart; the image doubles in height when the next shelf does not
    // fit.
    if (Cursor.x() + size.width() + Gap > Width) {
        Cursor = QPoint(Gap, Cursor.y() + ShelfHeight + Gap);
        ShelfHeight = 0;
    }
    // This is a loop because one tall glyph may need several doublings. Source composition copies
    // the old alpha unchanged.
    while (Cursor.y() + size.height() + Gap > FImage.height()) {
        QImage taller(Width, FImage.height() * 2, FImage.format());
        taller.fill(Qt::transparent);
        QPainter copy(&taller);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, FImage);
        copy.end();
        FImage = std::move(taller);
    }
    glyph.Cell = QRect(Cursor, size);
    glyph.Offset = origin;
    Cursor.rx() += size.width() + Gap;
    ShelfHeight = std::max(ShelfHeight, size.height());

    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph's point at origin lands on the cell's top left.
    painter.translate(glyph.Cell.topLeft() - origin);
    painter.fillPath(path, Qt::white);
    painter.end();
    // The view compares this count to decide whether to upload the image again.
    ++FGeneration;
    return glyph;
}

std::vector<TGlyphAtlas::TQuad> TGlyphAtlas::Layout(const QString& Text)
{
    std::vector<TQuad> quads;
    if (Text.isEmpty())
        return quads;
    QTextLayout layout(Text, Font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return quads;
    const float baseline = float(line.y() + line.ascent());
    const float em = float(FPixelSize);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Only indices that have both a glyph and a position are used.
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const TGlyph& glyph = Glyph(raw, indexes[i]);
            if (glyph.Cell.isEmpty())
                continue;
            const float x = float(positions[i].x() + glyph.Offset.x());
            // In pixels, y down from the baseline. With em 64 and an offset of -42 on the
            // baseline, a cell 44 high gets Top 0.656 and Bottom -0.031.
            const float top = float(positions[i].y() + glyph.Offset.y()) - baseline;
            TQuad q;
            q.Cell = glyph.Cell;
            q.Left = x / em;
            q.Right = (x + float(glyph.Cell.width())) / em;
            q.Top = -top / em;
            q.Bottom = -(top + float(glyph.Cell.height())) / em;
            quads.push_back(q);
        }
    }
    return quads;
}
