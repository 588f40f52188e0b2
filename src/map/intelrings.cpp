/*
 * Draws a pair of rings around each system named by a shown intel report, coloured by whether the
 * newest report on it is clear and fading with that report's age. The board's entries are first
 * reduced to one ring per system, then each ring the Place callback can position is painted inside
 * a saved painter state, so the caller's pen, brush and hints are unchanged afterwards.
 */
#include "map/intelrings.h"

#include "model/intelboard.h"

#include <QHash>
#include <QPainter>

namespace {

struct TRing {
    double Age = 0; // minutes
    bool Clear = false;
};

} // namespace

void DrawIntelRings(QPainter& Painter, const TIntelBoard& Board,
                    const std::function<bool(const TSystem*, QPoint&)>& Place, int MarkerHalf)
{
    const TIntelOptions& options = Board.Options();
    // The newest report of each system decides its ring.
    QHash<const TSystem*, TRing> rings;
    for (const TIntelEntry& entry : Board.Entries()) {
        if (!Board.RingShown(entry))
            continue;
        const double age = Board.AgeMinutes(entry);
        for (const TSystem* system : entry.Systems) {
            auto it = rings.find(system);
            // Lower age wins; on a tie the later entry replaces the earlier.
            if (it == rings.end() || age <= it->Age)
                rings.insert(system, {age, entry.Report.Clear});
        }
    }
    if (rings.isEmpty())
        return;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setBrush(Qt::NoBrush);
    for (auto it = rings.begin(); it != rings.end(); ++it) {
        QPoint at;
        if (!Place(it.key(), at))
            continue;
        // fade runs from 1 when new to 0 at RingMinutes and below 0 after; qMax keeps a zero
        // setting from dividing by zero. With 30 minutes and age 12, fade is 0.6 and, for
        // MarkerHalf 4, the radius is 4+5+3 = 12 with a 2 pixel pen.
        const double fade = 1.0 - it->Age / qMax(1, options.RingMinutes);
        QColor color = ToQColor(it->Clear ? options.ClearColor : options.RingColor);
        color.setAlphaF(float(qBound(0.15, fade, 1.0)));
        // A fresh report stands out: a wider ring that narrows as it ages.
        const int radius = MarkerHalf + 5 + int(6 * fade);
        Painter.setPen(QPen(color, fade > 0.8 ? 3.0 : 2.0));
        Painter.drawEllipse(at, radius, radius);
        color.setAlphaF(float(qBound(0.05, fade * 0.35, 1.0)));
        Painter.setPen(QPen(color, 1.0));
        Painter.drawEllipse(at, radius + 4, radius + 4);
    }
    Painter.restore();
}
