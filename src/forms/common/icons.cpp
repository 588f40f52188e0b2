/*
 * Draws the tool bar glyphs in code instead of loading image files. Glyphs() builds a table, once,
 * that maps each action's object name to a function drawing on a 32 by 32 grid. Those functions
 * share a few small helpers that draw dots, lenses, labels, networks, shields and a route.
 * ActionIcon looks up the name and runs the drawing at four pixel sizes, scaling the grid each
 * time, and draws a framed dot when the name is not in the table.
 */
#include "forms/common/icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Every glyph is drawn on a 32 x 32 grid.
using TGlyph = std::function<void(QPainter&)>;

// A shared palette: Ink is used for outlines and text, and the other colours are used for fills
// and lines across the glyphs.
const QColor Ink(40, 48, 64);
const QColor Star(255, 214, 80);
const QColor Blue(60, 120, 220);
const QColor Red(220, 50, 40);
const QColor Green(40, 170, 60);
const QColor Orange(240, 140, 30);

// A filled circle of radius r with a thin ink outline. It leaves that pen and brush set on the
// painter, so later strokes must set their own.
void Dot(QPainter& p, QPointF c, double r, const QColor& fill)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

// A magnifier whose handle runs from (20,20) to (29,29) and whose lens is centred at (13,13). The
// sign is "+", "-" or "1"; any other value leaves the lens empty.
void Lens(QPainter& p, const QString& sign)
{
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.setPen(QPen(Ink, 2.4));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(Ink, 2.6, Qt::SolidLine, Qt::RoundCap));
    // Both "+" and "-" get the horizontal bar; only "+" also gets the vertical one.
    if (sign == QLatin1String("+") || sign == QLatin1String("-"))
        p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    if (sign == QLatin1String("1")) {
        // Changing the font here lasts for the rest of this painter's life, but each painter draws
        // only one pixmap.
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 18, 18), Qt::AlignCenter, QStringLiteral("1"));
    }
}

// Bold, centred text. px is measured in grid units, so the painter's scale shrinks it too: a 14 px
// label comes out about 7 real pixels high on the 16 px icon.
void Label(QPainter& p, const QRectF& r, const QString& text, int px, const QColor& color = Ink)
{
    QFont f = p.font();
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// A triangle of three dots. line1 draws the two edges that meet at the lower-left dot, and line2
// draws the edge on the right. The dots are drawn last so that they cover the line ends.
void Network(QPainter& p, const QColor& a, const QColor& b, const QColor& c, const QColor& line1,
             const QColor& line2)
{
    p.setPen(QPen(line1, 2.2));
    p.drawLine(QPointF(7, 24), QPointF(16, 8));
    p.setPen(QPen(line2, 2.2));
    p.drawLine(QPointF(16, 8), QPointF(26, 22));
    p.setPen(QPen(line1, 2.2));
    p.drawLine(QPointF(7, 24), QPointF(26, 22));
    Dot(p, QPointF(7, 24), 4, a);
    Dot(p, QPointF(16, 8), 4, b);
    Dot(p, QPointF(26, 22), 4, c);
}

// The outline starts at the top point (16,3) and goes to the right shoulder. It then curves down
// to the tip at (16,30) and up to the left shoulder (4,8), where the path is closed. The letter is
// drawn in white on the fill.
void Shield(QPainter& p, const QColor& fill, const QString& letter)
{
    QPainterPath s;
    s.moveTo(16, 3);
    s.lineTo(28, 8);
    s.cubicTo(28, 20, 22, 26, 16, 30);
    s.cubicTo(10, 26, 4, 20, 4, 8);
    s.closeSubpath();
    p.setPen(QPen(Ink, 1.6));
    p.setBrush(fill);
    p.drawPath(s);
    Label(p, QRectF(4, 5, 24, 22), letter, 14, Qt::white);
}

// An orange zigzag, with a green dot at its lower-left start and a red dot at its upper-right end.
void RoutePath(QPainter& p)
{
    p.setPen(QPen(Orange, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 27), QPointF(12, 18), QPointF(20, 22), QPointF(27, 8)}));
    Dot(p, QPointF(5, 27), 3, Green);
    Dot(p, QPointF(27, 8), 3, Red);
}

// A function-local static: the table is built on the first call and reused after that. The keys
// must match the action object names exactly, including case, or the fallback picture appears.
const QHash<QString, TGlyph>& Glyphs()
{
    static const QHash<QString, TGlyph> glyphs = {
        {QStringLiteral("acCursorPan"),
         [](QPainter& p) {
             // four-way arrow
             p.setPen(QPen(Ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             // The two crossing shafts; the four triangles below put arrowheads on their ends, in
             // the order up, down, left, right.
             p.drawLine(QPointF(16, 4), QPointF(16, 28));
             p.drawLine(QPointF(4, 16), QPointF(28, 16));
             p.setBrush(Ink);
             p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(11, 8), QPointF(21, 8)}));
             p.drawPolygon(QPolygonF({QPointF(16, 30), QPointF(11, 24), QPointF(21, 24)}));
             p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(8, 11), QPointF(8, 21)}));
             p.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(24, 11), QPointF(24, 21)}));
         }},
        {QStringLiteral("acCursorZoom"),
         [](QPainter& p) {
             // A dashed blue frame, with an ink pointer and line crossing its lower-right corner.
             p.setPen(QPen(Blue, 2, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3, 3, 20, 16));
             p.setPen(QPen(Ink, 2.6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(18, 15), QPointF(29, 29));
             p.setBrush(Ink);
             p.drawPolygon(QPolygonF({QPointF(16, 12), QPointF(25, 17), QPointF(19, 20)}));
         }},
        {QStringLiteral("acHotTrack"),
         [](QPainter& p) {
             // An orange ring around a star dot.
             p.setPen(QPen(Orange, 2.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16, 16), 11, 11);
             Dot(p, QPointF(16, 16), 4, Star);
         }},
        {QStringLiteral("acDrawJumps"),
         [](QPainter& p) { Network(p, Star, Star, Star, Blue, Blue); }},
        {QStringLiteral("acDrawConstBox"),
         [](QPainter& p) {
             // A dashed blue box holding three star dots.
             p.setPen(QPen(Blue, 2, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3, 4, 26, 24));
             Dot(p, QPointF(10, 12), 3, Star);
             Dot(p, QPointF(22, 14), 3, Star);
             Dot(p, QPointF(14, 22), 3, Star);
         }},
        {QStringLiteral("acShowNames"),
         [](QPainter& p) {
             // The three naming glyphs share this star and label; they differ only in the text and
             // its colour.
             Dot(p, QPointF(7, 23), 4, Star);
             Label(p, QRectF(10, 2, 22, 20), QStringLiteral("Ab"), 14);
         }},
        {QStringLiteral("acSmartNames"),
         [](QPainter& p) {
             Dot(p, QPointF(7, 23), 4, Star);
             Label(p, QRectF(10, 2, 22, 20), QStringLiteral("A?"), 14, Blue);
         }},
        {QStringLiteral("acNoNames"),
         [](QPainter& p) {
             Dot(p, QPointF(7, 23), 4, Star);
             Label(p, QRectF(10, 2, 22, 20), QStringLiteral("Ab"), 14, QColor(105, 105, 105));
             // A red stroke across the grey label.
             p.setPen(QPen(Red, 2.6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(11, 19), QPointF(30, 4));
         }},
        {QStringLiteral("acSysClrRegion"),
         [](QPainter& p) {
             // Three dots in three different fills.
             Dot(p, QPointF(9, 10), 5, QColor(200, 80, 200));
             Dot(p, QPointF(23, 10), 5, QColor(80, 200, 220));
             Dot(p, QPointF(16, 23), 5, QColor(230, 200, 60));
         }},
        {QStringLiteral("acSysClrSec"),
         [](QPainter& p) {
             // Red, yellow and green dots.
             Dot(p, QPointF(9, 10), 5, Red);
             Dot(p, QPointF(23, 10), 5, QColor(230, 200, 40));
             Dot(p, QPointF(16, 23), 5, Green);
         }},
        {QStringLiteral("acJmpClrType"),
         [](QPainter& p) { Network(p, Star, Star, Star, Blue, QColor(200, 60, 200)); }},
        {QStringLiteral("acJmpClrSec"),
         [](QPainter& p) { Network(p, Star, Star, Star, Green, Red); }},
        {QStringLiteral("acRouteZoom"),
         [](QPainter& p) {
             // The route, with a dashed frame drawn around it.
             RoutePath(p);
             p.setPen(QPen(Ink, 1.6, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 4.5, 29, 26));
         }},
        {QStringLiteral("acRouteNames"),
         [](QPainter& p) {
             RoutePath(p);
             // A small label in the upper-left corner, above the route's start.
             Label(p, QRectF(0, 0, 18, 14), QStringLiteral("Ab"), 11);
         }},
        {QStringLiteral("acShowCharacters"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.4));
             p.setBrush(QColor(90, 200, 255));
             // The head, then a closed curve for the shoulders, drawn with the same fill.
             p.drawEllipse(QPointF(16, 10), 6, 6);
             QPainterPath body;
             body.moveTo(5, 29);
             body.cubicTo(5, 17, 27, 17, 27, 29);
             body.closeSubpath();
             p.drawPath(body);
         }},
        {QStringLiteral("acMyStation"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.4));
             p.setBrush(QColor(170, 180, 200));
             // Two crossing bars with a green dot at the centre.
             p.drawRect(QRectF(12, 4, 8, 24));
             p.drawRect(QRectF(3, 12, 26, 8));
             p.setBrush(Green);
             p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
         }},
        {QStringLiteral("acPreferEqual"),
         [](QPainter& p) {
             // A line with a green left end and a red right end, and "=" above it.
             p.setPen(QPen(Ink, 2.4));
             p.drawLine(QPointF(3, 16), QPointF(29, 16));
             Dot(p, QPointF(4, 16), 3.5, Green);
             Dot(p, QPointF(28, 16), 3.5, Red);
             Label(p, QRectF(6, 0, 20, 14), QStringLiteral("="), 14);
         }},
        {QStringLiteral("acPreferHigh"),
         [](QPainter& p) { Shield(p, Green, QStringLiteral("H")); }},
        {QStringLiteral("acPreferLow"), [](QPainter& p) { Shield(p, Red, QStringLiteral("L")); }},
        {QStringLiteral("acPreferSafest"),
         [](QPainter& p) { Shield(p, QColor(30, 110, 200), QStringLiteral("S")); }},
        {QStringLiteral("acZoom100"), [](QPainter& p) { Lens(p, QStringLiteral("1")); }},
        {QStringLiteral("acZoomOUT"), [](QPainter& p) { Lens(p, QStringLiteral("-")); }},
        {QStringLiteral("acZoomIN"), [](QPainter& p) { Lens(p, QStringLiteral("+")); }},
        {QStringLiteral("acSupportUs"),
         [](QPainter& p) {
             // A heart.
             QPainterPath heart(QPointF(16, 28));
             // Four curves go from the bottom tip (16,28) round the left lobe, down into the notch
             // at (16,11), round the right lobe and back to the tip.
             heart.cubicTo(QPointF(2, 18), QPointF(2, 6), QPointF(10, 6));
             heart.cubicTo(QPointF(13, 6), QPointF(15, 8), QPointF(16, 11));
             heart.cubicTo(QPointF(17, 8), QPointF(19, 6), QPointF(22, 6));
             heart.cubicTo(QPointF(30, 6), QPointF(30, 18), QPointF(16, 28));
             p.setPen(QPen(Ink, 1.6));
             p.setBrush(Red);
             p.drawPath(heart);
         }},
        {QStringLiteral("acCheckUpdate"),
         [](QPainter& p) {
             // An arrow down onto a tray.
             p.setPen(QPen(Ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             // A tray that is open at the top.
             p.drawPolyline(
                 QPolygonF({QPointF(5, 20), QPointF(5, 27), QPointF(27, 27), QPointF(27, 20)}));
             p.setBrush(Green);
             p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             // An arrow whose shaft runs from x 12 to 20 down to y 13, where the head widens out
             // to the 7–25 range and ends at its tip, (16,23).
             p.drawPolygon(
                 QPolygonF({QPointF(12, 4), QPointF(20, 4), QPointF(20, 13), QPointF(25, 13),
                            QPointF(16, 23), QPointF(7, 13), QPointF(12, 13)}));
         }},
        {QStringLiteral("acShowRegions"),
         [](QPainter& p) {
             // Three filled squares and a fourth dashed, empty one.
             p.setPen(QPen(Ink, 1.4));
             p.setBrush(QColor(200, 80, 200));
             p.drawRect(QRectF(3, 3, 12, 12));
             p.setBrush(QColor(80, 200, 220));
             p.drawRect(QRectF(17, 3, 12, 12));
             p.setBrush(QColor(230, 200, 60));
             p.drawRect(QRectF(3, 17, 12, 12));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(Ink, 1.4, Qt::DashLine));
             p.drawRect(QRectF(17, 17, 12, 12));
         }},
        {QStringLiteral("acSystemColors"),
         [](QPainter& p) {
             // A beige oval with three coloured dots and a white hole.
             p.setPen(QPen(Ink, 1.4));
             p.setBrush(QColor(235, 215, 170));
             p.drawEllipse(QRectF(3, 5, 26, 22));
             Dot(p, QPointF(10, 12), 3, Red);
             Dot(p, QPointF(17, 10), 3, Green);
             Dot(p, QPointF(23, 14), 3, Blue);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(13, 21), 3, 3);
         }},
        {QStringLiteral("acWindowMap2D"),
         [](QPainter& p) {
             // A dark panel with two jump lines joining three star dots.
             p.setPen(QPen(Ink, 1.6));
             p.setBrush(QColor(12, 16, 36));
             p.drawRect(QRectF(3, 5, 26, 22));
             p.setPen(QPen(Blue, 1.4));
             p.drawLine(QPointF(8, 22), QPointF(15, 11));
             p.drawLine(QPointF(15, 11), QPointF(24, 18));
             Dot(p, QPointF(8, 22), 2, Star);
             Dot(p, QPointF(15, 11), 2, Star);
             Dot(p, QPointF(24, 18), 2, Star);
         }},
        {QStringLiteral("acWindowDefaultLayout"),
         [](QPainter& p) {
             // Four equal panes in a two by two grid.
             p.setPen(QPen(Ink, 1.6));
             p.setBrush(QColor(220, 230, 245));
             p.drawRect(QRectF(3, 3, 12, 12));
             p.drawRect(QRectF(17, 3, 12, 12));
             p.drawRect(QRectF(3, 17, 12, 12));
             p.drawRect(QRectF(17, 17, 12, 12));
         }},
    };
    return glyphs;
}

} // namespace

QIcon ActionIcon(const QString& ActionName)
{
    const auto& glyphs = Glyphs();
    const auto found = glyphs.constFind(ActionName);
    QIcon icon;
    // Each size is drawn separately, so small sizes get real vector strokes rather than a
    // scaled-down bitmap.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined; without this fill the area around the glyph
        // would not be transparent.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 32-unit grid onto the pixmap: at 16 px the factor is 0.5, so the point (32,32)
        // lands on (16,16).
        p.scale(size / 32.0, size / 32.0);
        if (found != glyphs.constEnd()) {
            (*found)(p);
        } else {
            // The fallback picture: a framed star dot, so an unknown name still gives a visible
            // icon.
            p.setPen(QPen(Ink, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(4, 4, 24, 24));
            Dot(p, QPointF(16, 16), 5, Star);
        }
        // Painting ends before the pixmap is added, so the icon gets the finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
