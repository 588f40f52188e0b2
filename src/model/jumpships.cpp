/*
 * Holds the capital jump rules and their arithmetic: a built-in rule text parsed at construction,
 * an optional file that can replace it, and the range, fuel and timer formulas. Parse gathers
 * every line into locals and commits them only when no line is at fault and at least one ship is
 * given, so a bad file leaves the rules already held in place and sets Message. Load decodes the
 * file's lines as UTF-8 and hands them to Parse; Ship and ShipNames read the committed table.
 */
#include "model/jumpships.h"

#include "library/textlines.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The same text is the built-in table and, through DefaultText, the sample a user edits, so it
// must stay in a form Parse accepts.
const char* const DefaultRules =
    "# Corvane's capital jump rules, read at start from jumpships.cfg in the\n"
    "# program folder.  Change them when the game changes; a line the program\n"
    "# cannot read makes it use its built-in rules and say which line.\n"
    "#\n"
    "# ship NAME BASE_LY FUEL_PER_LY FATIGUE_BONUS [jf]\n"
    "#   range = BASE_LY x (1 + 0.2 x Jump Drive Calibration)\n"
    "#   fuel  = FUEL_PER_LY x ly x (1 - 0.1 x Jump Fuel Conservation),\n"
    "#           x (1 - 0.1 x Jump Freighters) more with jf; rounded up per jump\n"
    "#   fatigue bonus: the share of a jump's light years fatigue ignores\n"
    "ship jump-freighter  5.0 4700 0.9  jf\n"
    "ship rorqual         5.0 4000 0.9\n"
    "ship black-ops       4.0  700 0.75\n"
    "ship carrier         3.5 3000 0\n"
    "ship dreadnought     3.5 3000 0\n"
    "ship force-auxiliary 3.5 3000 0\n"
    "ship supercarrier    3.0 3000 0\n"
    "ship titan           3.0 3000 0\n"
    "#\n"
    "# Where no jump may end; a jump may start anywhere.  Wormhole space is\n"
    "# always closed.\n"
    "high-security 0.45\n"
    "closed-region Pochven\n"
    "closed-system Zarzakh\n"
    "# The Jove regions: no player reaches them, so no beacon is lit there.\n"
    "closed-region A821-A\n"
    "closed-region J7HZ-F\n"
    "closed-region UUA-F4\n";

// A number in the file: plain decimal text only.
std::optional<double> Number(const QString& Text)
{
    bool ok = false;
    const double v = Text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Ceiling that forgives the last bits of a product meant to be whole.
long long RoundUp(long double Value)
{
    // Within a billionth (relative, at least 1e-9 absolute) of a whole number, the value counts as
    // that number: 5940.0000000001 gives 5940, while 5940.3 still gives 5941.
    const long double nearest = std::round(Value);
    if (std::fabs(Value - nearest) <= 1e-9L * std::max(1.0L, std::fabs(Value)))
        return static_cast<long long>(nearest);
    return static_cast<long long>(std::ceil(Value));
}

} // namespace

double TJumpShipClass::Range(const TJumpSkills& Skills) const
{
    // base x (5 + level) / 5 keeps whole tenths exact (5 x 1.8 is 9, not 9.000...2).
    return BaseRange * (5 + Skills.Calibration) / 5.0;
}

long long TJumpShipClass::Fuel(double Ly, const TJumpSkills& Skills) const
{
    // Worked: 3000 per ly over 3.3 ly at Conservation 4 is 3000 x 3.3 x 6 / 10 = 5940, kept at
    // 5940 by RoundUp even if the product lands a hair above; with jf, 4700 x 5 ly at levels 5 and
    // 5 is 11750, then 5875.
    long double v = static_cast<long double>(FuelPerLy) * Ly * (10 - Skills.Conservation) / 10;
    if (FreighterSkill)
        v = v * (10 - Skills.Freighters) / 10;
    return RoundUp(v);
}

TJumpTimers JumpTimers(double FatigueBefore, double Ly, double FatigueBonus)
{
    // Worked: 5 ly at bonus 0.9 with no prior fatigue gives factor 1.5, reactivation 1.5 and
    // fatigue 10 x 1.5 = 15; the next such jump from 15 gives 22.5.
    const double factor = 1 + Ly * (1 - FatigueBonus);
    TJumpTimers t;
    t.Reactivation = std::max(FatigueBefore / 10, factor);
    t.Fatigue = std::min(MaxJumpFatigue, std::max(FatigueBefore, 10.0) * factor);
    return t;
}

TJumpRules::TJumpRules()
{
    Parse(QString::fromLatin1(DefaultRules), QStringLiteral("built-in rules"));
    // The built-in text parses without fault, so this only ensures a fresh object reports nothing.
    FMessage.clear();
}

QString TJumpRules::DefaultText()
{
    return QString::fromLatin1(DefaultRules);
}

void TJumpRules::Load(const QString& Path)
{
    TTextLines lines;
    QString error;
    switch (ReadTextLines(Path, lines, &error)) {
    case TTextReadResult::Missing: return;
    case TTextReadResult::Unreadable:
        FMessage = QStringLiteral("%1: %2; using the built-in jump rules").arg(Path, error);
        return;
    case TTextReadResult::Read: break;
    }
    QStringList text;
    for (const QByteArray& line : std::as_const(lines.Lines))
        text << QString::fromUtf8(line);
    // Rejoined with newlines so Parse numbers the lines as in the file.
    Parse(text.join(QLatin1Char('\n')), Path);
}

bool TJumpRules::Parse(const QString& Text, const QString& Source)
{
    std::vector<TJumpShipClass> ships;
    double high = 0.45;
    QStringList regions, systems;
    const QStringList lines = Text.split(QLatin1Char('\n'));
    QString fault;
    int lineNo = 0;
    for (const QString& raw : lines) {
        ++lineNo;
        // Everything from the first '#' on is dropped, so a name cannot hold '#'.
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString& key = f[0];
        auto bad = [&](const QString& What) {
            fault = QStringLiteral("%1:%2: %3 in \"%4\"").arg(Source).arg(lineNo).arg(What, raw);
        };
        if (key == QLatin1String("ship")) {
            if (f.size() < 5 || f.size() > 6) {
                bad(QStringLiteral("a ship needs NAME BASE_LY FUEL_PER_LY FATIGUE_BONUS [jf]"));
                // The first faulty line ends the read; nothing gathered before it is kept.
                break;
            }
            TJumpShipClass s;
            // Stored lower-case so the duplicate check agrees with Ship's case-insensitive lookup.
            s.Name = f[1].toLower();
            const auto range = Number(f[2]), fuel = Number(f[3]), bonus = Number(f[4]);
            if (!range || *range <= 0 || *range > 100) {
                bad(QStringLiteral("bad base range %1").arg(f[2]));
                break;
            }
            if (!fuel || *fuel < 0) {
                bad(QStringLiteral("bad fuel %1").arg(f[3]));
                break;
            }
            if (!bonus || *bonus < 0 || *bonus > 1) {
                bad(QStringLiteral("bad fatigue bonus %1 (0 to 1)").arg(f[4]));
                break;
            }
            if (f.size() == 6 && f[5] != QLatin1String("jf")) {
                bad(QStringLiteral("unknown flag %1").arg(f[5]));
                break;
            }
            if (std::any_of(ships.begin(), ships.end(),
                            [&](const TJumpShipClass& o) { return o.Name == s.Name; })) {
                bad(QStringLiteral("ship %1 given twice").arg(s.Name));
                break;
            }
            s.BaseRange = *range;
            s.FuelPerLy = *fuel;
            s.FatigueBonus = *bonus;
            s.FreighterSkill = f.size() == 6;
            ships.push_back(s);
        } else if (key == QLatin1String("high-security") && f.size() == 2) {
            const auto level = Number(f[1]);
            if (!level || *level < -1 || *level > 1.01) {
                bad(QStringLiteral("bad security level %1").arg(f[1]));
                break;
            }
            high = *level;
        } else if ((key == QLatin1String("closed-region") ||
                    key == QLatin1String("closed-system")) &&
                   f.size() >= 2) {
            // Names may hold spaces ("The Forge").
            const QString name = line.mid(key.size()).trimmed();
            (key == QLatin1String("closed-region") ? regions : systems) << name;
        } else {
            bad(QStringLiteral("unknown entry"));
            break;
        }
    }
    if (fault.isEmpty() && ships.empty())
        fault = QStringLiteral("%1: no ship classes").arg(Source);
    if (!fault.isEmpty()) {
        FMessage = fault + QStringLiteral("; using the built-in jump rules");
        return false;
    }
    // Replacing FShips leaves pointers returned earlier by Ship no longer pointing into the table.
    FShips = std::move(ships);
    FHighSecurity = high;
    FClosedRegions = regions;
    FClosedSystems = systems;
    FMessage.clear();
    return true;
}

const TJumpShipClass* TJumpRules::Ship(const QString& Name) const
{
    for (const TJumpShipClass& s : FShips)
        if (s.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QStringList TJumpRules::ShipNames() const
{
    QStringList names;
    for (const TJumpShipClass& s : FShips)
        names << s.Name;
    return names;
}
