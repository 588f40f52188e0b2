#pragma once
// The user's own data in custom.db: notes on systems, stations and agents,
// the "My Agents" marks, system groups and station groups with their
// members, route exclusions and saved routes.  Every read and write of
// custom.db goes through a TUserStore.
//
// Each write is one transaction that takes the write lock at once, so one
// user action is stored whole or not at all, and a second copy of the
// program writing the same file makes it wait (up to the busy timeout)
// rather than fail.  Every value is bound; user text is passed through
// QuoteForSql before it is stored, as the rows have always been written.
//
// Reads throw EUserStoreError when the file cannot be read; when it is
// damaged (a page that cannot be read, rows read only in part) the store
// refuses every write for the rest of its life, so data read only in part
// is never written back over what the file still holds.  Writes throw EUserStoreError with a
// message in plain words ("the disk is full" ...) that can be shown to the user as it is.
//
// A store belongs to the thread of its connection; Another() opens one for
// another thread.
#include "library/colortypes.h"
#include "library/errors.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDbConnection;

class EUserStoreError : public ECorvaneError {
public:
    using ECorvaneError::ECorvaneError;
};

struct TUserGroup { // a system group (table groups)
    int32_t ID = 0;
    QString Name;
    QString Description;
};

struct TUserOfficeGroup { // a station group (table officeGroups)
    int32_t ID = 0;
    QString Name;
    TColor Color = 0;
};

struct TUserMember { // a system in a system group, or a station in a station group
    int32_t ID = 0;
    int32_t GroupID = 0;
};

struct TUserNote { // a note on a system or a station
    int32_t ID = 0;
    QString Text;
};

struct TUserAgentNote {
    int32_t AgentID = 0;
    QString Note;
    bool MyAgent = false;
};

struct TUserExclusion { // a row of systemBlocks
    int32_t SystemID = 0;
    int32_t Threshold = 1;
    QString Reason;
};

struct TUserBridge { // a row of jumpBridges
    int32_t FromID = 0;
    int32_t ToID = 0;
    bool TwoWay = false;
    QString Name;
};

struct TUserWormhole {  // a row of wormholeConnections
    qint64 ID = 0;      // rowid; 0 for a row not stored yet
    int32_t FromID = 0; // the hub's side as the service lists it
    int32_t ToID = 0;
    QString FromSignature, ToSignature;
    QString Type;         // the wormhole's type code, e.g. "Q063"
    int MaxShipSize = 2;  // 0 small, 1 medium, 2 large, 3 xlarge, 4 capital
    qint64 ExpiresAt = 0; // seconds since 1970 UTC
    QString Source;       // "fetched" or "typed"
};

struct TUserRegionExclusion { // a row of regionBlocks
    int32_t RegionID = 0;
    int32_t Threshold = 1;
    QString Reason;
};

struct TUserRouteStop {
    int32_t SystemID = 0;
    int Kind = 0; // RouteType: 0 start, 1 finish, 2 waypoint
};

struct TUserRoute {
    int32_t ID = 0;
    int32_t EntityID = 0;
    QString Description;
    std::vector<TUserRouteStop> Stops; // in idx order
};

class TUserStore {
public:
    // Works on Connection, which is not owned and outlives the store.
    explicit TUserStore(TDbConnection& Connection);
    // Works on Connection and owns it.
    explicit TUserStore(std::unique_ptr<TDbConnection> Connection);
    ~TUserStore();
    TUserStore(const TUserStore&) = delete;
    TUserStore& operator=(const TUserStore&) = delete;

    // A store on a new connection to the same file, for another thread.
    std::unique_ptr<TUserStore> Another() const;

    const QString& Path() const;
    // True once a read of this store or of one made by Another() failed:
    // writes are refused from then on.
    bool ReadFailed() const { return *ReadFailure; }

    // ---- reads (rows in the order the loading statements give them)
    std::vector<TUserGroup> Groups();             // by ID
    std::vector<TUserOfficeGroup> OfficeGroups(); // by ID
    std::vector<TUserMember> SystemGroups();      // (system, group)
    std::vector<TUserMember> StationOffices();    // (station, group), by station
    std::vector<TUserNote> SystemNotes();         // (system, text)
    std::vector<TUserNote> StationNotes();        // (station, text)
    QString StationNote(int32_t StationID);       // empty without a row
    std::vector<TUserAgentNote> AgentNotes();
    std::vector<TUserExclusion> Exclusions(); // every row of systemBlocks
    std::vector<TUserRoute> Routes();         // with their stops

    // ---- writes, each one transaction
    // A system's note (empty deletes it) and, when given, its groups
    // rewritten; what is not given is left as stored.
    void SaveSystem(int32_t SystemID, const std::optional<QString>& Note,
                    const std::optional<QList<int32_t>>& GroupIDs);
    void SaveSystemNote(int32_t SystemID, const QString& Note)
    {
        SaveSystem(SystemID, Note, std::nullopt);
    }
    void SaveSystemGroups(int32_t SystemID, const QList<int32_t>& GroupIDs)
    {
        SaveSystem(SystemID, std::nullopt, GroupIDs);
    }
    void SaveStationNote(int32_t StationID, const QString& Note); // empty deletes
    void SaveStationOffices(int32_t StationID, const QList<int32_t>& GroupIDs);
    // The row goes when the note is empty and the agent is not one of "My Agents".
    void SaveAgent(int32_t AgentID, const QString& Note, bool MyAgent);

    void StoreExclusion(int32_t SystemID, int32_t Threshold, const QString& Reason);
    void RemoveExclusion(int32_t SystemID);

    // Stores a new route with its stops; returns its ID (one more than the
    // largest stored, 1 for the first).
    int32_t SaveRoute(const QString& Description, const std::vector<TUserRouteStop>& Stops);
    void DeleteRoute(int32_t RouteID);

    // Jump bridges (table jumpBridges, made by the first write of one):
    // none while the table does not exist.  Adding stores the rows, and
    // rewrites each stored row Changed names first as the second, in one
    // transaction; clearing deletes every one.
    std::vector<TUserBridge> Bridges(); // in the order they were added
    void AddBridges(const std::vector<TUserBridge>& Rows,
                    const std::vector<std::pair<TUserBridge, TUserBridge>>& Changed = {});
    void DeleteBridge(const TUserBridge& Row); // the rows with its ends and direction
    void ClearBridges();

    // Wormhole connections (table wormholeConnections, made by the first
    // write of one): none while the table does not exist.  Replacing the
    // fetched ones stores Rows (their Source set to "fetched") instead of
    // every fetched row, and leaves typed rows alone; AddWormhole answers the
    // new row's ID.  Removing the expired deletes the rows whose expiry is
    // at or before Now and answers how many went.
    std::vector<TUserWormhole> Wormholes(); // by ID
    void ReplaceFetchedWormholes(const std::vector<TUserWormhole>& Rows);
    qint64 AddWormhole(const TUserWormhole& Row);
    void UpdateWormhole(const TUserWormhole& Row); // the row with Row.ID
    void DeleteWormhole(qint64 ID);
    int RemoveExpiredWormholes(qint64 Now);
    void ClearWormholes();

    // Whole regions kept out of routes (table regionBlocks, made by the
    // first write of one): none while the table does not exist.
    std::vector<TUserRegionExclusion> RegionExclusions();
    void StoreRegionExclusion(int32_t RegionID, int32_t Threshold, const QString& Reason);
    void RemoveRegionExclusion(int32_t RegionID);

    // System groups: a new group gets one more than the largest ID (0 for
    // the first); deleting a group deletes its memberships too.  A name that
    // is empty, or that another group of the same kind has (in any letter
    // case), is refused with EUserStoreError saying so; nothing is stored.
    int32_t AddGroup(const QString& Name);
    void RenameGroup(int32_t GroupID, const QString& Name);
    void DeleteGroup(int32_t GroupID);
    // Station groups likewise.
    int32_t AddOfficeGroup(const QString& Name, TColor Color);
    void UpdateOfficeGroup(int32_t GroupID, const QString& Name, TColor Color);
    void DeleteOfficeGroup(int32_t GroupID);
    // Why Name cannot be the name of the group GroupID (-1 for a new one)
    // of that kind: the message the calls above would raise, empty when it
    // can.  Throws EUserStoreError when the groups cannot be read.
    QString GroupNameProblem(bool Station, int32_t GroupID, const QString& Name);

    // What a message about a failed write calls the thing it is about:
    // "Jita" rather than "system 30000142".  Without a namer, or when it
    // answers an empty text, the kind and the id are given.
    enum class TSubject { System, Station, Agent, Region };
    using TNamer = std::function<QString(TSubject, int32_t)>;
    void SetNamer(TNamer Namer) { Names = std::move(Namer); }

private:
    QString Named(TSubject Kind, int32_t ID) const;
    void CheckGroupName(bool Station, int32_t GroupID, const QString& Name);
    template <class F>
    auto Read(F&& Work);
    // Runs Work in one transaction; What names the change for the message.
    template <class F>
    void Write(const QString& What, F&& Work);

    std::unique_ptr<TDbConnection> Owned;
    TDbConnection& Db;
    std::shared_ptr<std::atomic<bool>> ReadFailure;
    TNamer Names;
};

// The one piece of the user's data kept in map.db: the colour the user
// picked for a region.  (Rebuilding map.db carries the colours over.)
// Throws EUserStoreError in plain words when the file refuses the write.
void SaveRegionColor(TDbConnection& MapDb, int32_t RegionID, TColor Color);

// What went wrong with custom.db, in words for the user: the SQLite result
// code of Error turned into a sentence, with the file.
QString PlainDbError(const std::exception& Error);
