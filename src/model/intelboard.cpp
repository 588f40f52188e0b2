/*
 * Reads and writes the [intel] options, measures stargate jumps from a character to reported
 * systems, and keeps the board of reports. Messages enter through AddMessages, which drops a
 * message already taken, turns each new one into a report through a matcher rebuilt only when
 * stale, resolves the report's ids to the universe's systems, checks alerts, appends, prunes and
 * ticks. Rematch reads every kept report again when the options or the universe change. Tick
 * starts or stops the five-second clock and emits Aged and AvoidedChanged. Entries hold raw
 * TSystem pointers, so Clear has to run before those systems go.
 */
#include "model/intelboard.h"

#include "library/inifile.h"
#include "model/characterlocations.h"
#include "model/universe.h"

#include <QQueue>

namespace {

const QString Section = QStringLiteral("intel");
// A repeat of the same systems within this time raises no second alert.
constexpr qint64 RepeatSeconds = 60;
// Reports are kept at least this long (the Intel window lists them).
constexpr int KeepMinutes = 60;
// Prune drops the oldest reports beyond this count, and clears Seen once it holds more than four
// times as many keys (8000).
constexpr size_t MaxEntries = 2000;
// Interval of Clock, which runs only while a ring is shown or some system is avoided.
constexpr int TickMs = 5000;

// QColor::name() gives "#rrggbb" text, which ReadColor's QColor constructor parses back.
QString ColorText(TColor Color)
{
    return ToQColor(Color).name();
}

// A missing key reads as an empty string, which makes an invalid QColor, so the default is used;
// unparseable text falls back the same way.
TColor ReadColor(const TIniFile& Ini, const QString& Key, TColor Default)
{
    const QColor color(Ini.ReadString(Section, Key, QString()).trimmed());
    return color.isValid() ? FromQColor(color) : Default;
}

// Out-of-range values take the default rather than being clamped: RingMinutes=500 reads as the
// default 10, not 120.
int ReadBounded(const TIniFile& Ini, const QString& Key, int Low, int High, int Default)
{
    const int value = Ini.ReadInteger(Section, Key, Default);
    return value < Low || value > High ? Default : value;
}

} // namespace

// Each read falls back to a default-constructed TIntelOptions. ClearWords is replaced only when
// its key exists, so a file lacking it keeps DefaultClearWords(), while an existing key replaces
// them even when its value is empty.
TIntelOptions ReadIntelOptions(const TIniFile& Ini)
{
    const TIntelOptions defaults;
    TIntelOptions o;
    o.Channels = SplitList(Ini.ReadString(Section, QStringLiteral("Channels"), QString()));
    o.Regions = SplitList(Ini.ReadString(Section, QStringLiteral("Regions"), QString()));
    if (Ini.ValueExists(Section, QStringLiteral("ClearWords")))
        o.ClearWords = SplitList(Ini.ReadString(Section, QStringLiteral("ClearWords"), QString()));
    o.RingMinutes = ReadBounded(Ini, QStringLiteral("RingMinutes"), 1, 120, defaults.RingMinutes);
    o.RingColor = ReadColor(Ini, QStringLiteral("RingColor"), defaults.RingColor);
    o.ClearColor = ReadColor(Ini, QStringLiteral("ClearColor"), defaults.ClearColor);
    o.AlertJumps = ReadBounded(Ini, QStringLiteral("AlertJumps"), 0, 5, defaults.AlertJumps);
    // "Name=jumps" entries.
    for (const QString& entry :
         SplitList(Ini.ReadString(Section, QStringLiteral("CharacterJumps"), QString()))) {
        // The last '=' splits, so "a=b=2" gives the name "a=b" and 2 jumps. "=3" has at == 0 and
        // is skipped, as is text that is not a number or lies outside 0 to 5. Names are
        // case-folded to match JumpsFor.
        const qsizetype at = entry.lastIndexOf(u'=');
        bool ok = false;
        const int jumps = at > 0 ? entry.mid(at + 1).trimmed().toInt(&ok) : -1;
        if (ok && jumps >= 0 && jumps <= 5)
            o.CharacterJumps.insert(entry.left(at).trimmed().toCaseFolded(), jumps);
    }
    o.AlertSound = Ini.ReadBool(Section, QStringLiteral("AlertSound"), defaults.AlertSound);
    o.AlertTray = Ini.ReadBool(Section, QStringLiteral("AlertTray"), defaults.AlertTray);
    o.AlertDecloak = Ini.ReadBool(Section, QStringLiteral("AlertDecloak"), defaults.AlertDecloak);
    o.AlertCombat = Ini.ReadBool(Section, QStringLiteral("AlertCombat"), defaults.AlertCombat);
    o.AvoidMinutes =
        ReadBounded(Ini, QStringLiteral("AvoidMinutes"), 0, 120, defaults.AvoidMinutes);
    return o;
}

void WriteIntelOptions(TIniFile& Ini, const TIntelOptions& o)
{
    Ini.WriteString(Section, QStringLiteral("Channels"), o.Channels.join(QStringLiteral(", ")));
    Ini.WriteString(Section, QStringLiteral("Regions"), o.Regions.join(QStringLiteral(", ")));
    Ini.WriteString(Section, QStringLiteral("ClearWords"), o.ClearWords.join(QStringLiteral(", ")));
    Ini.WriteInteger(Section, QStringLiteral("RingMinutes"), o.RingMinutes);
    Ini.WriteString(Section, QStringLiteral("RingColor"), ColorText(o.RingColor));
    Ini.WriteString(Section, QStringLiteral("ClearColor"), ColorText(o.ClearColor));
    Ini.WriteInteger(Section, QStringLiteral("AlertJumps"), o.AlertJumps);
    // Sorted so the written text does not depend on QHash iteration order.
    QStringList jumps;
    for (auto it = o.CharacterJumps.begin(); it != o.CharacterJumps.end(); ++it)
        jumps << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    jumps.sort();
    Ini.WriteString(Section, QStringLiteral("CharacterJumps"), jumps.join(QStringLiteral(", ")));
    Ini.WriteBool(Section, QStringLiteral("AlertSound"), o.AlertSound);
    Ini.WriteBool(Section, QStringLiteral("AlertTray"), o.AlertTray);
    Ini.WriteBool(Section, QStringLiteral("AlertDecloak"), o.AlertDecloak);
    Ini.WriteBool(Section, QStringLiteral("AlertCombat"), o.AlertCombat);
    Ini.WriteInteger(Section, QStringLiteral("AvoidMinutes"), o.AvoidMinutes);
}

// Breadth first over Jumps, so the first target dequeued is a nearest one. A null From or empty To
// gives -1; From itself in To gives 0. Nearest is written only when a target is found.
int JumpsToNearest(const TSystem* From, const QList<TSystem*>& To, int MaxJumps, TSystem** Nearest)
{
    if (!From || To.isEmpty())
        return -1;
    // The distance hash doubles as the visited set; a system enters it once, at its shortest
    // distance.
    const QSet<const TSystem*> targets(To.begin(), To.end());
    QHash<const TSystem*, int> distance{{From, 0}};
    QQueue<const TSystem*> queue;
    queue.enqueue(From);
    while (!queue.isEmpty()) {
        const TSystem* s = queue.dequeue();
        const int d = distance.value(s);
        if (targets.contains(s)) {
            if (Nearest)
                *Nearest = const_cast<TSystem*>(s);
            return d;
        }
        // Systems at MaxJumps are still tested as targets, only not expanded, so a target exactly
        // MaxJumps away is found. MaxJumps 0 tests From alone.
        if (d >= MaxJumps)
            continue;
        for (const auto& jump : s->Jumps)
            if (!distance.contains(jump->ToSystem)) {
                distance.insert(jump->ToSystem, d + 1);
                queue.enqueue(jump->ToSystem);
            }
    }
    return -1;
}

// The clock is only set up here; Tick starts it once something ages.
TIntelBoard::TIntelBoard(TUniverse& UniverseModel, QObject* Parent)
    : QObject(Parent), Universe(UniverseModel)
{
    Clock.setInterval(TickMs);
    connect(&Clock, &QTimer::timeout, this, &TIntelBoard::Tick);
}

// Equal options do nothing. Rematch runs before OptionsChanged so listeners see reports matched
// with the new regions and words; Tick runs last because RingMinutes and AvoidMinutes change what
// is shown and avoided.
void TIntelBoard::SetOptions(const TIntelOptions& Options)
{
    if (Options == FOptions)
        return;
    FOptions = Options;
    Rematch();
    Q_EMIT OptionsChanged();
    Tick();
}

void TIntelBoard::UniverseLoaded()
{
    Rematch();
}

// Only Report and Systems are replaced, so each entry keeps its Alerted and Repeat flags, and no
// alert is raised for a report that now names a nearer system.
void TIntelBoard::Rematch()
{
    // The matcher is made again when a report needs it: a load with no
    // report kept (every start of the program) does not wait for it.
    MatcherStale = true;
    if (FEntries.empty())
        return;
    // The reports kept are read again with the new names and words.
    for (TIntelEntry& entry : FEntries) {
        TChatMessage message{entry.Report.Time, entry.Report.Reporter, entry.Report.Message};
        const TIntelEntry again = Resolve(CurrentMatcher().Report(entry.Report.Channel, message));
        entry.Report = again.Report;
        entry.Systems = again.Systems;
    }
    Q_EMIT ReportsChanged();
}

// Built from every system's id, name and region name (empty for a system without region) together
// with the options' Regions and ClearWords, then kept until MatcherStale is set again.
const TIntelMatcher& TIntelBoard::CurrentMatcher()
{
    if (MatcherStale) {
        QList<TIntelSystem> systems;
        systems.reserve(Universe.Systems.Count());
        for (const auto& line : Universe.Systems)
            systems.append({line.Object->SystemID, line.Object->Name,
                            line.Object->Region ? line.Object->Region->Name : QString()});
        Matcher = TIntelMatcher(systems, FOptions.Regions, FOptions.ClearWords);
        MatcherStale = false;
    }
    return Matcher;
}

// Ids the universe does not find are dropped, so Systems can be shorter than SystemIds; the order
// of the rest is kept.
TIntelEntry TIntelBoard::Resolve(TIntelReport Report) const
{
    TIntelEntry entry;
    for (const int id : Report.SystemIds)
        if (TSystem* system = Universe.FoundSystem(id))
            entry.Systems << system;
    entry.Report = std::move(Report);
    return entry;
}

// Initial messages are recorded and shown but never alert. When no message is new, nothing is
// pruned and no signal is emitted.
void TIntelBoard::AddMessages(const QList<TChannelMessage>& Messages, bool Initial)
{
    const size_t before = FEntries.size();
    for (const TChannelMessage& m : Messages) {
        // Two characters in the same channel log the same message.
        const QString key = m.Channel.toCaseFolded() + u'\x1f' +
                            QString::number(m.Message.Time.toMSecsSinceEpoch()) + u'\x1f' +
                            m.Message.Sender + u'\x1f' + m.Message.Text;
        // The key joins case-folded channel, time in milliseconds, sender and text with the unit
        // separator \x1f, so the same line read from two characters' logs gives one key.
        if (Seen.contains(key))
            continue;
        Seen.insert(key);
        TIntelEntry entry = Resolve(CurrentMatcher().Report(m.Channel, m.Message));
        // Checked before the push, so the repeat scan in CheckAlert does not meet the new entry
        // itself.
        if (!Initial)
            CheckAlert(entry);
        FEntries.push_back(std::move(entry));
    }
    if (FEntries.size() == before)
        return;
    // Prune, then ReportsChanged, then Tick: a new report may start the clock or change the
    // avoided systems.
    Prune();
    Q_EMIT ReportsChanged();
    Tick();
}

// The repeat scan goes newest first and stops at the first entry 60 s or more older. Example: an
// alert at 12:00:00 for {A,B}; a report of {B,A} at 12:00:45 is a Repeat and raises nothing; a
// third at 12:01:05 meets the 12:00:45 entry (not Alerted), then the 12:00:00 one at 65 s, and
// alerts again.
void TIntelBoard::CheckAlert(TIntelEntry& Entry)
{
    if (Entry.Systems.isEmpty() || Entry.Report.Clear)
        return;
    // Sets compare systems regardless of order and repeats within a report.
    const QSet<TSystem*> systems(Entry.Systems.begin(), Entry.Systems.end());
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        if (it->Report.Time.secsTo(Entry.Report.Time) >= RepeatSeconds)
            break;
        // Measured from the alert, not from the repeats since.
        if (it->Alerted && QSet<TSystem*>(it->Systems.begin(), it->Systems.end()) == systems) {
            Entry.Repeat = true;
            return;
        }
    }
    // Each followed character in reach gets its own alert, naming its own nearest reported system;
    // Alerted is set when at least one alert went out.
    for (const auto& line : Universe.CharacterLocations()) {
        const TCharacterLocation* c = line.Object;
        const int limit = FOptions.JumpsFor(c->Name);
        // A character with no known system, hidden, or whose limit (its own or AlertJumps) is 0 is
        // skipped.
        if (!c->System || c->Hidden || limit <= 0)
            continue;
        TSystem* nearest = nullptr;
        const int jumps = JumpsToNearest(c->System, Entry.Systems, limit, &nearest);
        if (jumps < 0)
            continue;
        Entry.Alerted = true;
        Q_EMIT AlertRaised(
            {c->Name, nearest, jumps, Entry.Report.Message, QStringLiteral("intel")});
    }
}

// Kinds other than "decloak" and "combat" pass the option checks. A character unknown to
// CharacterLocations still alerts, with a null System and 0 jumps.
void TIntelBoard::AddGameEvent(const QString& Character, const QString& Kind, const QString& Text)
{
    if ((Kind == QLatin1String("decloak") && !FOptions.AlertDecloak) ||
        (Kind == QLatin1String("combat") && !FOptions.AlertCombat))
        return;
    const TCharacterLocation* c = Universe.CharacterLocations().ByName(Character);
    if (c && c->Hidden)
        return;
    // A fight writes many lines: one alert a minute per character and kind.
    const QString key = Character.toCaseFolded() + u'\x1f' + Kind;
    const QDateTime now = Now();
    // Suppressed events do not refresh the stored time, so the minute counts from the last alert
    // raised for that key.
    if (const auto it = LastGameAlert.constFind(key);
        it != LastGameAlert.constEnd() && it->secsTo(now) < RepeatSeconds)
        return;
    LastGameAlert.insert(key, now);
    Q_EMIT AlertRaised({Character, c ? c->System : nullptr, 0, Text, Kind});
}

// A report timed after Now counts as age 0; 90 000 ms gives 1.5 minutes.
double TIntelBoard::AgeMinutes(const TIntelEntry& Entry) const
{
    return qMax<qint64>(0, Entry.Report.Time.msecsTo(Now())) / 60000.0;
}

bool TIntelBoard::RingShown(const TIntelEntry& Entry) const
{
    return !Entry.Systems.isEmpty() && AgeMinutes(Entry) < FOptions.RingMinutes;
}

// Every entry is looked at: the list is not in time order. A clear report adds no systems but does
// not remove those of earlier reports.
QSet<const TSystem*> TIntelBoard::ReportedWithin(int Minutes) const
{
    QSet<const TSystem*> systems;
    if (Minutes <= 0)
        return systems;
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        if (AgeMinutes(*it) >= Minutes)
            continue; // not sorted by time: logs may be read out of order
        if (!it->Report.Clear)
            for (const TSystem* s : it->Systems)
                systems.insert(s);
    }
    return systems;
}

void TIntelBoard::Tick()
{
    // Any entry still ringing keeps the clock running.
    bool shown = false;
    for (const TIntelEntry& entry : FEntries)
        shown |= RingShown(entry);
    const QSet<const TSystem*> avoided = Avoided();
    // The avoided set is recomputed each tick and AvoidedChanged sent only when it differs from
    // the last one.
    if (avoided != LastAvoided) {
        LastAvoided = avoided;
        Q_EMIT AvoidedChanged();
    }
    // The clock runs while something ages on the map or in a route.
    if (shown || !avoided.isEmpty()) {
        if (!Clock.isActive())
            Clock.start();
        Q_EMIT Aged();
    } else if (Clock.isActive()) {
        Clock.stop();
        Q_EMIT Aged(); // the last ring goes
    }
}

// Reports are kept at least as long as the longest of 60 minutes, RingMinutes and AvoidMinutes, so
// rings and avoidance never lose a report still in use: AvoidMinutes 90 keeps 90 minutes. Only the
// front is popped, so an older report further back stays until those before it go.
void TIntelBoard::Prune()
{
    const int keep = qMax(KeepMinutes, qMax(FOptions.RingMinutes, FOptions.AvoidMinutes));
    while (!FEntries.empty() &&
           (FEntries.size() > MaxEntries || AgeMinutes(FEntries.front()) > keep))
        FEntries.pop_front();
    if (Seen.size() > qsizetype(4 * MaxEntries))
        Seen.clear(); // old messages do not come again: the logs are read forwards
}

// No signal is emitted, and the options, LastGameAlert and the matcher stay as they are.
void TIntelBoard::Clear()
{
    FEntries.clear();
    Seen.clear();
    LastAvoided.clear();
    Clock.stop();
}
