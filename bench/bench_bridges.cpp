// Importing a long list of jump bridges: the text read and checked against
// the universe's names and the bridges already kept, then stored in
// custom.db, as "bridges import" and the Jump Bridges window do it, against
// a bare SQLite loop that inserts the same rows in one transaction.
#include "common.h"

#include "db/userstore.h"
#include "model/bridges.h"

#include <sqlite3.h>

#include <random>
#include <vector>

namespace {

TGalaxy* G = nullptr;
QString Text;                  // the lines imported
// One row per line of Text, in the same order, each with an empty name. The bare loop inserts
// exactly these rows.
std::vector<TUserBridge> Rows; // what they store
// main compares this with Rows.size() to choose its exit status.
size_t Imported = 0;           // bridges the last import stored
QString ScratchFolder;         // custom.db files made by the runs

int LineCount()
{
    // When the variable is empty, not a number (toInt gives 0) or not positive, 100000 lines are
    // used.
    const QByteArray env = qgetenv("CORVANE_BENCH_BRIDGES");
    const int n = env.isEmpty() ? 100000 : env.toInt();
    return n > 0 ? n : 100000;
}

uint32_t Seed()
{
    const QByteArray env = qgetenv("CORVANE_BENCH_SEED");
    // Defaults to 24. A value that is not a number parses to 0 and seeds with 0.
    return env.isEmpty() ? 24u : uint32_t(env.toUInt());
}

// Distinct pairs of systems, one a line, every other one both ways.
void MakeText(int Count)
{
    std::vector<TSystem*> systems;
    for (const auto& line : G->Universe().Systems)
        systems.push_back(line.Object);
    std::mt19937 random(Seed());
    // Both ends are drawn independently from all systems, so the same system can come up twice;
    // the loop below rejects it.
    std::uniform_int_distribution<size_t> pick(0, systems.size() - 1);
    QSet<quint64> seen;
    QStringList lines;
    while (lines.size() < Count) {
        TSystem* from = systems[pick(random)];
        TSystem* to = systems[pick(random)];
        // The key puts the smaller ID in the high 32 bits, so A-B and B-A map to the same key and
        // each unordered pair appears at most once. IDs 7 and 3 give 3 << 32 | 7. Count must not
        // exceed the number of distinct pairs, or the loop never ends.
        const auto a = quint64(quint32(std::min(from->SystemID, to->SystemID)));
        const auto b = quint64(quint32(std::max(from->SystemID, to->SystemID)));
        if (from == to || seen.contains(a << 32 | b))
            continue;
        seen.insert(a << 32 | b);
        const bool twoWay = lines.size() % 2 == 0;
        lines << QStringLiteral("%1 %2 %3").arg(from->Name, twoWay ? "<->" : "-->", to->Name);
        Rows.push_back({from->SystemID, to->SystemID, twoWay, QString()});
    }
    Text = lines.join(QLatin1Char('\n'));
}

QString FreshPath(const char* Name)
{
    const QString path = QDir(ScratchFolder).filePath(QString::fromLatin1(Name));
    // Removes the database together with its WAL, shared-memory and journal files, so every
    // iteration starts from an empty file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    return path;
}

void BM_Import(benchmark::State& state)
{
    const bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        // Opening the new database is left out of the benchmark's timing.
        state.PauseTiming();
        QString error;
        auto db = TDbConnection::Open(FreshPath("import.db"), TDbKind::Custom, &error, false);
        if (!db) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        TUserStore store(std::move(db));
        state.ResumeTiming();
        // The bridges already stored are resolved first and given to the parser. On a fresh file
        // there are none.
        const std::vector<TJumpBridge> known = ResolveBridges(store.Bridges(), G->Universe());
        const TBridgeText parsed = ParseBridgeText(Text, SystemNameLookup(G->Universe()), known);
        store.AddBridges(StoredBridges(parsed.Bridges), StoredUpdates(parsed));
        Imported = parsed.Bridges.size();
    }
    bench::Record("import", watch, double(state.iterations()));
    state.counters["bridges"] = double(Imported);
}

void BM_BareInsert(benchmark::State& state)
{
    const bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        // Opening the file, setting WAL mode and creating the table with the columns the insert
        // names all happen outside the timed part.
        sqlite3_open(QFile::encodeName(FreshPath("bare.db")).constData(), &db);
        sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "create table jumpBridges (fromSystemID INTEGER NOT NULL, toSystemID "
                     "INTEGER NOT NULL, twoWay INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL "
                     "DEFAULT '')",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // Every row goes in one transaction with one prepared statement reused, so the loop costs
        // little more than the inserts themselves.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into jumpBridges (fromSystemID, toSystemID, twoWay, name) "
                           "values (?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (const TUserBridge& row : Rows) {
            sqlite3_bind_int(insert, 1, row.FromID);
            sqlite3_bind_int(insert, 2, row.ToID);
            sqlite3_bind_int(insert, 3, row.TwoWay ? 1 : 0);
            // A zero-length empty string matches the empty names that Rows carry.
            sqlite3_bind_text(insert, 4, "", 0, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        // Closing the database is left out of the timing.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    bench::Record("bare", watch, double(state.iterations()));
}

BENCHMARK(BM_Import)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareInsert)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::Initialize(&argc, argv))
        return 1;
    bench::TUniverse universe;
    universe.Open();
    G = &universe.Galaxy();
    ScratchFolder = universe.Dir.path();
    // Rows and Text are built once, before any benchmark, and every iteration imports the same
    // text.
    MakeText(LineCount());
    std::printf("bridges: %zu lines (seed %u; CORVANE_BENCH_BRIDGES, CORVANE_BENCH_SEED)\n",
                Rows.size(), Seed());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bench::Has("import") && bench::Has("bare"))
        bench::PrintRatio("bridges import / bare SQLite insert loop", bench::Get("import"),
                          bench::Get("bare"), 10, true, true);
    std::printf("bridges stored by the last import: %zu of %zu\n", Imported, Rows.size());
    // The exit status is 1 unless the last import stored every generated line.
    return Imported == Rows.size() ? 0 : 1;
}
