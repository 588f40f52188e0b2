// The map's capital jump layer: the systems in a ship's range (rings, the
// closed ones struck through as out of bounds) and the jump plan as straight
// dashed lines between its midpoints, in colours no gate route uses.
#include "map/maprenderer.h"

#include "model/capitaljumps.h"

#include <QPainter>

namespace {

const QColor RangeColor(0, 200, 255);
const QColor ClosedColor(255, 70, 40);
const QColor PlanColor(255, 110, 255);

} // namespace

void TMapRenderer::DrawCapitalJumps()
{
    if (!CapitalJumps)
        return;
    const std::vector<TJumpLeg>& legs = CapitalJumps->Plan().Legs;
    const TSystem* centre = CapitalJumps->RangeCentre();
    if (legs.empty() && !centre)
        return;
    QPainter* p = LayerPainter();
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    const double e = View.SystemDiameter / 2.0 + 1;
    auto at = [&](const TSystem* s) {
        return QPointF(View.ScreenX(s->MapX), View.ScreenY(s->MapY));
    };
    auto shown = [](const TSystem* s) { return s->Region && s->Region->Visible; };

    if (centre) {
        for (const TJumpReach& r : CapitalJumps->InRange()) {
            if (!shown(r.System))
                continue;
            const QPointF c = at(r.System);
            const double radius = e + 3;
            if (r.Allowed) {
                p->setPen(QPen(RangeColor, 1.5));
                p->drawEllipse(c, radius, radius);
            } else {
                // Out of bounds: a ring struck through.
                p->setPen(QPen(ClosedColor, 1.5));
                p->drawEllipse(c, radius, radius);
                p->drawLine(c + QPointF(-radius, radius), c + QPointF(radius, -radius));
            }
        }
        const QPointF c = at(centre);
        p->setPen(QPen(RangeColor, 2.5));
        p->drawEllipse(c, e + 7, e + 7);
        p->drawEllipse(c, e + 11, e + 11);
    }

    if (!legs.empty()) {
        QPen line(PlanColor, 2.5, Qt::DashLine);
        line.setCapStyle(Qt::RoundCap);
        p->setPen(line);
        for (const TJumpLeg& leg : legs)
            p->drawLine(at(leg.From), at(leg.To));
        // Every stop of the plan as a diamond, the start and the end larger.
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(PlanColor);
        auto diamond = [&](const TSystem* s, double r) {
            const QPointF c = at(s);
            const QPointF corners[] = {c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r),
                                       c + QPointF(-r, 0)};
            p->drawPolygon(corners, 4);
        };
        diamond(legs.front().From, e + 5);
        for (const TJumpLeg& leg : legs)
            diamond(leg.To, &leg == &legs.back() ? e + 5 : e + 3);
    }
    p->restore();
}
