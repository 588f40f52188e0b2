// corvane-cli region3d: what the 3D region map shows for a region, from the
// same scene description the window draws: systems with their positions
// and colours, the lines of their jumps, and the camera.
#include "cliuniverse.h"
#include "map/galaxy.h"
#include "map/scene3d.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written to Out with exit 0 for --help, and to Err with exit 2 for bad usage.
const char* const Region3DUsage =
    "usage: corvane-cli region3d REGION [--system SYSTEM] [--json] [--home DIR]\n"
    "\n"
    "REGION is a region's name (any letter case) or id; --system aims the camera\n"
    "at one of its systems, as selecting it on the 2D map does.\n";

// Each channel becomes two zero-padded lowercase hex digits. For example, red 255, green 8 and
// blue 0 give "#ff0800".
QString ColorText(TColor Color)
{
    return QStringLiteral("#%1%2%3")
        .arg(ColorRed(Color), 2, 16, QLatin1Char('0'))
        .arg(ColorGreen(Color), 2, 16, QLatin1Char('0'))
        .arg(ColorBlue(Color), 2, 16, QLatin1Char('0'));
}

// JSON form of a point as [x, y, z] in doubles.
QJsonArray Vector(QVector3D v)
{
    return QJsonArray{double(v.x()), double(v.y()), double(v.z())};
}

// Space-separated form of the same three numbers for the text output.
QString VectorText(QVector3D v)
{
    return QStringLiteral("%1 %2 %3").arg(double(v.x())).arg(double(v.y())).arg(double(v.z()));
}

// TJumpKind::System breaks out to the fallback, so it and any unlisted value both read "system".
const char* KindName(TJumpKind Kind)
{
    switch (Kind) {
    case TJumpKind::Region: return "region";
    case TJumpKind::Constellation: return "constellation";
    case TJumpKind::System: break;
    }
    return "system";
}

// Matches a region name in any letter case, or its numeric id when Text parses as an int. The
// first match in the Regions list wins, and nullptr means none.
TRegion* FindRegion(TGalaxy& g, const QString& Text)
{
    bool isNumber = false;
    const int id = Text.toInt(&isNumber);
    for (const auto& line : g.Universe().Regions) {
        TRegion* region = line.Object;
        if (region->Name.compare(Text, Qt::CaseInsensitive) == 0 ||
            (isNumber && region->RegionID == id))
            return region;
    }
    return nullptr;
}

} // namespace

int RunRegion3D(const QStringList& Args, TCliStreams io)
{
    QStringList args = Args;
    // Checked before any parsing, so --help wins even next to otherwise bad arguments.
    if (args.contains(QStringLiteral("--help"))) {
        io.Out << Region3DUsage;
        return 0;
    }
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    bool json = false;
    QString regionName, systemName;
    // The loop stops at the first fault. --system as the last word has no value and fails as an
    // unknown option, and a second positional word fails too; for example "region3d Delve
    // Fountain" gives usage.
    for (int i = 0; ok && i < args.size(); ++i) {
        if (args[i] == QLatin1String("--json"))
            json = true;
        else if (args[i] == QLatin1String("--system") && i + 1 < args.size())
            systemName = args[++i];
        else if (args[i].startsWith(QLatin1String("--")) || !regionName.isEmpty())
            ok = false;
        else
            regionName = args[i];
    }
    if (!ok || regionName.isEmpty()) {
        io.Err << Region3DUsage;
        return 2;
    }
    TCliUniverse universe;
    if (!universe.Open(home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    TRegion* region = FindRegion(g, regionName);
    // An unknown region or system counts as bad usage (2). Exit 1 is kept for a universe that
    // could not be opened.
    if (!region) {
        io.Err << "unknown region: " << regionName << "\n";
        return 2;
    }
    TSystem* system = nullptr;
    if (!systemName.isEmpty()) {
        system = g.Universe().FindSystemByName(systemName);
        // The system must lie in the chosen region, since the camera can only aim at one of its
        // systems.
        if (!system || system->Region != region) {
            io.Err << "no system " << systemName << " in " << region->Name << "\n";
            return 2;
        }
    }

    // The scene is laid out just as the window lays it out. system is nullptr when --system was
    // not given.
    TRegionScene scene(g);
    scene.ShowRegion(region, system);
    QJsonArray systems, lines;
    // Systems come in region->Systems order, and each takes its position and colour from the
    // sphere the scene made for it.
    for (TSystem* s : std::as_const(region->Systems)) {
        const TObject3D& sphere = scene.Object(scene.SphereOf(s));
        systems.append(QJsonObject{{"name", s->Name},
                                   {"id", s->SystemID},
                                   {"position", Vector(sphere.Position)},
                                   {"color", ColorText(sphere.Color)}});
        for (const auto& jump : s->Jumps) {
            const int id = scene.LineOf(jump.get());
            const TObject3D& line = scene.Object(id);
            // The line object records which jump it was made for, and any other jump that shares
            // the line is skipped here.
            if (line.Jump != jump.get())
                continue; // listed once, from the system it was made for
            // The kind is judged from s's side of the jump, and the nodes are the line's two drawn
            // ends.
            lines.append(QJsonObject{{"from", s->Name},
                                     {"to", jump->ToSystem->Name},
                                     {"kind", KindName(TRegionScene::JumpKind(jump.get(), s))},
                                     {"color", ColorText(line.Color)},
                                     {"width", double(line.Width)},
                                     {"nodes", QJsonArray{Vector(line.From), Vector(line.To)}}});
        }
    }
    // Built for both outputs, but the text output shows only the position and the target.
    const QJsonObject camera{{"position", Vector(scene.Camera.Position)},
                             {"target", Vector(scene.TargetPosition())},
                             {"up", Vector(scene.Camera.Up)},
                             {"fieldOfView", double(scene.Camera.FieldOfView())}};
    if (json) {
        io.Out << QJsonDocument(QJsonObject{{"region", region->Name},
                                            {"centre", Vector(scene.RegionCentre)},
                                            {"camera", camera},
                                            {"systems", systems},
                                            {"lines", lines}})
                      .toJson(QJsonDocument::Indented);
        return 0;
    }
    // The text output reads back the JSON arrays built above, so both formats always show the same
    // numbers and colours.
    io.Out << "region: " << region->Name << "\n";
    io.Out << "centre: " << VectorText(scene.RegionCentre) << "\n";
    io.Out << "camera: " << VectorText(scene.Camera.Position) << " aimed at "
           << VectorText(scene.TargetPosition()) << "\n";
    io.Out << "systems: " << systems.size() << "\n";
    for (const QJsonValue& v : std::as_const(systems)) {
        const QJsonObject o = v.toObject();
        const QJsonArray p = o[QStringLiteral("position")].toArray();
        io.Out << "  " << o[QStringLiteral("name")].toString() << "\t" << p[0].toDouble() << " "
               << p[1].toDouble() << " " << p[2].toDouble() << "\t"
               << o[QStringLiteral("color")].toString() << "\n";
    }
    io.Out << "lines: " << lines.size() << "\n";
    for (const QJsonValue& v : std::as_const(lines)) {
        const QJsonObject o = v.toObject();
        io.Out << "  " << o[QStringLiteral("from")].toString() << " - "
               << o[QStringLiteral("to")].toString() << "\t" << o[QStringLiteral("kind")].toString()
               << "\t" << o[QStringLiteral("color")].toString() << "\n";
    }
    return 0;
}
