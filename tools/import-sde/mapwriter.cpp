/*
 * Builds map.db from the imported records without ever leaving a half-written file at the target.
 * WriteMapDatabase first deletes temporaries left by dead importer runs. It then creates a SQLite
 * file named after the target plus .tmp- and the process id, runs the schema, and fills every
 * table through TInsert statements inside one transaction. After committing, TTemporaryDatabase
 * closes the file, flushes it, renames it into place and flushes the folder. Any exception before
 * the rename lets TTemporaryDatabase's destructor delete the temporary. ReadRegionColors reads the
 * colours of a previous map.db so the caller can carry them over.
 */
#include "mapwriter.h"

#include "db/schema.h"
#include "library/errors.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One prepared insert statement; every value is bound, never spliced into the text.
class TInsert {
public:
    TInsert(sqlite3* db, const std::string& table, const char* sql) : FDb(db), FTable(table)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &FStatement, nullptr) != SQLITE_OK)
            Fail();
    }
    ~TInsert() { sqlite3_finalize(FStatement); }
    TInsert(const TInsert&) = delete;
    TInsert& operator=(const TInsert&) = delete;

    template <class... TValues>
    void Row(const TValues&... values)
    {
        int index = 1;
        (Bind(index++, values), ...);
        if (sqlite3_step(FStatement) != SQLITE_DONE)
            Fail();
        // Resetting lets the same prepared statement run again for the next row; the next call
        // rebinds every parameter.
        sqlite3_reset(FStatement);
        ++FRows;
    }
    long Rows() const { return FRows; }
    const std::string& Table() const { return FTable; }

private:
    void Bind(int index, int value) { Check(sqlite3_bind_int(FStatement, index, value)); }
    void Bind(int index, double value) { Check(sqlite3_bind_double(FStatement, index, value)); }
    void Bind(int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the step.
        Check(sqlite3_bind_text(FStatement, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
    }
    void Bind(int index, const std::optional<int>& value)
    {
        Check(value ? sqlite3_bind_int(FStatement, index, *value)
                    : sqlite3_bind_null(FStatement, index));
    }
    void Check(int result)
    {
        if (result != SQLITE_OK)
            Fail();
    }
    [[noreturn]] void Fail()
    {
        throw ECorvaneError("writing table " + FTable + ": " + sqlite3_errmsg(FDb));
    }

    sqlite3* FDb;
    std::string FTable;
    sqlite3_stmt* FStatement = nullptr;
    long FRows = 0;
};

// Owns the temporary file until it has been renamed into place.
class TTemporaryDatabase {
public:
    explicit TTemporaryDatabase(fs::path path) : FPath(std::move(path))
    {
        // A file of the same name, left by an earlier process with this id, is cleared so the
        // build starts from an empty database.
        Remove();
        if (sqlite3_open_v2(FPath.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a connection even when it fails, and that connection
            // still has to be closed; it is null only when SQLite could not allocate one.
            std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
            Close();
            Remove();
            throw ECorvaneError(FPath.string() + ": cannot create database: " + message);
        }
    }
    ~TTemporaryDatabase()
    {
        Close();
        // FKept is set only once the rename has succeeded, so any exception before that deletes
        // the partial build.
        if (!FKept)
            Remove();
    }

    sqlite3* Db() const { return FDb; }

    void Exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(FDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the error text, which must be released with sqlite3_free after it
            // is copied.
            std::string message = error ? error : sqlite3_errmsg(FDb);
            sqlite3_free(error);
            throw ECorvaneError(FPath.string() + ": " + message);
        }
    }

    // Closes the database, flushes it to disk and renames it to target.
    void MoveTo(const fs::path& target)
    {
        // Closing first makes sure SQLite has written everything into the file before it is synced
        // and renamed.
        if (sqlite3_close(FDb) != SQLITE_OK)
            throw ECorvaneError(FPath.string() + ": cannot close database: " + sqlite3_errmsg(FDb));
        FDb = nullptr;
        // The build ran without syncing; flush once, so that the renamed file is complete after a
        // crash.
        SyncPath(FPath, O_RDONLY);
        // On POSIX, std::rename replaces an existing target in one step, so readers see either the
        // old database or the new one.
        if (std::rename(FPath.c_str(), target.c_str()) != 0)
            throw ECorvaneError(target.string() + ": cannot replace: " + std::strerror(errno));
        FKept = true;
        // Syncing the folder makes the rename itself survive a crash; an empty parent means the
        // current folder.
        SyncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path(),
                 O_RDONLY | O_DIRECTORY);
    }

private:
    void Close()
    {
        if (FDb)
            sqlite3_close(FDb);
        FDb = nullptr;
    }
    void Remove()
    {
        std::error_code ignored;
        fs::remove(FPath, ignored);
        fs::remove(FPath.string() + "-journal", ignored);
    }
    static void SyncPath(const fs::path& path, int flags)
    {
        const bool folder = flags & O_DIRECTORY;
        int fd = ::open(path.c_str(), flags);
        if (fd < 0 && folder)
            return; // the file itself is safe; the folder entry is best effort
        if (fd < 0)
            throw ECorvaneError(path.string() + ": cannot open: " + std::strerror(errno));
        int result = ::fsync(fd);
        int error = errno;
        ::close(fd);
        // A failure to sync a folder is ignored; only a failure to sync the file is an error.
        if (result != 0 && !folder)
            throw ECorvaneError(path.string() + ": cannot write to disk: " + std::strerror(error));
    }

    fs::path FPath;
    sqlite3* FDb = nullptr;
    bool FKept = false;
};

// Removes OUT.tmp-PID (and its journal) left by importer runs that were
// killed: those whose process no longer exists.
void RemoveStaleTemporaries(const fs::path& outPath)
{
    const fs::path folder = outPath.parent_path().empty() ? fs::path(".") : outPath.parent_path();
    const std::string prefix = outPath.filename().string() + ".tmp-";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // For map.db the prefix is map.db.tmp-, so map.db.tmp-4242 and map.db.tmp-4242-journal
        // both give the process id 4242.
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string pid = name.substr(prefix.size());
        if (pid.size() > 8 && pid.compare(pid.size() - 8, 8, "-journal") == 0)
            pid.resize(pid.size() - 8);
        long number = 0;
        const auto [last, parsed] = std::from_chars(pid.data(), pid.data() + pid.size(), number);
        // Only a whole positive number that fits a pid_t is taken, because kill with zero or a
        // negative id would address process groups rather than one process.
        if (parsed != std::errc() || last != pid.data() + pid.size() || number <= 0 ||
            number > INT32_MAX)
            continue;
        // Signal 0 only tests whether the process exists. ESRCH means it is gone, while any other
        // failure, such as no permission, keeps the file. The importer's own process is alive, so
        // its own temporary is never removed here.
        if (::kill(pid_t(number), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

} // namespace

std::vector<std::pair<std::string, long>> WriteMapDatabase(const TSdeData& data,
                                                           const fs::path& outPath)
{
    std::error_code error;
    // A folder at the target could not be replaced by the rename, so it is refused before any work
    // is done.
    if (fs::is_directory(outPath, error))
        throw ECorvaneError(outPath.string() + ": is a folder");
    const fs::path folder = outPath.parent_path();
    // Missing parent folders are created, so the temporary file and the rename have a folder to go
    // into.
    if (!folder.empty() && !fs::is_directory(folder, error) &&
        !fs::create_directories(folder, error))
        throw ECorvaneError(folder.string() + ": cannot create folder: " + error.message());

    RemoveStaleTemporaries(outPath);
    // The process id in the name keeps two importers writing the same target from sharing a
    // temporary.
    TTemporaryDatabase database(outPath.string() + ".tmp-" + std::to_string(::getpid()));
    // A crash mid-way leaves only the temporary file, which a later run removes.
    database.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    database.Exec(MapSchemaSql);
    database.Exec("BEGIN");

    sqlite3* db = database.Db();
    std::vector<std::pair<std::string, long>> counts;
    // counts grows in the order the tables are written, which is the order the summary prints.
    auto done = [&counts](const TInsert& insert) {
        counts.emplace_back(insert.Table(), insert.Rows());
    };
    {
        // Each insert lives in its own block, so its statement is finalized before the next table
        // and before the connection is closed; sqlite3_close refuses to close while statements
        // remain.
        TInsert insert(
            db, "solarSystems",
            "insert into solarSystems (solarSystemID, solarSystemName, constellationID, regionID, "
            "X, Y, Z, security, factionID, luminosity) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const TSdeSystem& s : data.Systems)
            insert.Row(s.SolarSystemID, s.Name, s.ConstellationID, s.RegionID, s.X, s.Y, s.Z,
                       s.Security, s.FactionID, s.Luminosity);
        done(insert);
    }
    {
        TInsert insert(db, "regions",
                       "insert into regions (regionID, regionName, color) values (?, ?, ?)");
        for (const TSdeRegion& r : data.Regions)
            insert.Row(r.RegionID, r.Name, r.Color);
        done(insert);
    }
    {
        TInsert insert(db, "constellations",
                       "insert into constellations (constellationID, constellationName, X, Y, Z, "
                       "regionID, factionID) "
                       "values (?, ?, ?, ?, ?, ?, ?)");
        for (const TSdeConstellation& c : data.Constellations)
            insert.Row(c.ConstellationID, c.Name, c.X, c.Y, c.Z, c.RegionID, c.FactionID);
        done(insert);
    }
    {
        TInsert insert(db, "jumps",
                       "insert into jumps (fromSolarSystemID, toSolarSystemID) values (?, ?)");
        for (const TSdeJump& j : data.Jumps)
            insert.Row(j.FromSolarSystemID, j.ToSolarSystemID);
        done(insert);
    }
    {
        TInsert insert(db, "stations",
                       "insert into stations (StationID, StationName, OperationID, CorporationID, "
                       "SolarSystemID) "
                       "values (?, ?, ?, ?, ?)");
        for (const TSdeStation& s : data.Stations)
            insert.Row(s.StationID, s.Name, s.OperationID, s.CorporationID, s.SolarSystemID);
        done(insert);
    }
    {
        // Quality is no longer part of the export.
        TInsert insert(db, "agents",
                       "insert into agents (AgentID, AgentName, Quality, Level, StationID, "
                       "CorporationID, DivisionID) "
                       "values (?, ?, 0, ?, ?, ?, ?)");
        for (const TSdeAgent& a : data.Agents)
            insert.Row(a.AgentID, a.Name, a.Level, a.StationID, a.CorporationID, a.DivisionID);
        done(insert);
    }
    auto writeNamed = [&](const char* table, const char* sql, const std::vector<TSdeNamed>& rows) {
        TInsert insert(db, table, sql);
        for (const TSdeNamed& row : rows)
            insert.Row(row.ID, row.Name);
        done(insert);
    };
    auto writePairs = [&](const char* table, const char* sql, const std::vector<TSdePair>& rows) {
        TInsert insert(db, table, sql);
        for (const TSdePair& row : rows)
            insert.Row(row.First, row.Second);
        done(insert);
    };
    writeNamed("corporations",
               "insert into corporations (corporationID, corporationName) values (?, ?)",
               data.Corporations);
    writeNamed("factions", "insert into factions (factionID, factionName) values (?, ?)",
               data.Factions);
    writePairs("factionCorporations",
               "insert into factionCorporations (FactionID, CorporationID) values (?, ?)",
               data.FactionCorporations);
    writeNamed("divisions", "insert into divisions (DivisionID, DivisionName) values (?, ?)",
               data.Divisions);
    writeNamed("stationServices",
               "insert into stationServices (serviceID, serviceName) values (?, ?)", data.Services);
    writePairs("stationOperationServices",
               "insert into stationOperationServices (operationID, serviceID) values (?, ?)",
               data.OperationServices);
    {
        TInsert insert(
            db, "implants",
            "insert into implants (implantID, implantName, attribute, bonus) values (?, ?, ?, ?)");
        for (const TSdeImplant& i : data.Implants)
            insert.Row(i.ImplantID, i.Name, i.Attribute, i.Bonus);
        done(insert);
    }
    // No public source lists which corporations give out which implants.
    counts.emplace_back("corporationImplants", 0);

    database.Exec("COMMIT");
    database.MoveTo(outPath);
    return counts;
}

std::map<int, int> ReadRegionColors(const fs::path& path, std::vector<std::string>& warnings)
{
    std::map<int, int> colors;
    std::error_code error;
    // No file means no colours and no warning, so a first build runs quietly.
    if (!fs::is_regular_file(path, error))
        return colors;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK)
        result =
            sqlite3_prepare_v2(db, "select regionID, color from regions", -1, &statement, nullptr);
    // After a successful prepare, the loop steps row by row until SQLite reports DONE or an error.
    // A failed open or prepare skips the loop with the error kept in result.
    while (result == SQLITE_OK || result == SQLITE_ROW) {
        result = sqlite3_step(statement);
        // Colours of 0 or below are not carried over, so those regions keep the colour
        // AssignRegionColors chose.
        if (result == SQLITE_ROW && sqlite3_column_int(statement, 1) > 0)
            colors[sqlite3_column_int(statement, 0)] = sqlite3_column_int(statement, 1);
    }
    if (result != SQLITE_DONE) {
        warnings.push_back(path.string() + ": region colours not kept: " +
                           (db ? sqlite3_errmsg(db) : "out of memory"));
        // Any failure drops what was read so far, so colours are kept from a whole table or not at
        // all.
        colors.clear();
    }
    sqlite3_finalize(statement);
    // Both calls accept null, so the cleanup is the same whichever step failed.
    sqlite3_close(db);
    return colors;
}
