// Game-log parsing and folder scans against plain reads of the same files.
//
// - a 100 MB log whose latest location is a few kilobytes before its end:
//   ParseFile against one sequential read of the whole file;
// - the initial scan of a folder of 2,000 logs by a running monitor (each of
//   its 2,000 events handed to this thread and waited for), and the same scan
//   run inline, against listing the folder and reading every log;
// - a rescan of that folder unchanged against listing it: no bytes are read.
#include "common.h"

#include "tracking/foldermonitor.h"

#include <QEventLoop>

#include <memory>

namespace {

QTemporaryDir* Scratch = nullptr;
constexpr qint64 BigLogBytes = 100LL * 1000 * 1000;
constexpr int FolderLogs = 2000;
constexpr int ReadBlock = 64 * 1024;

const char* const Filler[] = {
    "[ 2024.01.02 03:04:05 ] (notify) Your cargo hold is full.\r\n",
    "[ 2024.01.02 03:04:06 ] (question) Are you sure you want to quit the game?\r\n",
    "[ 2024.01.02 03:04:07 ] (None) Session change in progress\r\n",
    "[ 2024.01.02 03:04:08 ] (info) Loading the Antimatter Charge S into Neutron Blaster Cannon "
    "II\r\n",
    "[ 2024.01.02 03:04:09 ] (notify) Training of the skill Gunnery has completed.\r\n",
};

QByteArray Header(const QString& name)
{
    return ("------------------------------------------------------------\r\n  Gamelog\r\n  "
            "Listener: " +
            name +
            "\r\n  Session Started: 2024.01.02 03:04:05\r\n"
            "------------------------------------------------------------\r\n")
        .toUtf8();
}

// Filler lines up to about `bytes`, written in pieces so that making the big
// log does not raise the memory high-water mark.
void WriteFiller(QFile& file, qint64 bytes, int seed)
{
    QByteArray chunk;
    for (qint64 written = 0; written < bytes;) {
        chunk.clear();
        while (chunk.size() < ReadBlock && written + chunk.size() < bytes)
            chunk += Filler[(seed++ * 7) % 5];
        file.write(chunk);
        written += chunk.size();
    }
}

QString BigLog()
{
    static const QString path = [] {
        const QString p = Scratch->filePath(QStringLiteral("big.txt"));
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly))
            std::exit(2);
        file.write(Header(QStringLiteral("Ana Ribeiro")));
        WriteFiller(file, BigLogBytes, 0);
        file.write("[ 2024.01.02 05:00:00 ] (None) Jumping from XF-TQL to YZS5-4\r\n");
        WriteFiller(file, 4000, 1);
        return p;
    }();
    return path;
}

QString LogFolder()
{
    static const QString path = [] {
        const QString dir = Scratch->filePath(QStringLiteral("gamelogs"));
        QDir().mkpath(dir);
        const QDateTime start(QDate(2024, 1, 2), QTime(3, 4, 5));
        for (int i = 0; i < FolderLogs; ++i) {
            const int character = 90000000 + i % 50;
            QFile file(dir + "/" +
                       start.addSecs(i * 600).toString(QStringLiteral("yyyyMMdd_HHmmss_")) +
                       QString::number(character) + ".txt");
            if (!file.open(QIODevice::WriteOnly))
                std::exit(2);
            file.write(Header("Pilot " + QString::number(character)));
            WriteFiller(file, 6000, i);
            file.write("[ 2024.01.02 05:00:00 ] (None) Jumping from Jita to System " +
                       QByteArray::number(i % 300) + "\r\n");
            WriteFiller(file, 300, i + 1);
        }
        return dir;
    }();
    return path;
}

qint64 ReadWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static QByteArray buffer(ReadBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 n; (n = file.read(buffer.data(), ReadBlock)) > 0;)
        total += n;
    return total;
}

// Times one call per iteration and keeps the means under `name`. CPU time is
// the process's: the monitor's thread takes part in a scan.
template <typename TWork>
void Timed(benchmark::State& state, const char* name, TWork work)
{
    bench::TFigure total;
    for (auto _ : state) {
        const bench::TStopwatch watch(CLOCK_PROCESS_CPUTIME_ID);
        work();
        const double wall = watch.Wall();
        total.Cpu += watch.Cpu();
        total.Wall += wall;
        state.SetIterationTime(wall);
    }
    const double n = double(state.iterations());
    bench::Measured()[name] = {total.Wall / n, total.Cpu / n};
}

qint64 RescanBytes = -1; // bytes read by the timed rescans

void BM_ParseBigLog(benchmark::State& state)
{
    const QString path = BigLog();
    TLogParser parser;
    TLogParseResult result;
    Timed(state, "parse", [&] { result = parser.ParseFile(path); });
    if (result.Target != QLatin1String("YZS5-4"))
        state.SkipWithError("wrong parse result");
    state.counters["bytes_read"] = double(parser.BytesRead()) / double(state.iterations());
}

void BM_ReadBigLog(benchmark::State& state)
{
    const QString path = BigLog();
    qint64 bytes = 0;
    Timed(state, "read", [&] { bytes = ReadWhole(path); });
    state.counters["bytes_read"] = double(bytes);
}

// A monitor of the log folder, not started, that counts its events.
std::unique_ptr<TFolderMonitor> FolderMonitor(int& events)
{
    auto monitor = std::make_unique<TFolderMonitor>();
    monitor->FreeOnTerminate = false;
    monitor->ScanInterval = 3600 * 1000;
    monitor->SetFolder(LogFolder());
    monitor->SetExtension(QStringLiteral("txt"));
    monitor->OnLogEvent = [&events](TLogLineKind, const QString&, const QString&, bool,
                                    TFolderMonitor*) { ++events; };
    return monitor;
}

void BM_InitialScan(benchmark::State& state)
{
    int events = 0;
    Timed(state, "initial", [&] {
        const auto monitor = FolderMonitor(events);
        QEventLoop loop;
        QObject::connect(monitor.get(), &TFolderMonitor::ScanFinished, &loop, [&](bool initial) {
            if (initial)
                loop.quit();
        });
        monitor->start();
        loop.exec();
        monitor->Stop();
        monitor->wait();
    });
    state.counters["events"] = double(events) / double(state.iterations());
}

// The same scan run on this thread, events handled inline: the work of
// listing and parsing without the hand-over between threads.
void BM_InitialScanInline(benchmark::State& state)
{
    int events = 0;
    Timed(state, "inline", [&] { FolderMonitor(events)->InitialScan(); });
    state.counters["events"] = double(events) / double(state.iterations());
}

void BM_ListAndReadFolder(benchmark::State& state)
{
    const QString folder = LogFolder();
    qint64 bytes = 0;
    Timed(state, "readall", [&] {
        bytes = 0;
        for (const QFileInfo& info :
             QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files))
            bytes += ReadWhole(info.filePath());
    });
    state.counters["bytes_read"] = double(bytes);
}

void BM_RescanUnchanged(benchmark::State& state)
{
    int events = 0;
    const auto monitor = FolderMonitor(events);
    monitor->InitialScan(); // not timed
    const qint64 bytes = monitor->BytesRead();
    const qint64 examined = monitor->FilesExamined();
    Timed(state, "rescan", [&] { monitor->Rescan(); });
    state.counters["bytes_read"] = double(monitor->BytesRead() - bytes);
    state.counters["files_examined"] = double(monitor->FilesExamined() - examined);
    RescanBytes = monitor->BytesRead() - bytes;
}

void BM_ListFolder(benchmark::State& state)
{
    const QString folder = LogFolder();
    qint64 sum = 0;
    Timed(state, "list", [&] {
        for (const QFileInfo& info :
             QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files))
            sum += info.size() + info.lastModified().toMSecsSinceEpoch();
    });
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_ParseBigLog)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBigLog)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialScan)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InitialScanInline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListAndReadFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RescanUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolder)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak memory of one parse of the big log, after the file has been made.
long ParsePeakKiB()
{
    BigLog();
    const long before = bench::StatusKiB("VmHWM");
    TLogParser().ParseFile(BigLog());
    return bench::StatusKiB("VmHWM") - before;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    Scratch = &scratch;
    const long parsePeak = ParsePeakKiB();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\npeak memory added by parsing the 100 MB log: %ld KiB\n", parsePeak);
    const auto ratio = [](const char* label, const char* subject, const char* reference,
                          double goal) {
        if (bench::Has(subject) && bench::Has(reference))
            bench::PrintRatio(label, bench::Get(subject), bench::Get(reference), goal, true, true);
    };
    ratio("parse 100 MB log / sequential read of it", "parse", "read", 0.02);
    ratio("initial scan of 2,000 logs / listing + reading them", "initial", "readall", 5.0);
    ratio("the same scan inline / listing + reading them", "inline", "readall", 2.5);
    ratio("rescan of the unchanged folder / listing it", "rescan", "list", 1.5);
    if (RescanBytes >= 0)
        std::printf("bytes read by rescans of the unchanged folder: %lld\n", RescanBytes);
    return 0;
}
