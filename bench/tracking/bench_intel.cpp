// Intel channels under load: 40 chat logs, each written 10 lines a second,
// followed by a running TChatMonitor whose messages go to a TIntelBoard.
// Measured: the process's CPU time beyond that of the same monitor following
// the same 40 logs while nothing is written (the idle reference, measured in
// the same run), as a share of one core; and the latency from a line's write
// to the board's ReportsChanged on the main thread.
//
// BENCH_INTEL_SECONDS sets each phase's length (default 60).
#include "map/galaxy.h"
#include "model/intelboard.h"
#include "tracking/chatmonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Forty channels at ten lines a second is 400 lines a second while writing; over a 60 s phase,
// 24,000 lines.
constexpr int Logs = 40;
constexpr int LinesPerSecond = 10;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time added together, so 1 s user plus 250,000 µs system gives 1.25 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray Utf16(const QString& Text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // Each "\n" becomes "\r\n" and the result is UTF-16 little-endian without a byte-order mark;
    // only the header write adds the mark "\xFF\xFE".
    return encoder.encode(QString(Text).replace(u'\n', QStringLiteral("\r\n")));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("BENCH_INTEL_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_INTEL_SECONDS")
                            : 60;
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < Logs; ++i) {
        const QString path =
            dir.filePath(QStringLiteral("Intel%1_20261217_100000_%2.txt").arg(i).arg(90000000 + i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Each log begins with the byte-order mark and a header naming channel Intel<i>, the same
        // names that go into options.Channels and monitor.IntelChannels below.
        file.write("\xFF\xFE" +
                   Utf16(QStringLiteral("\n---------\n  Channel ID:      -%1\n  Channel Name:    "
                                        "Intel%1\n  Listener:        Pilot %1\n  Session started: "
                                        "2026.12.17 10:00:00\n---------\n\n")
                             .arg(i)));
        paths << path;
    }

    // A small universe for the board: the names the lines mention.
    QTemporaryDir scratch;
    TGalaxy galaxy(nullptr, nullptr, scratch.filePath(QStringLiteral("colors.cfg")));
    TUniverse& universe = galaxy.Universe();
    universe.SystemsByID.assign(64, nullptr);
    universe.Dims = TDims{0, 1, 0, 1, 0, 1};
    TRegion* region = universe.AddRegion(10000060, QStringLiteral("Delve"), 0);
    TConstellation* constellation = universe.AddConstellation(20000001, QStringLiteral("C"));
    constellation->Region = region;
    region->Constellations.append(constellation);
    // Twenty systems S0-AB to S19-AB, the names the writer's lines pick by seq % 20.
    for (int i = 0; i < 20; ++i)
        universe.AddSystem(FirstSystemID + i, QStringLiteral("S%1-AB").arg(i), 1, 1, -1, -0.5,
                           20000001, 10000060, 0, 0, 0);
    TIntelBoard& board = galaxy.Intel();
    TIntelOptions options;
    for (int i = 0; i < Logs; ++i)
        options.Channels << QStringLiteral("Intel%1").arg(i);
    board.SetOptions(options);
    board.UniverseLoaded();

    // Write times by sequence number, in milliseconds of one clock.
    QElapsedTimer clock;
    clock.start();
    // The writer numbers lines from 1 up to seconds × 400, so with 60 s the highest is 24,000 and
    // total is 24,001; written holds indices 0 to 24,001.
    const int total = seconds * Logs * LinesPerSecond + 1;
    // Atomic per line because the writer thread stores write times while the main thread reads and
    // clears them; -1 marks a line already measured.
    std::vector<std::atomic<qint64>> written(size_t(total) + 1);
    std::vector<qint64> latencies;
    latencies.reserve(size_t(total));
    // Reset before each phase so the writer's tick 0 falls at the start of that phase.
    std::atomic<qint64> phaseStart{0}; // read by the writer

    TChatMonitor monitor;
    monitor.Folder = dir.path();
    monitor.IntelChannels = options.Channels;
    monitor.SystemNamed = [](const QString&) { return QString(); };
    monitor.OnMessages = [&](const QList<TChannelMessage>& Messages, bool Initial) {
        board.AddMessages(Messages, Initial);
    };
    // Walks the reports from the newest back, taking each one's write time at most once through
    // exchange(-1), and stops at the first report without a valid sequence number or already
    // measured; a line written at 1,200 ms and reported at 1,450 ms gives 250 ms.
    QObject::connect(&board, &TIntelBoard::ReportsChanged, [&] {
        const auto& entries = board.Entries();
        // Each report's text starts with its sequence number.
        const qint64 now = clock.elapsed();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const int seq = it->Report.Text.section(u' ', 0, 0).toInt();
            if (seq <= 0 || seq > total || written[size_t(seq)].load() < 0)
                break;
            latencies.push_back(now - written[size_t(seq)].exchange(-1));
        }
    });
    monitor.start();

    // The event loop runs for the whole phase, and process CPU covers every thread, including the
    // writer when it runs; its own CPU is returned so it can be subtracted.
    auto phase = [&](bool Write, double& Cpu, double& WriterCpu) {
        std::atomic<bool> stop{false};
        std::thread writer;
        WriterCpu = 0;
        if (Write)
            writer = std::thread([&] {
                const double start = ThreadCpuSeconds();
                std::vector<QFile*> files;
                for (const QString& path : paths) {
                    files.push_back(new QFile(path));
                    // Unbuffered, so each line reaches the file at its write instead of waiting in
                    // QFile's buffer.
                    files.back()->open(QIODevice::Append | QIODevice::Unbuffered);
                }
                int seq = 0;
                for (int tick = 0; !stop && tick < seconds * LinesPerSecond; ++tick) {
                    // Tick 7 is due 700 ms after phaseStart; until then the writer sleeps in 2 ms
                    // steps or leaves when stopped.
                    const qint64 due = qint64(tick) * 1000 / LinesPerSecond;
                    while (clock.elapsed() - phaseStart < due && !stop)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    for (QFile* file : files) {
                        ++seq;
                        // Stored before the write, so the measured latency includes the write
                        // itself.
                        written[size_t(seq)] = clock.elapsed();
                        file->write(Utf16(QStringLiteral("[ %1 ] Scout > %2 S%3-AB 3x neut\n")
                                              .arg(QDateTime::currentDateTimeUtc().toString(
                                                  QStringLiteral("yyyy.MM.dd HH:mm:ss")))
                                              .arg(seq)
                                              .arg(seq % 20)));
                    }
                }
                for (QFile* file : files)
                    delete file;
                WriterCpu = ThreadCpuSeconds() - start;
            });
        const double before = ProcessCpuSeconds();
        // The loop quits 1.5 s after the writer's last scheduled tick, leaving time for late lines
        // to reach the board.
        QTimer::singleShot(seconds * 1000 + 1500, &app, &QCoreApplication::quit);
        app.exec();
        // Set only after the loop ends, so the writer, if it still has ticks, stops at its next
        // check and can be joined.
        stop = true;
        if (writer.joinable())
            writer.join();
        Cpu = ProcessCpuSeconds() - before;
    };
    double idleCpu = 0, loadCpu = 0, unused = 0, writerCpu = 0;
    phaseStart = clock.elapsed();
    // The idle phase runs first with the same monitor on the same 40 logs, giving the reference
    // that the load phase is compared with.
    phase(false, idleCpu, unused);
    phaseStart = clock.elapsed();
    phase(true, loadCpu, writerCpu);
    monitor.Stop();
    monitor.wait();

    std::sort(latencies.begin(), latencies.end());
    const double span = seconds + 1.5;
    // span matches the quit timer, so CPU seconds become a share of one core; idle 0.3 s, load 2.0
    // s and writer 0.5 s over 61.5 s give 1.95%.
    const double beyond = (loadCpu - writerCpu - idleCpu) / span * 100;
    auto at = [&](double q) {
        // Index q × (n − 1) of the sorted latencies: with 1,001 of them, q = 0.99 takes index 990;
        // -1 when none arrived.
        return latencies.empty() ? -1 : latencies[size_t(q * double(latencies.size() - 1))];
    };
    std::printf("intel monitor, %d logs x %d lines/s for %d s (%zu lines delivered)\n", Logs,
                LinesPerSecond, seconds, latencies.size());
    std::printf("  idle reference: %.2f s CPU (%.2f%% of a core)\n", idleCpu, idleCpu / span * 100);
    std::printf("  under load:     %.2f s CPU less %.2f s of the writer (%.2f%% of a core)\n",
                loadCpu, writerCpu, (loadCpu - writerCpu) / span * 100);
    std::printf("  beyond idle:    %.2f%% of a core (goal <= 2%%): %s\n", beyond,
                beyond <= 2 ? "met" : "NOT met");
    std::printf("  latency write -> report: median %lld ms, 99%% %lld ms, max %lld ms "
                "(goal <= 1000 ms): %s\n",
                (long long)at(0.5), (long long)at(0.99), (long long)at(1.0),
                !latencies.empty() && at(1.0) <= 1000 ? "met" : "NOT met");
    // Missed goals are only printed; the exit code stays 0.
    return 0;
}
