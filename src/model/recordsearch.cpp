/*
 * Builds the SQL for agent and station searches, runs it on the map database and turns the rows
 * into table cells and sort orders. AgentStatement and StationStatement gather criteria through
 * TConditions into a TSearchStatement whose Values bind the '?' marks in order. SearchAgents and
 * SearchStations run that statement, keep only records the universe already holds and attach jump
 * counts from one TJumpCounter per search. The Cell and Compare functions choose by column
 * caption, while MyStations and MyAgents list the user's own records without SQL.
 */
#include "model/recordsearch.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "library/compare.h"
#include "library/functions.h"
#include "model/routeinfo.h"
#include "model/router.h"
#include "model/universe.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Tables are joined by WHERE conditions (AgentJoins), so optional tables can be appended to this
// FROM list before the joins. SearchAgents relies on the column order and reads AgentID as column
// 1.
const QString AgentBase = QStringLiteral(
    "SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, CORP.corporationID, "
    "CORP.CorporationName, DIV.divisionID, DIV.DivisionName, SOL.SolarSystemID , "
    "STAT.stationName\n"
    "FROM agents              AG\n"
    "    ,corporations        CORP\n"
    "    ,divisions           DIV\n"
    "    ,stations            STAT\n"
    "    ,solarsystems        SOL\n");
const QString AgentJoins = QStringLiteral("WHERE CORP.CorporationID = AG.CorporationID\n"
                                          "AND   DIV.DivisionID     = AG.DivisionID\n"
                                          "AND   STAT.StationID     = AG.StationID\n"
                                          "AND   SOL.SolarSystemID  = STAT.SolarSystemID\n");
// SearchStations reads StationID as column 0 and OperationID as column 2.
const QString StationBase =
    QStringLiteral("SELECT STAT.StationID, STAT.StationName, STAT.OperationID, STAT.CorporationID, "
                   "STAT.SolarSystemID, CORP.CorporationName\n"
                   "FROM stations                 STAT\n"
                   "    ,corporations             CORP\n"
                   "    ,solarsystems             SOL\n"
                   "WHERE CORP.corporationID = STAT.corporationID\n"
                   "AND   SOL.SolarSystemID  = STAT.SolarSystemID\n");

qint64 Tenths(double Security)
{
    // Rounds ten times the security half to even; for example, 0.46 gives 5.
    return RoundHalfEven(static_cast<long double>(Security) * 10.0L);
}

// The securities FormatSecurity shows as Shown / 10: the interval [low, high).
std::pair<double, double> ShownSecurityRange(qint64 Shown)
{
    // For Shown 5 the walks start at 0.45 and 0.55. low moves up until the value shows as 5/10,
    // then down while the next lower double still does. high moves up while shown, then down while
    // the next lower double is not shown, ending on the first double past the shown ones. The
    // bounds therefore follow FormatSecurity exactly, however it rounds.
    const QString shown = FormatSecurity(double(Shown) / 10.0);
    const auto shows = [&](double x) { return FormatSecurity(x) == shown; };
    constexpr double up = std::numeric_limits<double>::infinity();
    // Starts half a tenth either side and walks to the exact edges: a few
    // steps of one representable double (capped for absurd values).
    const auto walk = [](double x, double To, auto While) {
        for (int step = 0; step < 1000 && While(x); ++step)
            x = std::nextafter(x, To);
        return x;
    };
    double low = walk((double(Shown) - 0.5) / 10.0, up, [&](double x) { return !shows(x); });
    low = walk(low, -up, [&](double x) { return shows(std::nextafter(x, -up)); });
    double high = walk((double(Shown) + 0.5) / 10.0, up, shows);
    high = walk(high, -up, [&](double x) { return !shows(std::nextafter(x, -up)); });
    return {low, high};
}

// The condition lines of one statement, joined by the connective, and the
// values bound to them in order.
class TConditions {
public:
    explicit TConditions(bool Or) : Connective(Or ? QStringLiteral("OR") : QStringLiteral("AND")) {}
    // Lines alternate condition and connective. Values keep the order of their '?' marks across
    // all lines.
    void Add(const QString& Condition, const QVariantList& Bound)
    {
        if (!Lines.isEmpty())
            Lines << Connective;
        Lines << Condition;
        Values << Bound;
    }
    // "NAME LIKE ?": Text between two "%", its own "%", "_" and "\" matching
    // themselves.
    void AddName(const QString& Column, const QString& Text)
    {
        QString escaped = Text;
        // Backslashes are doubled first, so those added for % and _ are not doubled again; "5%_"
        // binds "%5\%\_%".
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
        escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
        Add(Column + QStringLiteral(" LIKE ? ESCAPE '\\' "),
            {QStringLiteral("%") + escaped + QStringLiteral("%")});
    }
    void AddId(const QString& Column, const std::optional<int32_t>& ID)
    {
        // Without an id no condition is added.
        if (ID)
            Add(Column + QStringLiteral(" = ? "), {*ID});
    }
    void AddCompare(const QString& Term, TCompareOp Op, qint64 Value)
    {
        if (Op != TCompareOp::Any)
            Add(Term + QLatin1Char(' ') + CompareOpText(Op) + QStringLiteral(" ? "), {Value});
    }
    // Security against the value a list shows (one decimal): "= 0.5"
    // finds every system shown as 0.5, such as 0.46, not only an exact 0.5.
    void AddSecurity(TCompareOp Op, double Value)
    {
        // Greater and Less compare ten times the security with the rounded tenths, so "> 0.5"
        // becomes "10*SOL.security > 5". With Any, AddCompare adds nothing.
        if (Op != TCompareOp::Equals) {
            AddCompare(QStringLiteral("10*SOL.security"), Op, Tenths(Value));
            return;
        }
        const auto [low, high] = ShownSecurityRange(Tenths(Value));
        Add(QStringLiteral("(SOL.security >= ? AND SOL.security < ?) "), {low, high});
    }
    bool IsEmpty() const { return Lines.isEmpty(); }
    void AppendTo(TSearchStatement& Statement) const
    {
        // All conditions sit in one parenthesised group after the joins, so OR never loosens the
        // join conditions.
        if (Lines.isEmpty())
            return;
        Statement.Sql +=
            QStringLiteral("AND (") + Lines.join(QLatin1Char('\n')) + QStringLiteral(")\n");
        Statement.Values << Values;
    }

private:
    QString Connective;
    QStringList Lines;
    QVariantList Values;
};

int CompareTexts(const QString& A, const QString& B)
{
    return CompareListTexts(A, B);
}

} // namespace

QString CompareOpText(TCompareOp Op)
{
    switch (Op) {
    case TCompareOp::Equals: return QStringLiteral("=");
    case TCompareOp::Greater: return QStringLiteral(">");
    case TCompareOp::Less: return QStringLiteral("<");
    // Any has no operator text; every caller skips it first.
    default: return QString();
    }
}

bool SplitComparison(const QString& Text, TCompareOp& Op, QString& Number)
{
    if (Text.isEmpty())
        return false;
    // Only the first character is the operator. ">=3" gives Greater with the number "=3", and "="
    // alone is rejected.
    switch (Text.front().unicode()) {
    case '=': Op = TCompareOp::Equals; break;
    case '>': Op = TCompareOp::Greater; break;
    case '<': Op = TCompareOp::Less; break;
    default: return false;
    }
    Number = Text.mid(1).trimmed();
    return !Number.isEmpty();
}

std::optional<TSearchStatement> AgentStatement(const TAgentCriteria& c)
{
    TConditions conditions(c.Or);
    if (!c.Name.isEmpty())
        conditions.AddName(QStringLiteral("AG.AgentName"), c.Name);
    conditions.AddId(QStringLiteral("FCC.factionID"), c.FactionID);
    conditions.AddId(QStringLiteral("CORP.corporationID"), c.CorporationID);
    conditions.AddId(QStringLiteral("DIV.DivisionID"), c.DivisionID);
    conditions.AddId(QStringLiteral("SOL.regionID"), c.RegionID);
    conditions.AddId(QStringLiteral("SOL.constellationID"), c.ConstellationID);
    conditions.AddCompare(QStringLiteral("AG.Level"), c.LevelOp, c.Level);
    conditions.AddSecurity(c.SecurityOp, c.Security);
    conditions.AddCompare(QStringLiteral("AG.Quality"), c.QualityOp, c.Quality);
    // This is the required standing times 100: 200 per level above 1 plus 5 per quality point. A
    // standing of 2.5 binds 250, which equals a level 2 agent of quality 10.
    if (c.StandingOp != TCompareOp::Any)
        conditions.Add(QStringLiteral("(((AG.Level-1)*200)+(AG.Quality*5) ") +
                           CompareOpText(c.StandingOp) + QStringLiteral(" ?) "),
                       {RoundHalfEven(static_cast<long double>(c.Standing) * 100.0L)});
    if (c.ImplantID)
        conditions.Add(QStringLiteral("CIMP.implantID = ? AND AG.level = CIMP.AgentLevel"),
                       {*c.ImplantID});
    // With no criterion there is no statement, so an empty form never lists every agent.
    if (conditions.IsEmpty())
        return std::nullopt;

    TSearchStatement s;
    s.Sql = AgentBase;
    // Optional tables join the FROM list only when their criterion is used, each with its join
    // line after AgentJoins.
    if (c.ImplantID)
        s.Sql += QStringLiteral("    ,corporationImplants CIMP\n");
    if (c.FactionID)
        s.Sql += QStringLiteral("    ,factionCorporations  FCC\n");
    s.Sql += AgentJoins;
    if (c.ImplantID)
        s.Sql += QStringLiteral("AND CORP.corporationID = CIMP.corporationID\n");
    if (c.FactionID)
        s.Sql += QStringLiteral("AND FCC.corporationID = CORP.corporationID\n");
    conditions.AppendTo(s);
    return s;
}

std::optional<TSearchStatement> StationStatement(const TStationCriteria& c)
{
    TConditions conditions(c.Or);
    if (!c.Name.isEmpty())
        conditions.AddName(QStringLiteral("STAT.StationName"), c.Name);
    conditions.AddId(QStringLiteral("CORP.corporationID"), c.CorporationID);
    conditions.AddId(QStringLiteral("SOL.regionID"), c.RegionID);
    conditions.AddId(QStringLiteral("SOL.constellationID"), c.ConstellationID);
    conditions.AddSecurity(c.SecurityOp, c.Security);
    // Services are filtered after the query, in SearchStations. With only services chosen, the SQL
    // has no condition group and returns every station.
    if (conditions.IsEmpty() && c.ServiceIDs.isEmpty())
        return std::nullopt;
    TSearchStatement s;
    s.Sql = StationBase;
    conditions.AppendTo(s);
    return s;
}

std::optional<double> ParseStanding(QString& Text)
{
    // The first group separator in Text becomes the decimal point, so where "," groups, "2,5"
    // reads as 2.5; the caller's Text is changed. The C locale is tried if the user's locale
    // fails, and infinite or NaN results are refused.
    const QLocale locale;
    const QString group = locale.groupSeparator();
    if (!group.isEmpty()) {
        const qsizetype at = Text.indexOf(group);
        if (at >= 0)
            Text.replace(at, group.size(), locale.decimalPoint());
    }
    bool ok = false;
    double value = locale.toDouble(Text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(Text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int32_t TJumpCounter::Jumps(TSystem* System)
{
    // Without a reference every row gets NoReference. Results, NoRoute included, are cached per
    // system, so each system is routed once per counter.
    if (!Reference)
        return NoReference;
    if (!System)
        return NoRoute;
    if (System == Reference)
        return 0;
    const auto known = Counts.constFind(System);
    if (known != Counts.cend())
        return *known;
    const int32_t length = Router.RouteLength(Reference, System);
    // Jumps are the route length less one, so a length of 2 gives 1 jump. A negative length means
    // no route.
    const int32_t jumps = length < 0 ? NoRoute : length - 1;
    Counts.insert(System, jumps);
    return jumps;
}

std::vector<TAgentRow> SearchAgents(TUniverse& Universe, TRouter& Router,
                                    const TSearchStatement& Statement, TSystem* Reference)
{
    TQuery q(*Universe.MapConnection, Statement.Sql);
    // Values bind in the order of the statement's '?' marks.
    for (const QVariant& value : Statement.Values)
        q.Bind(value);
    q.Open();
    TJumpCounter counter(Router, Reference);
    std::vector<TAgentRow> rows;
    while (q.Next()) {
        TAgent* agent = Universe.AgentByID(q.Int(1));
        // Rows whose agent the universe does not hold are dropped.
        if (!agent)
            continue;
        rows.push_back({agent, counter.Jumps(agent->System)});
    }
    return rows;
}

std::vector<TStationRow> SearchStations(TUniverse& Universe, TRouter& Router,
                                        const TSearchStatement& Statement,
                                        const QList<int32_t>& ServiceIDs, TSystem* Reference)
{
    TQuery q(*Universe.MapConnection, Statement.Sql);
    for (const QVariant& value : Statement.Values)
        q.Bind(value);
    q.Open();
    TJumpCounter counter(Router, Reference);
    std::vector<TStationRow> rows;
    while (q.Next()) {
        // A station without an operation uses -1. Every requested service must be offered, and an
        // empty ServiceIDs keeps all rows.
        const int32_t operation = q.IsNull(2) ? -1 : q.Int(2);
        bool offered = true;
        for (int32_t service : ServiceIDs)
            offered = offered && Universe.OperationHasService(operation, service);
        if (!offered)
            continue;
        TStation* station = Universe.StationByID(q.Int(0));
        if (!station)
            continue;
        rows.push_back({station, counter.Jumps(station->System)});
    }
    return rows;
}

QString JumpsText(int32_t Jumps)
{
    if (Jumps == NoReference)
        return QStringLiteral(" ");
    if (Jumps == NoRoute)
        return QStringLiteral("-");
    return QString::number(Jumps);
}

int32_t JumpsSortKey(int32_t Jumps)
{
    if (Jumps == NoReference)
        return 0;
    // No reference sorts first and no route sorts last.
    return Jumps == NoRoute ? std::numeric_limits<int32_t>::max() : Jumps;
}

double RequiredStanding(const TAgent& Agent)
{
    // For example, level 3 with quality 20 needs 4 + 1 = 5.00.
    return 2.0 * (Agent.Level - 1) + 0.05 * Agent.Quality;
}

QString StandingText(const TAgent& Agent)
{
    return QString::number(RequiredStanding(Agent), 'f', 2);
}

QString AgentSystemName(const TAgent& Agent)
{
    return Agent.System ? Agent.System->Name : QString();
}

QString AgentSecurityText(const TAgent& Agent)
{
    return Agent.System ? FormatSecurity(Agent.System->Security) : QString();
}

const QStringList AgentColumns = {QStringLiteral("Name"),        QStringLiteral("Faction"),
                                  QStringLiteral("Corporation"), QStringLiteral("Division"),
                                  QStringLiteral("Lvl"),         QStringLiteral("Q."),
                                  QStringLiteral("Jumps"),       QStringLiteral("System"),
                                  QStringLiteral("Sec"),         QStringLiteral("Req St")};
const QStringList StationColumns = {QStringLiteral("Name"),        QStringLiteral("Region"),
                                    QStringLiteral("System"),      QStringLiteral("Jumps"),
                                    QStringLiteral("Corporation"), QStringLiteral("Sec")};

QString SearchReturned(qsizetype Count, const QString& One, const QString& Many)
{
    // A count of 1 takes the singular: "search returned 1 agent".
    return QStringLiteral("search returned %1 %2").arg(Count).arg(Count == 1 ? One : Many);
}

QString AgentCell(const TAgentRow& Row, const QString& Caption)
{
    const TAgent& a = *Row.Agent;
    if (Caption == QLatin1String("Name"))
        return a.Name;
    if (Caption == QLatin1String("Faction"))
        return a.GetFactionName();
    if (Caption == QLatin1String("Corporation"))
        return a.GetCorporationName();
    if (Caption == QLatin1String("Division"))
        return a.GetDivisionName();
    if (Caption == QLatin1String("Lvl"))
        return QString::number(a.Level);
    if (Caption == QLatin1String("Q."))
        return QString::number(a.Quality);
    if (Caption == QLatin1String("Jumps"))
        return JumpsText(Row.Jumps);
    if (Caption == QLatin1String("System"))
        return AgentSystemName(a);
    if (Caption == QLatin1String("Sec"))
        return AgentSecurityText(a);
    if (Caption == QLatin1String("Req St"))
        return StandingText(a);
    if (Caption == QLatin1String("Notes"))
        return a.Note;
    return QString();
}

QString StationCell(const TStationRow& Row, const QString& Caption)
{
    const TStation& s = *Row.Station;
    if (Caption == QLatin1String("Name"))
        return s.Name;
    if (Caption == QLatin1String("Region"))
        return s.System && s.System->Region ? s.System->Region->Name : QString();
    if (Caption == QLatin1String("System"))
        return s.System ? s.System->Name : QString();
    if (Caption == QLatin1String("Jumps"))
        return JumpsText(Row.Jumps);
    if (Caption == QLatin1String("Corporation"))
        return s.GetCorporationName();
    if (Caption == QLatin1String("Sec"))
        return s.System ? FormatSecurity(s.System->Security) : QString();
    return QString();
}

int CompareAgentRows(const TAgentRow& A, const TAgentRow& B, const QString& Caption)
{
    const TAgent& a = *A.Agent;
    const TAgent& b = *B.Agent;
    if (Caption == QLatin1String("Lvl"))
        return CompareNumbers(a.Level, b.Level);
    if (Caption == QLatin1String("Q."))
        return CompareNumbers(a.Quality, b.Quality);
    if (Caption == QLatin1String("Jumps"))
        return CompareNumbers(JumpsSortKey(A.Jumps), JumpsSortKey(B.Jumps));
    if (Caption == QLatin1String("Sec"))
        return CompareNumbers(a.System ? a.System->Security : 0, b.System ? b.System->Security : 0);
    if (Caption == QLatin1String("Req St"))
        return CompareNumbers(RequiredStanding(a), RequiredStanding(b));
    if (Caption == QLatin1String("Name") || Caption == QLatin1String("Faction") ||
        Caption == QLatin1String("Corporation") || Caption == QLatin1String("Division") ||
        Caption == QLatin1String("System"))
        return CompareTexts(AgentCell(A, Caption), AgentCell(B, Caption));
    return 0;
}

int CompareStationRows(const TStationRow& A, const TStationRow& B, const QString& Caption)
{
    if (Caption == QLatin1String("Jumps"))
        return CompareNumbers(JumpsSortKey(A.Jumps), JumpsSortKey(B.Jumps));
    if (Caption == QLatin1String("Sec")) {
        const TSystem* a = A.Station->System;
        const TSystem* b = B.Station->System;
        return CompareNumbers(a ? a->Security : 0, b ? b->Security : 0);
    }
    // Jumps and Sec are handled above; the other station columns compare by their shown text.
    if (StationColumns.contains(Caption))
        return CompareTexts(StationCell(A, Caption), StationCell(B, Caption));
    return 0;
}

std::vector<TMyStationRow> MyStations(TUniverse& Universe)
{
    std::vector<TMyStationRow> rows;
    // Maps each station to its row, so a station with both a note and office groups appears once.
    QHash<const TStation*, size_t> rowOf;
    if (Universe.UserStore) {
        for (const TUserNote& note : Universe.UserStore->StationNotes()) {
            TStation* station = Universe.StationByID(note.ID);
            if (!station)
                continue;
            rowOf.insert(station, rows.size());
            rows.push_back({station, QStringLiteral(" "), note.Text});
        }
    }
    for (const auto& line : Universe.Systems) {
        for (TStation* station : line.Object->Stations) {
            if (station->OfficeGroups.isEmpty())
                continue;
            auto at = rowOf.constFind(station);
            if (at == rowOf.cend()) {
                at = rowOf.insert(station, rows.size());
                rows.push_back({station, QStringLiteral(" "), QStringLiteral(" ")});
            }
            // Groups are filled for every station holding office groups, noted or not; stations
            // known only from notes keep " ".
            rows[*at].Groups = station->GetOfficeGroupNames();
        }
    }
    return rows;
}

std::vector<TAgent*> MyAgents(TUniverse& Universe)
{
    std::vector<TAgent*> agents;
    // Empty while the universe has no agent list.
    if (!Universe.Agents)
        return agents;
    for (const auto& line : *Universe.Agents)
        if (line.Object->MyAgent)
            agents.push_back(line.Object);
    return agents;
}
