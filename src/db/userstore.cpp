/*
 * Reads and writes the user's own data (groups, notes, exclusions, routes, jump bridges, wormhole
 * connections) through one TDbConnection. Every reader runs its queries inside Read, which turns
 * EDbError into EUserStoreError and, for a damaged file, raises the ReadFailure flag. Every writer
 * runs inside Write, which refuses to start once that flag is up and otherwise runs its work in
 * one BEGIN IMMEDIATE transaction, so a failure leaves the file as it was. Stores made by Another
 * share that flag, so one failed read stops writes through every connection to the file. Tables
 * added later are created by "create table if not exists" inside the writing transaction, and
 * their readers return nothing while the table is absent.
 */
#include "db/userstore.h"

#include "db/connection.h"
#include "library/functions.h"

#include <QFileInfo>

namespace {

// The program writes every system note with this NoteType (and entityID 0).
constexpr int SystemNoteType = 0;

// SQLite's primary result codes of a damaged file.
enum : int { SqliteIoErr = 10, SqliteCorrupt = 11, SqliteNotADb = 26 };

// User text as it is stored: double quotes become single ones, and never a
// null text (which would be bound as NULL).
QString Stored(const QString& Text)
{
    // Every text column written here is NOT NULL or should hold text, so a null QString from
    // QuoteForSql is replaced by an empty one before binding.
    const QString quoted = QuoteForSql(Text);
    return quoted.isNull() ? QStringLiteral("") : quoted;
}

// Runs a query whose first column is a maximum; a NULL result, as max() gives on an empty table,
// also reads as 0 through TQuery::Int.
int32_t ReadMax(TDbConnection& Db, const QString& Sql)
{
    TQuery q(Db, Sql);
    q.Open();
    return q.Next() ? q.Int(0) : 0; // no rows: an empty maximum reads as 0
}

// Sql must be a count query with one placeholder; true when it counts at least one row.
bool RowExists(TDbConnection& Db, const QString& Sql, int32_t ID)
{
    TQuery q(Db, Sql);
    q.Bind(ID).Open();
    return q.Next() && q.Int(0) >= 1;
}

// Binds Values in order, one per placeholder of Sql, and runs the statement once; a wrong count of
// values fails in TQuery and throws.
void Run(TDbConnection& Db, const QString& Sql, const QVariantList& Values)
{
    TQuery q(Db, Sql);
    for (const QVariant& value : Values)
        q.Bind(value);
    q.Execute();
}

// Replaces every membership row of ID: the old rows go first, then one insert per entry of
// GroupIDs, so an empty list removes all of them. Callers run it inside Write, so a failing insert
// also undoes the delete.
void RewriteMembers(TDbConnection& Db, const QString& DeleteSql, const QString& InsertSql,
                    int32_t ID, const QList<int32_t>& GroupIDs)
{
    Run(Db, DeleteSql, {ID});
    for (const int32_t group : GroupIDs)
        Run(Db, InsertSql, {ID, group});
}

} // namespace

// Turns a database failure into a sentence for the user. A non-database exception, or one
// ClassifyDbError calls Other, keeps its own what() text. Otherwise the reason names the file and
// the full path follows, e.g. a DiskFull failure on dir/custom.db gives "the disk is full
// (dir/custom.db)".
QString PlainDbError(const std::exception& Error)
{
    const auto* db = dynamic_cast<const EDbError*>(&Error);
    if (!db)
        return QString::fromUtf8(Error.what());
    const QString file = QFileInfo(db->File).fileName();
    QString reason;
    switch (ClassifyDbError(db->Code, db->File)) {
    case TDbTrouble::InUse:
        reason = QStringLiteral("%1 is in use by another program; try again in a moment").arg(file);
        break;
    case TDbTrouble::ReadOnly:
        reason = QStringLiteral("%1 cannot be written (a read-only file or folder)").arg(file);
        break;
    case TDbTrouble::DiskFull: reason = QStringLiteral("the disk is full"); break;
    case TDbTrouble::DiskError:
        reason = QStringLiteral("the disk reported an error while writing %1").arg(file);
        break;
    case TDbTrouble::Damaged: reason = QStringLiteral("%1 is damaged").arg(file); break;
    case TDbTrouble::Other: return QString::fromUtf8(Error.what());
    }
    return QStringLiteral("%1 (%2)").arg(reason, db->File);
}

// Uses a connection the caller owns and must keep alive as long as this store; the store starts
// with its own unset ReadFailure flag.
TUserStore::TUserStore(TDbConnection& Connection)
    : Db(Connection), ReadFailure(std::make_shared<std::atomic<bool>>(false))
{}

// Takes ownership of Connection; Db is bound to *Owned, so Owned must be initialized first, which
// needs it declared before Db in the class.
TUserStore::TUserStore(std::unique_ptr<TDbConnection> Connection)
    : Owned(std::move(Connection)), Db(*Owned),
      ReadFailure(std::make_shared<std::atomic<bool>>(false))
{}

TUserStore::~TUserStore() = default;

// Opens a second connection to the same file for use on another thread, throwing EUserStoreError
// with the driver's message when it cannot be opened.
std::unique_ptr<TUserStore> TUserStore::Another() const
{
    QString error;
    auto connection = Db.OpenAnother(&error);
    if (!connection)
        throw EUserStoreError(
            QStringLiteral("unable to open %1: %2").arg(Db.Path(), error).toStdString());
    auto store = std::make_unique<TUserStore>(std::move(connection));
    // Shares the flag rather than copying it, so a damaged read seen on either connection blocks
    // writes on both.
    store->ReadFailure = ReadFailure;
    return store;
}

const QString& TUserStore::Path() const
{
    return Db.Path();
}

// Runs a read and passes its result through; only EDbError is caught, so any other exception
// reaches the caller as it is.
template <class F>
auto TUserStore::Read(F&& Work)
{
    try {
        return Work();
    } catch (const EDbError& e) {
        // A damaged file, not a statement the file cannot answer (a missing
        // column): from now on nothing is written to it.
        if (e.Code == SqliteIoErr || e.Code == SqliteCorrupt || e.Code == SqliteNotADb)
            *ReadFailure = true;
        throw EUserStoreError(QStringLiteral("%1 could not be read: %2")
                                  .arg(Db.Path(), QString::fromUtf8(e.what()))
                                  .toStdString());
    }
}

// What names the data in the message, e.g. "the note of system 30000142 was not saved: ...".
template <class F>
void TUserStore::Write(const QString& What, F&& Work)
{
    // Checked before the transaction begins, so nothing at all is written to a file that has once
    // failed to read.
    if (*ReadFailure)
        throw EUserStoreError(QStringLiteral("%1 was not saved: %2 could not be read completely, "
                                             "so nothing is written to it")
                                  .arg(What, Db.Path())
                                  .toStdString());
    try {
        // InTransaction rolls back before the exception arrives here, so the message is built
        // after the file is back to its state before Work.
        Db.InTransaction(Work);
    } catch (const std::exception& e) {
        throw EUserStoreError(
            QStringLiteral("%1 was not saved: %2").arg(What, PlainDbError(e)).toStdString());
    }
}

// Uses the Names callback when one is set and it gives a non-empty name; otherwise falls back to
// the kind and number, e.g. "station 60003760".
QString TUserStore::Named(TSubject Kind, int32_t ID) const
{
    if (Names) {
        if (QString name = Names(Kind, ID); !name.isEmpty())
            return name;
    }
    // Indexed by the TSubject value, so its order must follow that enum's order of System,
    // Station, Agent and Region.
    static const char* const Kinds[] = {"system", "station", "agent", "region"};
    return QStringLiteral("%1 %2").arg(QLatin1String(Kinds[int(Kind)])).arg(ID);
}

// ------------------------------------------------------------------ reads

std::vector<TUserGroup> TUserStore::Groups()
{
    // Rows come in ID order; each row fills ID, name and description in that order.
    return Read([this] {
        std::vector<TUserGroup> rows;
        TQuery q(Db, QStringLiteral("select ID, name, description from groups order by id"));
        q.Open();
        while (q.Next())
            rows.push_back({q.Int(0), q.Text(1), q.Text(2)});
        return rows;
    });
}

std::vector<TUserOfficeGroup> TUserStore::OfficeGroups()
{
    return Read([this] {
        std::vector<TUserOfficeGroup> rows;
        TQuery q(Db, QStringLiteral("select ID, name, color from officeGroups order by id"));
        q.Open();
        // The stored integer color is turned back into a TColor, matching the qint64 written by
        // AddOfficeGroup and UpdateOfficeGroup.
        while (q.Next())
            rows.push_back({q.Int(0), q.Text(1), TColor(q.Int(2))});
        return rows;
    });
}

namespace {

// Reads rows of two integer columns, an owner's ID and a group's ID, in the order Sql gives them.
std::vector<TUserMember> ReadMembers(TDbConnection& Db, const QString& Sql)
{
    std::vector<TUserMember> rows;
    TQuery q(Db, Sql);
    q.Open();
    while (q.Next())
        rows.push_back({q.Int(0), q.Int(1)});
    return rows;
}

// Reads rows of an ID and a text, in the order Sql gives them.
std::vector<TUserNote> ReadNotes(TDbConnection& Db, const QString& Sql)
{
    std::vector<TUserNote> rows;
    TQuery q(Db, Sql);
    q.Open();
    while (q.Next())
        rows.push_back({q.Int(0), q.Text(1)});
    return rows;
}

} // namespace

std::vector<TUserMember> TUserStore::SystemGroups()
{
    return Read([this] {
        // No order by: the rows come in whatever order SQLite returns them.
        return ReadMembers(Db, QStringLiteral("select systemID, groupID from systemGroups"));
    });
}

std::vector<TUserMember> TUserStore::StationOffices()
{
    return Read([this] {
        return ReadMembers(
            Db, QStringLiteral(
                    "select stationID, officeGroupID from stationOffices order by stationID"));
    });
}

std::vector<TUserNote> TUserStore::SystemNotes()
{
    return Read([this] {
        return ReadNotes(Db, QStringLiteral("select systemID, noteText from systemNotes"));
    });
}

std::vector<TUserNote> TUserStore::StationNotes()
{
    return Read([this] {
        return ReadNotes(Db, QStringLiteral("select stationID, stationNote from stationNotes"));
    });
}

// An empty QString when the station has no note row.
QString TUserStore::StationNote(int32_t StationID)
{
    return Read([&] {
        TQuery q(Db, QStringLiteral("select stationNote from stationNotes where stationid=?"));
        q.Bind(StationID).Open();
        return q.Next() ? q.Text(0) : QString();
    });
}

std::vector<TUserAgentNote> TUserStore::AgentNotes()
{
    return Read([this] {
        std::vector<TUserAgentNote> rows;
        TQuery q(Db, QStringLiteral("select agentID, agentNote, myAgent from agentNotes"));
        q.Open();
        // myAgent is read through QVariant::toBool, so any non-zero stored integer counts as true.
        while (q.Next())
            rows.push_back({q.Int(0), q.Text(1), q.Value(2).toBool()});
        return rows;
    });
}

std::vector<TUserExclusion> TUserStore::Exclusions()
{
    return Read([this] {
        std::vector<TUserExclusion> rows;
        // tresHold is the column's name in the file, kept as it is spelled there.
        TQuery q(Db, QStringLiteral("select systemID, tresHold, description from systemBlocks"));
        q.Open();
        while (q.Next())
            rows.push_back({q.Int(0), q.Int(1), q.Text(2)});
        return rows;
    });
}

std::vector<TUserRoute> TUserStore::Routes()
{
    return Read([this] {
        std::vector<TUserRoute> routes;
        TQuery q(Db, QStringLiteral("select ID, description, entityID from routes"));
        q.Open();
        // All routes are read first; the same query object then asks for each route's stops.
        while (q.Next()) {
            TUserRoute route;
            route.ID = q.Int(0);
            route.Description = q.Text(1);
            route.EntityID = q.Int(2);
            routes.push_back(std::move(route));
        }
        for (TUserRoute& route : routes) {
            // SetSql drops the previous binding, so each pass binds only its own route ID.
            q.SetSql(QStringLiteral(
                "select systemID, RouteType  from routeSystems where routeID = ? order by idx"));
            q.Bind(route.ID).Open();
            while (q.Next())
                route.Stops.push_back({q.Int(0), q.Int(1)});
        }
        return routes;
    });
}

// ------------------------------------------------------------------ writes

void TUserStore::SaveSystem(int32_t SystemID, const std::optional<QString>& Note,
                            const std::optional<QList<int32_t>>& GroupIDs)
{
    // An absent optional leaves that part unchanged; with both absent no transaction is started at
    // all.
    if (!Note && !GroupIDs)
        return;
    Write(QStringLiteral("the note and groups of %1").arg(Named(TSubject::System, SystemID)), [&] {
        if (Note) {
            // Four cases: an existing row with new text is updated, an existing row with empty
            // text is deleted, a missing row with text is inserted, and a missing row with empty
            // text leaves the file unchanged.
            const bool exists =
                RowExists(Db, QStringLiteral("select count(1) from systemNotes where systemID = ?"),
                          SystemID);
            if (exists && !Note->isEmpty())
                Run(Db,
                    QStringLiteral(
                        "update systemNotes set noteText=? where systemID = ? and noteType = ?"),
                    {Stored(*Note), SystemID, SystemNoteType});
            else if (exists)
                Run(Db,
                    QStringLiteral("delete from systemNotes where systemID = ? and noteType = ?"),
                    {SystemID, SystemNoteType});
            else if (!Note->isEmpty())
                Run(Db,
                    QStringLiteral(
                        "insert into systemNotes (systemID, NoteType, entityID, noteText) "
                        "values (?, ?, ?, ?)"),
                    {SystemID, SystemNoteType, 0, Stored(*Note)});
        }
        // GroupIDs replaces every group of the system, so an empty list given here removes the
        // system from all groups.
        if (GroupIDs)
            RewriteMembers(
                Db, QStringLiteral("delete from systemGroups where systemID = ?"),
                QStringLiteral("insert into systemGroups (systemID, groupID) values (?, ?)"),
                SystemID, *GroupIDs);
    });
}

void TUserStore::SaveStationNote(int32_t StationID, const QString& Note)
{
    Write(QStringLiteral("the note of %1").arg(Named(TSubject::Station, StationID)), [&] {
        // An empty note removes the row; when there is none the delete simply changes nothing.
        if (Note.isEmpty()) {
            Run(Db, QStringLiteral("delete from stationNotes where stationid=?"), {StationID});
        } else if (RowExists(Db,
                             QStringLiteral("select count(1) from stationNotes where stationid=?"),
                             StationID)) {
            Run(Db, QStringLiteral("update stationNotes set stationNote= ? where stationID = ?"),
                {Stored(Note), StationID});
        } else {
            Run(Db,
                QStringLiteral("insert into stationNotes (stationID, stationNote) values (?,?)"),
                {StationID, Stored(Note)});
        }
    });
}

void TUserStore::SaveStationOffices(int32_t StationID, const QList<int32_t>& GroupIDs)
{
    Write(QStringLiteral("the groups of %1").arg(Named(TSubject::Station, StationID)), [&] {
        RewriteMembers(
            Db, QStringLiteral("delete from stationOffices where stationID = ?"),
            QStringLiteral("insert into stationOffices (stationID,officeGroupID) values (?, ?)"),
            StationID, GroupIDs);
    });
}

void TUserStore::SaveAgent(int32_t AgentID, const QString& Note, bool MyAgent)
{
    Write(QStringLiteral("the note of %1").arg(Named(TSubject::Agent, AgentID)), [&] {
        // The row is kept while it carries anything: e.g. an empty note with MyAgent true still
        // keeps the row, with an empty agentNote.
        const bool keep = !Note.isEmpty() || MyAgent;
        const bool exists = RowExists(
            Db, QStringLiteral("select count(1) from agentNotes where agentID = ?"), AgentID);
        if (exists && keep)
            Run(Db,
                QStringLiteral("update agentNotes set agentNote=?, myAgent=? where agentID = ?"),
                {Stored(Note), MyAgent, AgentID});
        else if (exists)
            Run(Db, QStringLiteral("delete from agentNotes where agentID = ?"), {AgentID});
        else if (keep)
            Run(Db,
                QStringLiteral(
                    "insert into agentNotes (agentID, agentNote, myAgent) values (?, ?, ?)"),
                {AgentID, Stored(Note), MyAgent});
    });
}

void TUserStore::StoreExclusion(int32_t SystemID, int32_t Threshold, const QString& Reason)
{
    Write(QStringLiteral("the exclusion of %1").arg(Named(TSubject::System, SystemID)), [&] {
        // One row per system: an existing exclusion has its threshold and reason replaced rather
        // than a second row added.
        if (RowExists(Db, QStringLiteral("select count(1) from systemBlocks where systemID = ?"),
                      SystemID))
            Run(Db,
                QStringLiteral(
                    "update systemBlocks set tresHold=?, description=? where systemID=?"),
                {Threshold, Stored(Reason), SystemID});
        else
            Run(Db,
                QStringLiteral(
                    "insert into systemBlocks (systemID, tresHold, description) values (?, ?, ?)"),
                {SystemID, Threshold, Stored(Reason)});
    });
}

void TUserStore::RemoveExclusion(int32_t SystemID)
{
    Write(
        QStringLiteral("the removal of the exclusion of %1").arg(Named(TSubject::System, SystemID)),
        [&] {
            Run(Db, QStringLiteral("delete from systemBlocks where systemID = ?"), {SystemID});
        });
}

// Returns the new route's ID, or throws EUserStoreError and saves nothing.
int32_t TUserStore::SaveRoute(const QString& Description, const std::vector<TUserRouteStop>& Stops)
{
    int32_t id = 0;
    Write(QStringLiteral("the route \"%1\"").arg(Description), [&] {
        // Computed inside the transaction, which holds the write lock from its start, so two
        // writers cannot both read the same maximum; an empty table gives max 0 and the first
        // route ID 1.
        id = ReadMax(Db, QStringLiteral("select max(ID) from routes")) + 1;
        Run(Db, QStringLiteral("insert into routes (ID, entityID, description) values (?, ?, ?)"),
            {id, 0, Stored(Description)});
        // Stop i is stored with idx i, the order Routes reads them back in.
        for (size_t i = 0; i < Stops.size(); ++i)
            Run(Db,
                QStringLiteral("insert into routeSystems (routeID, systemID, idx, RouteType) "
                               "values (?, ?, ?, ?)"),
                {id, Stops[i].SystemID, int(i), Stops[i].Kind});
    });
    return id;
}

void TUserStore::DeleteRoute(int32_t RouteID)
{
    Write(QStringLiteral("the deletion of route %1").arg(RouteID), [&] {
        // The stops go before the route itself; both deletes share one transaction, so neither
        // stays without the other.
        Run(Db, QStringLiteral("delete from routeSystems where routeID = ?"), {RouteID});
        Run(Db, QStringLiteral("delete from routes where ID = ?"), {RouteID});
    });
}

// Returns an empty string when Name may be used, otherwise a sentence for the user. GroupID is the
// group being renamed, so its own current name does not count; adding passes -1 so that every
// existing group is compared.
QString TUserStore::GroupNameProblem(bool Station, int32_t GroupID, const QString& Name)
{
    const QString kind = Station ? QStringLiteral("station group") : QStringLiteral("system group");
    if (Name.trimmed().isEmpty())
        return QStringLiteral("A %1 needs a name: the name was left empty.").arg(kind);
    // Compared as stored: a double quote is kept as a single quote.
    const QString stored = Stored(Name).trimmed();
    auto taken = [&](int32_t ID, const QString& Other) {
        // Compared after trimming and without regard to case, e.g. " Home" and "home" clash.
        return ID != GroupID && Other.trimmed().compare(stored, Qt::CaseInsensitive) == 0;
    };
    bool duplicate = false;
    if (Station) {
        // Reads every group through Read, so a failing read throws EUserStoreError here rather
        // than returning a problem text.
        for (const TUserOfficeGroup& g : OfficeGroups())
            duplicate = duplicate || taken(g.ID, g.Name);
    } else {
        for (const TUserGroup& g : Groups())
            duplicate = duplicate || taken(g.ID, g.Name);
    }
    if (duplicate)
        return QStringLiteral("There is already a %1 named \"%2\": choose another name.")
            .arg(kind, Name);
    return QString();
}

// Throws the problem text as EUserStoreError; the adding and renaming writers call it before their
// transaction starts.
void TUserStore::CheckGroupName(bool Station, int32_t GroupID, const QString& Name)
{
    if (const QString problem = GroupNameProblem(Station, GroupID, Name); !problem.isEmpty())
        throw EUserStoreError(problem.toStdString());
}

int32_t TUserStore::AddGroup(const QString& Name)
{
    CheckGroupName(false, -1, Name);
    int32_t id = 0;
    Write(QStringLiteral("the group \"%1\"").arg(Name), [&] {
        // max(ID)+1 on an empty table is NULL, which reads as 0, so the first group gets ID 0 and
        // later ones the highest ID plus one.
        id = ReadMax(Db, QStringLiteral("select max(ID)+1 from Groups"));
        Run(Db, QStringLiteral("insert into Groups (ID, name) values(?,?)"), {id, Stored(Name)});
    });
    return id;
}

void TUserStore::RenameGroup(int32_t GroupID, const QString& Name)
{
    CheckGroupName(false, GroupID, Name);
    Write(QStringLiteral("the group \"%1\"").arg(Name), [&] {
        Run(Db, QStringLiteral("update Groups set name=? where ID=?"), {Stored(Name), GroupID});
    });
}

void TUserStore::DeleteGroup(int32_t GroupID)
{
    Write(QStringLiteral("the deletion of group %1").arg(GroupID), [&] {
        Run(Db, QStringLiteral("delete from groups where ID=?"), {GroupID});
        // Memberships of the deleted group are removed in the same transaction, so no system is
        // left in a group that no longer exists.
        Run(Db, QStringLiteral("delete from systemGroups where groupID=?"), {GroupID});
    });
}

int32_t TUserStore::AddOfficeGroup(const QString& Name, TColor Color)
{
    CheckGroupName(true, -1, Name);
    int32_t id = 0;
    Write(QStringLiteral("the station group \"%1\"").arg(Name), [&] {
        // Same numbering as AddGroup: the first station group gets ID 0.
        id = ReadMax(Db, QStringLiteral("select max(ID)+1 from officeGroups"));
        Run(Db, QStringLiteral("insert into officeGroups (ID, name, color) values(?,?,?)"),
            {id, Stored(Name), qint64(Color)});
    });
    return id;
}

void TUserStore::UpdateOfficeGroup(int32_t GroupID, const QString& Name, TColor Color)
{
    CheckGroupName(true, GroupID, Name);
    Write(QStringLiteral("the station group \"%1\"").arg(Name), [&] {
        Run(Db, QStringLiteral("update officeGroups set name=?, color=? where ID=?"),
            {Stored(Name), qint64(Color), GroupID});
    });
}

void TUserStore::DeleteOfficeGroup(int32_t GroupID)
{
    Write(QStringLiteral("the deletion of station group %1").arg(GroupID), [&] {
        Run(Db, QStringLiteral("delete from officegroups where ID=?"), {GroupID});
        // Station memberships of the deleted group go with it, in the same transaction.
        Run(Db, QStringLiteral("delete from stationOffices where officeGroupID=?"), {GroupID});
    });
}

// Writes to the map database given by the caller, not to this store's file: a single update
// outside InTransaction and outside the ReadFailure check, with any exception turned into
// EUserStoreError.
void SaveRegionColor(TDbConnection& MapDb, int32_t RegionID, TColor Color)
{
    try {
        Run(MapDb, QStringLiteral("update regions set color=? where regionID=?"),
            {qint64(Color), RegionID});
    } catch (const std::exception& e) {
        throw EUserStoreError(PlainDbError(e).toStdString());
    }
}

// ------------------------------------------------------------ jump bridges

namespace {

// Made on first use, so files from before it keep working unchanged.
const char* const BridgeTableSql =
    "create table if not exists jumpBridges ("
    "fromSystemID INTEGER NOT NULL, toSystemID INTEGER NOT NULL, "
    "twoWay INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '')";

// sqlite_master holds the name as it was written in the create statement, and = on text is
// case-sensitive, so Table must be spelled exactly so.
bool TableExists(TDbConnection& Db, const QString& Table)
{
    TQuery q(Db, QStringLiteral("select count(1) from sqlite_master where type = 'table' and "
                                "name = ?"));
    q.Bind(Table).Open();
    return q.Next() && q.Int(0) >= 1;
}

} // namespace

std::vector<TUserBridge> TUserStore::Bridges()
{
    return Read([this] {
        std::vector<TUserBridge> rows;
        // A file without the table has no bridges yet; returning empty avoids a "no such table"
        // error, which would throw from Read.
        if (!TableExists(Db, QStringLiteral("jumpBridges")))
            return rows;
        TQuery q(Db, QStringLiteral("select fromSystemID, toSystemID, twoWay, name from "
                                    "jumpBridges order by rowid"));
        q.Open();
        while (q.Next())
            rows.push_back({q.Int(0), q.Int(1), q.Int(2) != 0, q.Text(3)});
        return rows;
    });
}

void TUserStore::AddBridges(const std::vector<TUserBridge>& Rows,
                            const std::vector<std::pair<TUserBridge, TUserBridge>>& Changed)
{
    Write(QStringLiteral("the jump bridges"), [&] {
        // Each bridge writer creates the table first, inside its transaction, so the creation is
        // undone too when the rest fails.
        Run(Db, QString::fromLatin1(BridgeTableSql), {});
        // Changed pairs the old row with its replacement; the old row is found by its endpoints
        // and direction, and every row matching all three is updated. Changes run before the new
        // rows are inserted, so they never touch a row added by this same call.
        for (const auto& [was, now] : Changed)
            Run(Db,
                QStringLiteral("update jumpBridges set fromSystemID = ?, toSystemID = ?, "
                               "twoWay = ?, name = ? "
                               "where fromSystemID = ? and toSystemID = ? and twoWay = ?"),
                {now.FromID, now.ToID, now.TwoWay ? 1 : 0, Stored(now.Name), was.FromID, was.ToID,
                 was.TwoWay ? 1 : 0});
        // Prepared once for all rows: Execute drops the bindings and keeps the statement, so each
        // row binds its four values afresh.
        TQuery insert(Db, QStringLiteral("insert into jumpBridges (fromSystemID, toSystemID, "
                                         "twoWay, name) values (?, ?, ?, ?)"));
        for (const TUserBridge& row : Rows)
            insert.Bind(row.FromID)
                .Bind(row.ToID)
                .Bind(row.TwoWay ? 1 : 0)
                .Bind(Stored(row.Name))
                .Execute();
    });
}

void TUserStore::DeleteBridge(const TUserBridge& Row)
{
    Write(QStringLiteral("the removal of a jump bridge"), [&] {
        Run(Db, QString::fromLatin1(BridgeTableSql), {});
        // Removes every row with these endpoints and direction; the name is not part of the match.
        Run(Db,
            QStringLiteral(
                "delete from jumpBridges where fromSystemID = ? and toSystemID = ? and twoWay = ?"),
            {Row.FromID, Row.ToID, Row.TwoWay ? 1 : 0});
    });
}

void TUserStore::ClearBridges()
{
    Write(QStringLiteral("the removal of the jump bridges"), [&] {
        Run(Db, QString::fromLatin1(BridgeTableSql), {});
        Run(Db, QStringLiteral("delete from jumpBridges"), {});
    });
}

// ------------------------------------------------------ wormhole connections

namespace {

const char* const WormholeTableSql =
    "create table if not exists wormholeConnections ("
    "ID INTEGER PRIMARY KEY, fromSystemID INTEGER NOT NULL, toSystemID INTEGER NOT NULL, "
    "fromSignature TEXT NOT NULL DEFAULT '', toSignature TEXT NOT NULL DEFAULT '', "
    "whType TEXT NOT NULL DEFAULT '', maxShipSize INTEGER NOT NULL DEFAULT 2, "
    "expiresAt INTEGER NOT NULL, source TEXT NOT NULL DEFAULT 'typed')";

// The order of these values follows the columns of WormholeInsertSql and the set clause of
// UpdateWormhole; changing one means changing all three.
QVariantList WormholeValues(const TUserWormhole& Row, const QString& Source)
{
    return {Row.FromID,
            Row.ToID,
            Stored(Row.FromSignature),
            Stored(Row.ToSignature),
            Stored(Row.Type),
            Row.MaxShipSize,
            Row.ExpiresAt,
            Source};
}

const char* const WormholeInsertSql =
    "insert into wormholeConnections (fromSystemID, toSystemID, fromSignature, toSignature, "
    "whType, maxShipSize, expiresAt, source) values (?, ?, ?, ?, ?, ?, ?, ?)";

} // namespace

std::vector<TUserWormhole> TUserStore::Wormholes()
{
    return Read([this] {
        std::vector<TUserWormhole> rows;
        // Files from before the wormhole table give no rows rather than an error.
        if (!TableExists(Db, QStringLiteral("wormholeConnections")))
            return rows;
        TQuery q(Db, QStringLiteral("select ID, fromSystemID, toSystemID, fromSignature, "
                                    "toSignature, whType, maxShipSize, expiresAt, source from "
                                    "wormholeConnections order by ID"));
        q.Open();
        while (q.Next())
            rows.push_back({q.Int64(0), q.Int(1), q.Int(2), q.Text(3), q.Text(4), q.Text(5),
                            q.Int(6), q.Int64(7), q.Text(8)});
        return rows;
    });
}

// Only rows whose source is 'fetched' are replaced; rows the user typed stay as they are.
void TUserStore::ReplaceFetchedWormholes(const std::vector<TUserWormhole>& Rows)
{
    Write(QStringLiteral("the wormhole connections"), [&] {
        Run(Db, QString::fromLatin1(WormholeTableSql), {});
        Run(Db, QStringLiteral("delete from wormholeConnections where source = 'fetched'"), {});
        for (const TUserWormhole& row : Rows)
            Run(Db, QString::fromLatin1(WormholeInsertSql),
                WormholeValues(row, QStringLiteral("fetched")));
    });
}

qint64 TUserStore::AddWormhole(const TUserWormhole& Row)
{
    // Stays 0 when the transaction fails, but a failure throws, so the caller never sees that 0.
    qint64 id = 0;
    Write(QStringLiteral("the wormhole connection"), [&] {
        Run(Db, QString::fromLatin1(WormholeTableSql), {});
        // An empty Source is stored as 'typed', the same value the column defaults to.
        Run(Db, QString::fromLatin1(WormholeInsertSql),
            WormholeValues(Row, Row.Source.isEmpty() ? QStringLiteral("typed") : Row.Source));
        // ID is the INTEGER PRIMARY KEY, which SQLite makes the rowid, so the last inserted rowid
        // on this connection is the new row's ID.
        TQuery q(Db, QStringLiteral("select last_insert_rowid()"));
        q.Open();
        id = q.Next() ? q.Int64(0) : 0;
    });
    return id;
}

void TUserStore::UpdateWormhole(const TUserWormhole& Row)
{
    Write(QStringLiteral("the wormhole connection"), [&] {
        Run(Db, QString::fromLatin1(WormholeTableSql), {});
        QVariantList values =
            WormholeValues(Row, Row.Source.isEmpty() ? QStringLiteral("typed") : Row.Source);
        // The ID is appended last because it fills the final placeholder, the where clause.
        values << Row.ID;
        Run(Db,
            QStringLiteral("update wormholeConnections set fromSystemID = ?, toSystemID = ?, "
                           "fromSignature = ?, toSignature = ?, whType = ?, maxShipSize = ?, "
                           "expiresAt = ?, source = ? where ID = ?"),
            values);
    });
}

void TUserStore::DeleteWormhole(qint64 ID)
{
    Write(QStringLiteral("the removal of a wormhole connection"), [&] {
        Run(Db, QString::fromLatin1(WormholeTableSql), {});
        Run(Db, QStringLiteral("delete from wormholeConnections where ID = ?"), {ID});
    });
}

// Returns the number of rows removed. Uses the same unit for Now as the rows' expiresAt; a row
// expiring exactly at Now is removed, e.g. expiresAt 100 with Now 100.
int TUserStore::RemoveExpiredWormholes(qint64 Now)
{
    int removed = 0;
    // This read also covers a file without the table, where the delete would fail: no rows means
    // nothing to remove and no transaction is started.
    if (Wormholes().empty())
        return 0;
    Write(QStringLiteral("the removal of expired wormhole connections"), [&] {
        TQuery q(Db, QStringLiteral("delete from wormholeConnections where expiresAt <= ?"));
        q.Bind(Now).Execute();
        // changes() counts the rows changed by the most recent statement on this connection, which
        // is the delete just run.
        TQuery changes(Db, QStringLiteral("select changes()"));
        changes.Open();
        removed = changes.Next() ? changes.Int(0) : 0;
    });
    return removed;
}

void TUserStore::ClearWormholes()
{
    Write(QStringLiteral("the removal of the wormhole connections"), [&] {
        Run(Db, QString::fromLatin1(WormholeTableSql), {});
        Run(Db, QStringLiteral("delete from wormholeConnections"), {});
    });
}

// ------------------------------------------------------ region exclusions

namespace {

// Region exclusions live in their own table, made on first write like the bridge and wormhole
// tables.
const char* const RegionBlockTableSql =
    "create table if not exists regionBlocks ("
    "regionID INTEGER NOT NULL, tresHold INTEGER NOT NULL, description TEXT NOT NULL DEFAULT '')";

} // namespace

std::vector<TUserRegionExclusion> TUserStore::RegionExclusions()
{
    return Read([this] {
        std::vector<TUserRegionExclusion> rows;
        // Without the table there are no region exclusions yet.
        if (!TableExists(Db, QStringLiteral("regionBlocks")))
            return rows;
        TQuery q(Db, QStringLiteral("select regionID, tresHold, description from regionBlocks"));
        q.Open();
        while (q.Next())
            rows.push_back({q.Int(0), q.Int(1), q.Text(2)});
        return rows;
    });
}

void TUserStore::StoreRegionExclusion(int32_t RegionID, int32_t Threshold, const QString& Reason)
{
    Write(QStringLiteral("the exclusion of %1").arg(Named(TSubject::Region, RegionID)), [&] {
        Run(Db, QString::fromLatin1(RegionBlockTableSql), {});
        // Deleting before inserting leaves exactly one row for the region, however many there were
        // before.
        Run(Db, QStringLiteral("delete from regionBlocks where regionID = ?"), {RegionID});
        Run(Db,
            QStringLiteral(
                "insert into regionBlocks (regionID, tresHold, description) values (?, ?, ?)"),
            {RegionID, Threshold, Stored(Reason)});
    });
}

void TUserStore::RemoveRegionExclusion(int32_t RegionID)
{
    Write(
        QStringLiteral("the removal of the exclusion of %1").arg(Named(TSubject::Region, RegionID)),
        [&] {
            // The table is created first so that the delete cannot fail on a file that never had
            // it.
            Run(Db, QString::fromLatin1(RegionBlockTableSql), {});
            Run(Db, QStringLiteral("delete from regionBlocks where regionID = ?"), {RegionID});
        });
}
