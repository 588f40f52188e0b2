#pragma once
// The agent and station searches: the criteria turned into one statement on
// map.db, the rows it finds with their jump counts from a reference system,
// the sort rules of the result lists, and the "My Stations" rows.  The
// windows and corvane-cli share all of it, so both give the same answers.
//
// A statement's text is always built from fixed pieces; every value the
// user chose or typed (the name pattern, ids, numbers) is a bound parameter.
// A name is searched as plain text: "%" and "_" typed by the user match
// themselves, not any characters.  Main thread only (the model's lists).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <vector>

class TAgent;
class TRouter;
class TStation;
class TSystem;
class TUniverse;

// The operator boxes: "any", "equals", "greater than", "less than".
enum class TCompareOp { Any, Equals, Greater, Less };
// "=", ">", "<"; empty for Any.
QString CompareOpText(TCompareOp Op);
// "=4", ">3", "<0.5" as written on the command line: the operator and the
// number after it (text); false when Text has no operator in front.
bool SplitComparison(const QString& Text, TCompareOp& Op, QString& Number);

struct TAgentCriteria {
    QString Name; // empty: not a criterion
    std::optional<int32_t> FactionID, CorporationID, DivisionID, RegionID, ConstellationID;
    TCompareOp LevelOp = TCompareOp::Any;
    int32_t Level = 0;
    TCompareOp SecurityOp = TCompareOp::Any;
    double Security = 1.0;
    TCompareOp QualityOp = TCompareOp::Any;
    int32_t Quality = 0;
    TCompareOp StandingOp = TCompareOp::Any;
    double Standing = 0; // required standing, e.g. 1.5
    std::optional<int32_t> ImplantID;
    bool Or = false; // the connective between criteria: OR instead of AND
};

struct TStationCriteria {
    QString Name;
    std::optional<int32_t> CorporationID, RegionID, ConstellationID;
    TCompareOp SecurityOp = TCompareOp::Any;
    double Security = 1.0;
    QList<int32_t> ServiceIDs; // every one must be offered (always AND)
    bool Or = false;
};

// A statement and its bound values, in the order of their "?".
struct TSearchStatement {
    QString Sql;
    QVariantList Values;
};

// The statements; none when no criterion is active (for stations: and no
// service checked either).
std::optional<TSearchStatement> AgentStatement(const TAgentCriteria& Criteria);
std::optional<TSearchStatement> StationStatement(const TStationCriteria& Criteria);

// A required standing as typed: the locale's thousands separator (its first
// occurrence) is taken for its decimal separator, and Text is corrected in
// place; none when the text is not a number.
std::optional<double> ParseStanding(QString& Text);

// The jump cell's values besides a count.
inline constexpr int32_t NoReference = -2; // no reference system: a blank cell
inline constexpr int32_t NoRoute = -1;     // no route: "-"

struct TAgentRow {
    TAgent* Agent = nullptr;
    int32_t Jumps = NoReference;
};

struct TStationRow {
    TStation* Station = nullptr;
    int32_t Jumps = NoReference;
};

// Jumps between the reference and System, as every list of the program
// counts them: RouteLength from the reference to System, minus one (0 for
// the reference itself).  Answers for one search are kept per system.
class TJumpCounter {
public:
    TJumpCounter(TRouter& Router, TSystem* Reference) : Router(Router), Reference(Reference) {}
    int32_t Jumps(TSystem* System);

private:
    TRouter& Router;
    TSystem* Reference;
    QHash<const TSystem*, int32_t> Counts;
};

// Runs a statement on the universe's map.db and gives a row for every row
// found whose agent (station) is loaded, in the statement's order; rows are
// not merged.  Throws EDbError when the statement fails.
std::vector<TAgentRow> SearchAgents(TUniverse& Universe, TRouter& Router,
                                    const TSearchStatement& Statement, TSystem* Reference);
std::vector<TStationRow> SearchStations(TUniverse& Universe, TRouter& Router,
                                        const TSearchStatement& Statement,
                                        const QList<int32_t>& ServiceIDs, TSystem* Reference);

// The cells as the lists show them.
QString JumpsText(int32_t Jumps);             // " ", "-" or the count
int32_t JumpsSortKey(int32_t Jumps);          // the count; 2147483647 for "-"; 0 without reference
double RequiredStanding(const TAgent& Agent); // 2 * (level - 1) + 0.05 * quality
QString StandingText(const TAgent& Agent);    // "0.00"
QString AgentSystemName(const TAgent& Agent); // empty without a system
QString AgentSecurityText(const TAgent& Agent);

// Sorting by a column's caption; -1, 0, 1 (ascending).  Texts compare lower
// cased by character code, an empty text after any other.
int CompareAgentRows(const TAgentRow& A, const TAgentRow& B, const QString& Caption);
int CompareStationRows(const TStationRow& A, const TStationRow& B, const QString& Caption);

// Agents: "Name", "Faction", "Corporation", "Division", "Lvl", "Q.",
// "Jumps", "System", "Sec", "Req St"; stations: "Name", "Region", "System",
// "Jumps", "Corporation", "Sec".
extern const QStringList AgentColumns;
extern const QStringList StationColumns;
QString AgentCell(const TAgentRow& Row, const QString& Caption);
QString StationCell(const TStationRow& Row, const QString& Caption);

// "search returned N things", in the singular for one: the searches' count.
QString SearchReturned(qsizetype Count, const QString& One, const QString& Many);

// "My Stations": every station with a note, in the order of the notes, then
// every other station in a station group, system by system; the groups
// cell is a single space when the station is in none, likewise the note.
struct TMyStationRow {
    TStation* Station = nullptr;
    QString Groups = QStringLiteral(" ");
    QString Note = QStringLiteral(" ");
};
std::vector<TMyStationRow> MyStations(TUniverse& Universe);
// "My Agents": the agents marked, in list order.
std::vector<TAgent*> MyAgents(TUniverse& Universe);
