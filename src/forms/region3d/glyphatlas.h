#pragma once
// The glyphs of the 3D map's names, drawn once each into one image that the
// view uploads as a texture: a name is then a few textured quads, one per
// glyph, instead of a triangulated outline.  Glyphs are drawn large (their
// em PixelSize pixels).  Main thread only.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class TGlyphAtlas {
public:
    // One glyph of a laid-out text: its rectangle in ems about the text's
    // start on its baseline (x to the right, y up), and the pixels of the
    // image that hold it (y down): its cell.
    struct TQuad {
        float Left = 0, Bottom = 0, Right = 0, Top = 0;
        QRect Cell;
    };

    static constexpr int Width = 1024; // of the image; it grows in height
    // A glyph's cell is its ink with Edge pixels round it (the antialiased
    // edge), and cells stand Gap pixels apart, so that the texture's
    // smaller mipmap levels keep them apart.
    static constexpr int Edge = 1;
    static constexpr int Gap = 8;

    explicit TGlyphAtlas(const QString& Family = QStringLiteral("Arial"), int PixelSize = 64);

    // Text laid out on one line as the font would show it (kerning and
    // fallback fonts included), a quad per glyph that has ink; new glyphs
    // are drawn into the image.
    std::vector<TQuad> Layout(const QString& Text);

    const QImage& Image() const { return FImage; }
    // Counts the changes of the image: what the texture was made from is
    // out of date when the count moved on.
    int Generation() const { return FGeneration; }
    int PixelSize() const { return FPixelSize; }

private:
    struct TGlyph {
        QRect Cell;     // empty for a glyph without ink (a space)
        QPointF Offset; // of the cell's top left from the glyph's origin, pixels, y down
    };
    const TGlyph& Glyph(const class QRawFont& Font, quint32 Index);

    QFont Font;
    int FPixelSize;
    QImage FImage;
    int FGeneration = 0;
    QPoint Cursor; // where the next glyph goes on the current shelf
    int ShelfHeight = 0;
    QHash<QString, TGlyph> Glyphs; // by font and glyph index
};
