// corvane-cli agents and stations: the agent and station searches of the
// windows, with the same rows, jump counts and sort rules.
#include "cliuniverse.h"
#include "map/galaxy.h"
#include "model/recordsearch.h"
#include "searchcriteria.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Runs the agents and stations commands, which search the loaded universe, optionally count jumps
// from a reference system, sort and print the rows. Each Run function first passes a TCommand to
// Prepare, which handles help, parses the options, checks the sort column, opens the universe,
// sets the router's security preference and resolves --near, in that order. The names given for
// faction, corporation and similar options become IDs through Named and FindNamed, and the
// criteria become a search statement. The rows are then stable-sorted and printed by Print, either
// as a tab-separated table or as a JSON array keyed by AgentKeys or StationKeys.
const char* const AgentsUsage =
    "usage: corvane-cli agents [CRITERIA] [--or] [--near SYSTEM] [--sort COLUMN [--descending]] "
    "[--json]\n"
    "\n"
    "criteria (combined with AND, or with OR after --or):\n"
    "  --name TEXT            the agent's name contains TEXT (plain text, any case)\n"
    "  --faction NAME         --corporation NAME   --division NAME\n"
    "  --region NAME          --constellation NAME --implant NAME\n"
    "  --level CMP            --quality CMP        --security CMP   --standing CMP\n"
    "                         CMP is one word: =4, >3 or <0.5\n"
    "options:\n"
    "  --near SYSTEM          fill the jumps column from SYSTEM (name or id)\n"
    "  --prefer shortest|high|low|safest   the security preference for the jumps\n"
    "  --sort COLUMN          name faction corporation division level quality jumps\n"
    "                         system security standing (ascending; --descending reverses)\n"
    "  --home DIR             the program folder holding map.db\n";

const char* const StationsUsage =
    "usage: corvane-cli stations [CRITERIA] [--or] [--near SYSTEM] [--sort COLUMN [--descending]] "
    "[--json]\n"
    "\n"
    "criteria (combined with AND, or with OR after --or):\n"
    "  --name TEXT            the station's name contains TEXT (plain text, any case)\n"
    "  --corporation NAME     --region NAME        --constellation NAME\n"
    "  --security CMP         CMP is one word: =0.5, >0.4 or <0.5\n"
    "  --service NAME         the station offers the service (repeatable; always AND)\n"
    "options:\n"
    "  --near SYSTEM          fill the jumps column from SYSTEM (name or id)\n"
    "  --prefer shortest|high|low|safest   the security preference for the jumps\n"
    "  --sort COLUMN          name region system jumps corporation security\n"
    "                         (ascending; --descending reverses)\n"
    "  --home DIR             the program folder holding map.db\n";

// The JSON key of each column, in the window's order.
const QStringList AgentKeys = {"name",    "faction", "corporation", "division", "level",
                               "quality", "jumps",   "system",      "security", "standing"};
// Each key pairs by index with the caption at the same position in the command's Captions list, so
// the two lists must keep the same order and length.
const QStringList StationKeys = {"name", "region", "system", "jumps", "corporation", "security"};

// A record of List whose Name is Text: the exact name first, else any case.
template <class T>
T* FindNamed(const TRecordList<T>& List, const QString& Text)
{
    // The first pass looks for an exact match, so it wins over an earlier record that matches only
    // when case is ignored: with "alpha" then "Alpha" in List, Text "Alpha" returns the second
    // record.
    for (const auto& line : List)
        if (line.Object->Name == Text)
            return line.Object;
    for (const auto& line : List)
        if (line.Object->Name.compare(Text, Qt::CaseInsensitive) == 0)
            return line.Object;
    // An empty List, or a name matched by neither pass, gives nullptr; callers turn that into a
    // TBadValue.
    return nullptr;
}

// Parse fills this from the command line: Values holds the last value given for each option, and
// Services collects every --service in order.
struct TArgs {
    TOptionValues Values;
    QStringList Services;
    bool Or = false, Json = false, Desc = false;
    QString Home;
};

// Splits the arguments; false with a message on bad usage.
bool Parse(QStringList args, const QStringList& Options, bool Stations, TArgs& r, QString& Error)
{
    // --home is not in the Options lists, so it has to be taken out before the loop, or the loop
    // would report it as an unknown argument.
    bool ok = false;
    r.Home = TakeHomeOption(args, &ok);
    if (!ok) {
        Error = QStringLiteral("--home needs a folder");
        return false;
    }
    // Flags and options may come in any order. The argument after an option is always taken as its
    // value, even when it starts with "--", so "--name --json" searches for the text "--json".
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--or")) {
            r.Or = true;
        } else if (a == QLatin1String("--json")) {
            r.Json = true;
        } else if (a == QLatin1String("--descending")) {
            r.Desc = true;
        } else if (Stations && a == QLatin1String("--service") && i + 1 < args.size()) {
            // --service is checked before the general case because it can repeat and collects a
            // list, while any other option keeps only its last value.
            r.Services << args[++i];
        } else if (Options.contains(a) && i + 1 < args.size()) {
            r.Values[a] = args[++i];
        } else {
            // An option name at the very end, with no value after it, takes the "needs a value"
            // message; any other word is unknown.
            Error = Options.contains(a) || a == QLatin1String("--service")
                        ? QStringLiteral("%1 needs a value").arg(a)
                        : QStringLiteral("unknown argument: %1").arg(a);
            return false;
        }
    }
    return true;
}

// Gives the ID of the record named by Option, found through the ID member pointer, or nullopt when
// the option was not given. A name that matches nothing throws, with the leading "--" cut off in
// the message: "--faction Foo" becomes "unknown faction: Foo".
template <class T>
std::optional<int32_t> Named(const TArgs& r, const QString& Option, const TRecordList<T>& List,
                             int32_t T::*ID)
{
    if (!r.Values.contains(Option))
        return std::nullopt;
    if (T* found = FindNamed(List, r.Values[Option]))
        return found->*ID;
    throw TBadValue{QStringLiteral("unknown %1: %2").arg(Option.mid(2), r.Values[Option])};
}

// The column a --sort value names: a JSON key or the window's caption.
QString SortCaption(const QString& Value, const QStringList& Keys, const QStringList& Captions)
{
    // Case is ignored for both forms, and the caption is always returned because the compare
    // functions select their column by caption.
    for (int i = 0; i < Keys.size(); ++i)
        if (Value.compare(Keys[i], Qt::CaseInsensitive) == 0 ||
            Value.compare(Captions[i], Qt::CaseInsensitive) == 0)
            return Captions[i];
    // An empty result means no column matched; Prepare turns it into exit status 2.
    return QString();
}

QJsonValue NumberOrNull(const QString& Text)
{
    // An empty cell, or any text that does not read as a number, becomes JSON null instead of a
    // string.
    bool ok = false;
    const double value = Text.toDouble(&ok);
    return ok ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonValue JumpsJson(int32_t Jumps)
{
    // The NoReference value becomes null, so JSON readers never see that value as a jump count.
    return Jumps == NoReference ? QJsonValue(QJsonValue::Null) : QJsonValue(Jumps);
}

// What a command names on its command line.
struct TCommand {
    // Keys and Captions are references, so the lists they point to must outlive the command; both
    // Run functions pass lists that live at namespace scope or are declared in a header.
    const char* Usage;
    QStringList Options;
    bool Stations;
    const QStringList& Keys;
    const QStringList& Captions;
};

// The common part of both commands: the arguments, the sort column, the
// folder, the reference and the preference.  Returns -1 to go on, else the
// exit status.
int Prepare(const TCommand& Command, const QStringList& Args, TArgs& r, QString& Sort,
            TCliUniverse& Universe, TSystem*& Near, TCliStreams io)
{
    // Help is checked before parsing, so --help prints the usage with status 0 even when other
    // arguments are wrong.
    if (Args.contains("--help") || Args.contains("-h")) {
        io.Out << Command.Usage;
        return 0;
    }
    QString error;
    if (!Parse(Args, Command.Options, Command.Stations, r, error)) {
        io.Err << error << "\n" << Command.Usage;
        return 2;
    }
    // The sort column is checked before the universe is opened, so a typo fails quickly with
    // status 2 and map.db is never loaded.
    if (r.Values.contains("--sort")) {
        Sort = SortCaption(r.Values["--sort"], Command.Keys, Command.Captions);
        if (Sort.isEmpty()) {
            io.Err << "unknown column for --sort: " << r.Values["--sort"] << "\n";
            return 2;
        }
    }
    // Opening the universe reports its own error; status 1 sets a failure to load apart from bad
    // usage, which uses 2.
    if (!Universe.Open(r.Home, io))
        return 1;
    TGalaxy& g = Universe.App.Galaxy();
    if (r.Values.contains("--prefer")) {
        const QString v = r.Values["--prefer"];
        const std::optional<TSecurityPreference> preference = ParsePreference(v);
        if (!preference) {
            io.Err << "bad value for --prefer: " << v << " (shortest, high, low or safest)\n";
            return 2;
        }
        // The preference is set on the shared router before any search, so the jump counts in
        // every row use it.
        g.Router().SecurityPreference = *preference;
    }
    // Without --near, Near stays as the caller set it, nullptr in both Run functions.
    if (r.Values.contains("--near")) {
        Near = ResolveSystem(g, r.Values["--near"]);
        if (!Near) {
            io.Err << "unknown system: " << r.Values["--near"] << "\n";
            return 2;
        }
    }
    // A value of -1 is never an exit status, so callers read any value of zero or more as "stop
    // and return this".
    return -1;
}

// Cell gives a row's text for a caption. One and Many are the singular and plural nouns for the
// closing count.
template <class Row>
void Print(const std::vector<Row>& Rows, const QStringList& Captions, const QStringList& Keys,
           QString (*Cell)(const Row&, const QString&), const QString& One, const QString& Many,
           bool Json, TCliStreams io)
{
    if (Json) {
        QJsonArray array;
        for (const Row& row : Rows) {
            QJsonObject object;
            for (int i = 0; i < Keys.size(); ++i) {
                const QString text = Cell(row, Captions[i]);
                const QString& key = Keys[i];
                // The jumps value comes from row.Jumps, not from the cell text, so the
                // missing-reference case becomes null rather than whatever text the cell shows.
                if (key == QLatin1String("jumps"))
                    object[key] = JumpsJson(row.Jumps);
                else if (key == QLatin1String("level") || key == QLatin1String("quality") ||
                         key == QLatin1String("security") || key == QLatin1String("standing"))
                    object[key] = NumberOrNull(text);
                else if (key == QLatin1String("system") && text.isEmpty())
                    object[key] = QJsonValue::Null;
                else
                    object[key] = text;
            }
            // Each object has exactly one entry per key, in key order; JSON mode prints no count
            // line.
            array.append(object);
        }
        io.Out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return;
    }
    // The header and every row list the columns in Captions order, separated by tabs, and cells
    // are trimmed so stray spaces do not slip into the columns.
    io.Out << Captions.join(QLatin1Char('\t')) << "\n";
    for (const Row& row : Rows) {
        QStringList cells;
        for (const QString& caption : Captions)
            cells << Cell(row, caption).trimmed();
        io.Out << cells.join(QLatin1Char('\t')) << "\n";
    }
    // The count goes to standard error, so standard output holds only the table and can be piped
    // on.
    io.Err << SearchReturned(qsizetype(Rows.size()), One, Many) << "\n";
}

template <class Row>
void SortRows(std::vector<Row>& Rows, const QString& Caption, bool Desc,
              int (*Compare)(const Row&, const Row&, const QString&))
{
    // The stable sort keeps the search's own order for equal rows. Descending tests c > 0 instead
    // of reversing the list, so ties still keep their order: jumps 3a, 1, 3b sort to 1, 3a, 3b
    // ascending and to 3a, 3b, 1 descending.
    std::stable_sort(Rows.begin(), Rows.end(), [&](const Row& a, const Row& b) {
        const int c = Compare(a, b, Caption);
        return Desc ? c > 0 : c < 0;
    });
}

} // namespace

// Returns 0 on success, 1 when the universe cannot be opened or the search throws, and 2 for bad
// usage, an unknown name or no criteria.
int RunAgents(const QStringList& args, TCliStreams io)
{
    // The --service option is left out of this list, and the false flag turns it off in Parse,
    // because agents have no services.
    const TCommand command{AgentsUsage,
                           {"--name", "--faction", "--corporation", "--division", "--region",
                            "--constellation", "--level", "--security", "--quality", "--standing",
                            "--implant", "--near", "--sort", "--prefer"},
                           false,
                           AgentKeys,
                           AgentColumns};
    TArgs r;
    QString sort;
    TCliUniverse universe;
    TSystem* near = nullptr;
    // Prepare's status is returned at once for help or an error; -1 goes on to the search.
    if (const int status = Prepare(command, args, r, sort, universe, near, io); status >= 0)
        return status;
    TGalaxy& g = universe.App.Galaxy();

    TAgentCriteria c;
    c.Or = r.Or;
    // ParseAgentValues and each Named call share this catch, so the first unknown name or bad
    // comparison stops the command with status 2.
    try {
        ParseAgentValues(r.Values, c);
        c.FactionID = Named(r, "--faction", g.Universe().Factions, &TFaction::FactionID);
        c.CorporationID =
            Named(r, "--corporation", g.Universe().Corporations, &TCorporation::CorporationID);
        c.DivisionID = Named(r, "--division", g.Universe().Divisions, &TDivision::DivisionID);
        c.RegionID = Named(r, "--region", g.Universe().Regions, &TRegion::RegionID);
        c.ConstellationID = Named(r, "--constellation", g.Universe().Constellations,
                                  &TConstellation::ConstellationID);
        c.ImplantID = Named(r, "--implant", g.Universe().ImplantTypes, &TImplantType::ImplantID);
    } catch (const TBadValue& bad) {
        io.Err << bad.Text << "\n";
        return 2;
    }
    // The statement is nullopt when the criteria select nothing; options such as --near or --sort
    // on their own give no search.
    const std::optional<TSearchStatement> statement = AgentStatement(c);
    if (!statement) {
        io.Err << "no search criteria selected\n";
        return 2;
    }
    std::vector<TAgentRow> rows;
    try {
        rows = SearchAgents(g.Universe(), g.Router(), *statement, near);
    } catch (const std::exception& e) {
        io.Err << "the search failed: " << e.what() << "\n";
        return 1;
    }
    // With no --sort, the rows keep the order SearchAgents returned.
    if (!sort.isEmpty())
        SortRows(rows, sort, r.Desc, &CompareAgentRows);
    Print(rows, AgentColumns, AgentKeys, &AgentCell, QStringLiteral("agent"),
          QStringLiteral("agents"), r.Json, io);
    return 0;
}

// Works like RunAgents, but for stations: services may repeat, and their IDs go both into the
// criteria and to the search itself.
int RunStations(const QStringList& args, TCliStreams io)
{
    const TCommand command{StationsUsage,
                           {"--name", "--corporation", "--region", "--constellation", "--security",
                            "--near", "--sort", "--prefer"},
                           true,
                           StationKeys,
                           StationColumns};
    TArgs r;
    QString sort;
    TCliUniverse universe;
    TSystem* near = nullptr;
    if (const int status = Prepare(command, args, r, sort, universe, near, io); status >= 0)
        return status;
    TGalaxy& g = universe.App.Galaxy();

    TStationCriteria c;
    c.Or = r.Or;
    try {
        ParseStationValues(r.Values, c);
        c.CorporationID =
            Named(r, "--corporation", g.Universe().Corporations, &TCorporation::CorporationID);
        c.RegionID = Named(r, "--region", g.Universe().Regions, &TRegion::RegionID);
        c.ConstellationID = Named(r, "--constellation", g.Universe().Constellations,
                                  &TConstellation::ConstellationID);
        // Every --service must name a known facility; the IDs keep the order given on the command
        // line.
        for (const QString& name : r.Services) {
            const TFacility* service = FindNamed(g.Universe().Facilities, name);
            if (!service)
                throw TBadValue{QStringLiteral("unknown service: %1").arg(name)};
            c.ServiceIDs << service->ServiceID;
        }
    } catch (const TBadValue& bad) {
        io.Err << bad.Text << "\n";
        return 2;
    }
    const std::optional<TSearchStatement> statement = StationStatement(c);
    if (!statement) {
        io.Err << "no search criteria selected\n";
        return 2;
    }
    std::vector<TStationRow> rows;
    try {
        // c.ServiceIDs is passed again beside the statement, so the search gets the services apart
        // from the statement built from the same criteria.
        rows = SearchStations(g.Universe(), g.Router(), *statement, c.ServiceIDs, near);
    } catch (const std::exception& e) {
        io.Err << "the search failed: " << e.what() << "\n";
        return 1;
    }
    if (!sort.isEmpty())
        SortRows(rows, sort, r.Desc, &CompareStationRows);
    Print(rows, StationColumns, StationKeys, &StationCell, QStringLiteral("station"),
          QStringLiteral("stations"), r.Json, io);
    return 0;
}
