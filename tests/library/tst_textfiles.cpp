// Configuration files and the log on a disk that fills up, and configuration
// files that are not what they should be: the old file always stays whole,
// and nothing waits or reads without end.
#include "library/applog.h"
#include "library/inifile.h"
#include "library/safefile.h"
#include "library/setaside.h"
#include "library/textlines.h"
#include "model/colors.h"
#include "model/regioncentralreader.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using TWrite = std::function<void(const QString& Path, const QByteArray& Content)>;
// Registering the writer's std::function type lets QTest store it in a data column and hand it
// back through QFETCH.
Q_DECLARE_METATYPE(TWrite)

namespace {

// While it lives, this process may not write past Limit bytes of any file
// (EFBIG), as on a full disk.
class TFileSizeLimit {
public:
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
    // again; Ok is false when setrlimit refuses.
    explicit TFileSizeLimit(rlim_t Limit)
    {
        // By default SIGXFSZ ends the process when a write crosses the limit; with the signal
        // ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The old limits are kept in FOld so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = Limit;
        Ok = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Restoring the limit at scope exit means the checks after the block read the file with no
    // limit in force.
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FOld); }
    bool Ok = false;

private:
    rlimit FOld{};
};

// Runs Read on a thread of its own; false when it has not ended in time.
bool EndsInTime(const std::function<void()>& Read)
{
    // std::launch::async forces a new thread, so a Read that blocks cannot block the wait itself,
    // and wait_for gives up after 10 seconds.
    auto done = std::async(std::launch::async, Read);
    return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

} // namespace

class TestTextFiles : public QObject {
    Q_OBJECT

private slots:
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void specialFilesAreNotRead_data();
    void specialFilesAreNotRead();
    void longLinesAreNotCopied();
    void listsHoldEachEntryOnce();
    void readsStopAtTheBound_data();
    void readsStopAtTheBound();
    void standardInputStopsAtTheBound();
};

void TestTextFiles::failedWriteKeepsOldFile_data()
{
    // Each row pairs one way of writing a file with the size of the new content and whether that
    // way must throw.
    QTest::addColumn<TWrite>("write");
    QTest::addColumn<int>("size"); // of the new content
    QTest::addColumn<bool>("throws");

    // The content has no newline, so the split gives exactly one line.
    const TWrite lines = [](const QString& Path, const QByteArray& Content) {
        TTextLines text;
        text.Lines = Content.split('\n');
        WriteTextLines(Path, text);
    };
    const TWrite ini = [](const QString& Path, const QByteArray& Content) {
        TIniFile file(Path);
        file.WriteString("MainForm", "width", QString::fromLatin1(Content));
        file.UpdateFile();
    };
    const TWrite colors = [](const QString& Path, const QByteArray& Content) {
        TColorObj table;
        table.LoadColors(Path);
        table.SetColor(QString::fromLatin1(Content), 0xFF);
        table.SaveColors();
    };
    const TWrite list = [](const QString& Path, const QByteArray& Content) {
        WriteTextList(Path, {QString::fromLatin1(Content), "/home/kaia/EVE"});
    };
    const TWrite log = [](const QString& Path, const QByteArray& Content) {
        TAppLog appLog(Path);
        appLog.Log(QString::fromLatin1(Content));
    };
    // Small content stays in a write buffer until the file is closed: a
    // failure shows only then.
    for (int size : {8000, 100000}) {
        const QByteArray tag = QByteArray::number(size);
        QTest::newRow("lines " + tag) << lines << size << true;
        QTest::newRow("corvane.cfg " + tag) << ini << size << true;
        QTest::newRow("colors.cfg " + tag) << colors << size << true;
        QTest::newRow("eveclient.cfg " + tag) << list << size << true;
        // The log writer reports its failure some other way than throwing, so its rows expect no
        // exception.
        QTest::newRow("Corvane.log " + tag) << log << size << false;
    }
}

void TestTextFiles::failedWriteKeepsOldFile()
{
    QFETCH(TWrite, write);
    QFETCH(int, size);
    QFETCH(bool, throws);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.cfg");
    // The old file is 24 + 1000 + 4 = 1028 bytes, below the 4096 limit set later, and it is
    // written before that limit is in force.
    QByteArray old = "[MainForm]\r\nwidth=1280\r\n";
    old += QByteArray(1000, 'x') + "=1\r\n";
    QVERIFY(WriteFileBytes(path, old));

    QByteArray content(size, 'y');
    bool thrown = false;
    {
        // Both new sizes, 8000 and 100000, are above 4096, so every write in this block must fail
        // at some point.
        TFileSizeLimit full(4096);
        QVERIFY(full.Ok);
        try {
            write(path, content);
        } catch (const std::exception& e) {
            thrown = true;
            // The error text must name the file, or the user cannot tell which file failed.
            QVERIFY2(QString::fromUtf8(e.what()).contains("settings.cfg"), e.what());
        }
    }
    QCOMPARE(thrown, throws);
    // The old bytes must be unchanged, byte for byte.
    QCOMPARE(ReadFileBytes(path), old);
    // QDir::Hidden also lists dot-named files, so no temporary or partial file may be left next to
    // the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.cfg"});
}

void TestTextFiles::specialFilesAreNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
    QTest::newRow("larger than the limit") << "large";
}

void TestTextFiles::specialFilesAreNotRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    const QByteArray name = QFile::encodeName(path);
    // Opening a FIFO for reading blocks until a writer appears, so a reader that does not check
    // the file type would hang here.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(WriteFileBytes(path, "[a]\r\nb=1\r\n" + QByteArray(MaxTextFileSize, ';')));

    QString iniError;
    // The list starts non-empty and centralRead starts true, so the checks below show that the
    // readers really set them.
    QStringList list{"not read"};
    QString colorError;
    QString setAsideNote;
    bool centralRead = true;
    // All five readers run in turn on one thread, so any one of them that blocks makes ended
    // false.
    const bool ended = EndsInTime([&] {
        setAsideNote = SetAsideBinaryFile(path);
        TRCProcessor central;
        centralRead = central.LoadFile(path);
        iniError = TIniFile(path).ReadError();
        list = ReadTextList(path, [](const QString& Entry) { return Entry; });
        TColorObj colors;
        colors.LoadColors(path);
        colorError = colors.LoadError();
    });
    if (!ended && kind == "fifo") { // let the reader go
        // A non-blocking open for writing succeeds while a reader waits on the FIFO, and that open
        // releases the reader.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    QVERIFY(ended);
    QVERIFY(!iniError.isEmpty());
    QVERIFY2(!colorError.isEmpty(), qPrintable(colorError));
    QVERIFY(list.isEmpty());
    QVERIFY(!centralRead);
    // A settings file that is not one is left where it is, with a word in the log.
    if (kind != "large") {
        QVERIFY2(setAsideNote.contains("not a regular file"), qPrintable(setAsideNote));
        // QFileInfo::exists follows links, so the symlink case is checked with isSymLink.
        QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
    }
    // Nothing replaced what could not be read.
    if (kind == "zero")
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
}

void TestTextFiles::longLinesAreNotCopied()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("corvane.cfg");
    // This line is 4 + 3145728 bytes long.
    const QByteArray line = "junk" + QByteArray(3 << 20, 'j');
    QVERIFY(WriteFileBytes(path, "[buttons]\r\nDrawJumps=1\r\n" + line +
                                     "\r\nkey=" + QByteArray(MaxTextLineLength, 'v') + "\r\n"));
    TIniFile ini(path);
    QVERIFY(ini.ReadError().isEmpty());
    QCOMPARE(ini.ReadInteger("buttons", "DrawJumps", 0), 1);
    QCOMPARE(ini.ReadString("buttons", "key", "default"), QStringLiteral("default"));
    QCOMPARE(ini.IgnoredLines().size(), 2);
    for (const QString& ignored : ini.IgnoredLines())
        QVERIFY2(ignored.size() < 200, qPrintable(ignored.left(300)));
    QVERIFY(ini.IgnoredLines().first().startsWith("junkjjj"));
    // Written back, the long line is kept as it was.
    ini.WriteInteger("buttons", "DrawJumps", 0);
    ini.UpdateFile();
    // When the file is written back, the ignored long line stays in it byte for byte.
    QVERIFY(ReadFileBytes(path).contains(line + "\r\n"));
}

void TestTextFiles::listsHoldEachEntryOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("eveclient.cfg");
    QByteArray content;
    for (int i = 0; i < 500; ++i)
        content += "/home/kaia/EVE\r\n";
    // The test expects the spaced copy with a trailing slash to merge with the 500 duplicates, and
    // the invalid UTF-8 line and the 5000-byte line to be dropped.
    content += " /home/kaia/EVE/ \r\n/srv/eve\r\n\xff\xfe\r\n" + QByteArray(5000, 'a') + "\r\n";
    QVERIFY(WriteFileBytes(path, content));
    const auto folder = [](const QString& Entry) {
        // Only one trailing slash is chopped, so "/a/" and "/a" become the same entry.
        return Entry.endsWith('/') ? Entry.chopped(1) : Entry;
    };
    QCOMPARE(ReadTextList(path, folder), (QStringList{"/home/kaia/EVE", "/srv/eve"}));
}

void TestTextFiles::readsStopAtTheBound_data()
{
    QTest::addColumn<int>("size");      // of the file
    QTest::addColumn<bool>("cut");      // ReadRegularFileStart rather than ReadRegularFile
    QTest::addColumn<int>("readBytes"); // -1: refused
    // Being off the buffer size means the cut at the bound falls inside a chunk rather than on a
    // chunk edge.
    const int bound = 100000;           // not a multiple of the read buffer
    QTest::newRow("below") << bound - 1 << false << bound - 1;
    QTest::newRow("exactly the bound") << bound << false << bound;
    QTest::newRow("one byte over") << bound + 1 << false << -1;
    QTest::newRow("empty") << 0 << false << 0;
    // A partial read takes the first bound bytes of a longer file instead of refusing it.
    QTest::newRow("start of a longer file") << 3 * bound << true << bound;
    QTest::newRow("start of a shorter file") << 10 << true << 10;
}

void TestTextFiles::readsStopAtTheBound()
{
    QFETCH(int, size);
    QFETCH(bool, cut);
    QFETCH(int, readBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    QByteArray content(size, 'x');
    // Every 997th byte is a letter, for example byte 997 is 'j' (997 % 26 = 9), so a misplaced or
    // repeated chunk makes the comparison fail.
    for (int i = 0; i < size; i += 997)
        content[i] = char('a' + i % 26);
    QVERIFY(WriteFileBytes(path, content));
    // read starts as "old", so a refusal must empty it and a success must replace it whole.
    QByteArray read("old");
    QString error;
    const TFileReadResult result = cut ? ReadRegularFileStart(path, 100000, read, &error)
                                       : ReadRegularFile(path, 100000, read, &error);
    QCOMPARE(result, readBytes < 0 ? TFileReadResult::Unreadable : TFileReadResult::Read);
    if (readBytes < 0) {
        QCOMPARE(error, QStringLiteral("larger than 100000 bytes"));
        QVERIFY(read.isEmpty());
    } else {
        QCOMPARE(read, content.left(readBytes));
    }
}

void TestTextFiles::standardInputStopsAtTheBound()
{
    // A pipe that never ends (as /dev/urandom on standard input would):
    // reading stops one byte past the bound.
    std::signal(SIGPIPE, SIG_IGN); // the writer learns of the end by an error
    // ends[0] is the read end and ends[1] the write end.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    auto writer = std::async(std::launch::async, [&] {
        const QByteArray chunk(4096, 'r');
        // The writer keeps writing until write fails.
        while (::write(ends[1], chunk.constData(), size_t(chunk.size())) > 0) {}
        ::close(ends[1]);
    });
    QByteArray read;
    QString error;
    // The bound is 1048576 bytes, which the error text calls 1 MB.
    QVERIFY(!ReadDescriptor(ends[0], 1 << 20, read, &error));
    ::close(ends[0]); // the writer ends on the broken pipe
    writer.wait();
    QCOMPARE(error, QStringLiteral("larger than 1 MB"));
    QVERIFY(read.isEmpty());

    // A short one is read whole.
    QCOMPARE(::pipe(ends), 0);
    QCOMPARE(::write(ends[1], "a --> b\n", 8), 8);
    ::close(ends[1]);
    // read is empty after the refused read, so success must fill it with exactly the 8 bytes
    // written.
    QVERIFY(ReadDescriptor(ends[0], 1 << 20, read, &error));
    ::close(ends[0]);
    QCOMPARE(read, QByteArray("a --> b\n"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
