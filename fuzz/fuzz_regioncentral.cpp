// The region central data (data/regionCentral.xml) read into a small
// universe (the analysis fixture): any file is read without a crash, a hang
// or a memory blow-up; what it sets stays within what a system can have.
#include "fuzzfiles.h"

#include "db/connection.h"
#include "db/schema.h"
#include "db/userstore.h"
#include "model/regioncentral.h"
#include "model/regioncentralreader.h"
#include "model/universe.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>

namespace {

struct TFixture {
    std::unique_ptr<TDbConnection> Map, Custom;
    std::unique_ptr<TUserStore> Store;
    std::unique_ptr<TUniverse> Universe;
};

TFixture* Fixture = nullptr;

QString ReadSource(const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return QString::fromUtf8(file.readAll());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    static QCoreApplication app(*Argc, *Argv);
    const QString map = ScratchFile("map.db");
    const QString custom = ScratchFile("custom.db");
    QFile::remove(map);
    QFile::remove(custom);
    if (!TDbConnection::CreateDatabase(
            map, QString::fromUtf8(MapSchemaSql) +
                     ReadSource(QStringLiteral(CORVANE_FIXTURES "/analysis_map.sql"))))
        std::abort();
    Fixture = new TFixture;
    Fixture->Map = TDbConnection::Open(map, TDbKind::Map);
    Fixture->Custom = TDbConnection::Open(custom, TDbKind::Custom);
    if (!Fixture->Map || !Fixture->Custom)
        std::abort();
    Fixture->Store = std::make_unique<TUserStore>(*Fixture->Custom);
    Fixture->Universe = std::make_unique<TUniverse>(nullptr, ScratchFile("colors.cfg"));
    Fixture->Universe->MapConnection = Fixture->Map.get();
    Fixture->Universe->UserStore = Fixture->Store.get();
    Fixture->Universe->Reload();
    // The background loaders hand their records over through the event loop.
    QElapsedTimer waited;
    waited.start();
    while (!Fixture->Universe->Loader().LoadComplete && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!Fixture->Universe->Loader().LoadComplete)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TUniverse& universe = *Fixture->Universe;
    for (const auto& line : universe.Systems) {
        line.Object->RegionJumps1.clear();
        line.Object->RegionJumps2.clear();
    }
    TRCProcessor reader;
    reader.Universe = &universe;
    const bool whole = reader.LoadText(
        QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)), "regionCentral.xml");
    FUZZ_CHECK(whole == reader.Error.isEmpty());
    // A system listed twice is counted twice: SystemsSet may pass SystemCount.
    FUZZ_CHECK(reader.SystemsSet >= 0);
    for (const auto& line : universe.Systems) {
        for (const TRegionJumpArray* counts :
             {&line.Object->RegionJumps1, &line.Object->RegionJumps2}) {
            FUZZ_CHECK(counts->size() <= RegionJumpBuckets);
            for (const int32_t count : *counts)
                FUZZ_CHECK(count >= 0 && count <= universe.SystemCount);
        }
    }
    return 0;
}
