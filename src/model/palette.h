#pragma once
// The map's palette: the colour table (colors.cfg) with the drawing colours
// read from it, and the security scale that gives each security status its
// colour.  Lives on the main thread.
#include "library/colortypes.h"

#include <QImage>
#include <QString>

#include <memory>

class TColorObj;

// The drawing colours, read from the colour table by ApplyColors.
struct TMapColors {
    TColor Galaxy = 0, Route = 0, RouteName = 0, System = 0;
    TColor RegionJump = 0, ConstJump = 0, SysJump = 0;
    TColor Legend1 = 0, Legend2 = 0, Block = 0, Avoid = 0;
    TColor MouseOver = 0, Character = 0, CharacterText = 0;
};

class TMapPalette {
public:
    // Loads the colour table from ColorsPath (created with the defaults when
    // missing) and applies it.
    explicit TMapPalette(const QString& ColorsPath);
    ~TMapPalette();
    TMapPalette(const TMapPalette&) = delete;
    TMapPalette& operator=(const TMapPalette&) = delete;

    // The colour table; after changing it, ApplyColors makes the drawing
    // colours follow.
    TColorObj& Colors() const { return *Table; }
    const TMapColors& MapColors() const { return Drawing; }
    void ApplyColors();

    // Red at security 0 (and below) to green at 1, in 100 steps.
    TColor SecurityColor(double Security) const;

private:
    std::unique_ptr<TColorObj> Table;
    TMapColors Drawing;
    // 100 by 10 pixels: the gradient SecurityColor reads.
    QImage SecurityScale;
};
