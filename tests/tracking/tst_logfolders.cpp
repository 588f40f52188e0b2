// The log folders found below a home folder of the test's own making, and
// the logs command that lists them.
#include "clirun.h"
#include "tracking/logfolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The Proton prefix path that each test puts below a Steam library folder; FindLogFolders is
// expected to find Documents or My Documents under it.
const QString Proton = QStringLiteral("steamapps/compatdata/8500/pfx/drive_c/users/steamuser/");

// "kind:folder below home:chat:game", chat and game as 0 or 1.
QStringList Describe(const QList<TLogFolder>& Folders, const QString& Home)
{
    // Strips the canonical home prefix and its slash from each folder, so rows compare
    // home-relative; this only matches when FindLogFolders reports canonical paths. A chat or game
    // flag is 1 when that folder was found.
    const QString home = QDir(Home).canonicalPath() + u'/';
    QStringList rows;
    for (const TLogFolder& folder : Folders)
        rows << QStringLiteral("%1:%2:%3:%4")
                    .arg(folder.Kind, QString(folder.Path).remove(home),
                         QString::number(!folder.Chatlogs.isEmpty()),
                         QString::number(!folder.Gamelogs.isEmpty()));
    return rows;
}

void Write(const QString& Path, const QByteArray& Data)
{
    // Creates the parent folders first, so callers can name a file deep below folders that do not
    // yet exist.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

} // namespace

class TestLogFolders : public QObject {
    Q_OBJECT
private slots:
    void found_data();
    void found();
    void libraries();
    void logsCommand();
};

void TestLogFolders::found_data()
{
    QTest::addColumn<QStringList>("made");  // folders below home
    QTest::addColumn<QStringList>("links"); // "link=target", both below home
    QTest::addColumn<QStringList>("expected");
    // Documents and .steam exist but hold no EVE logs, so nothing is found.
    QTest::newRow("nothing") << QStringList{"Documents", ".steam"} << QStringList{}
                             << QStringList{};
    // The reported path is the logs folder with a trailing slash; only Chatlogs exists, so chat is
    // 1 and game 0.
    QTest::newRow("documents, chat logs only")
        << QStringList{"Documents/EVE/logs/Chatlogs"} << QStringList{}
        << QStringList{"documents:Documents/EVE/logs/:1:0"};
    // .steam/steam is a link to .local/share/Steam; the same folder reached both ways must appear
    // once, under its real path.
    QTest::newRow("proton, steam link counted once")
        << QStringList{".local/share/Steam/" + Proton + "Documents/EVE/logs/Gamelogs",
                       ".local/share/Steam/" + Proton + "Documents/EVE/logs/Chatlogs"}
        << QStringList{".steam/steam=.local/share/Steam"}
        << QStringList{"proton:.local/share/Steam/" + Proton + "Documents/EVE/logs/:1:1"};
    // The older My Documents name and a lower-case gamelogs folder are still found.
    QTest::newRow("old prefix: My Documents, lower-case folders")
        << QStringList{".local/share/Steam/" + Proton + "My Documents/EVE/logs/gamelogs"}
        << QStringList{}
        << QStringList{"proton:.local/share/Steam/" + Proton + "My Documents/EVE/logs/:0:1"};
    // The folders are made flatpak, lutris, wine, the reverse of the expected list, so the result
    // order does not follow the order of creation.
    QTest::newRow("wine, lutris, flatpak in that order")
        << QStringList{".var/app/com.valvesoftware.Steam/.local/share/Steam/" + Proton +
                           "Documents/EVE/logs/Gamelogs",
                       "Games/eve-online/drive_c/users/ana/Documents/EVE/logs/Chatlogs",
                       ".wine/drive_c/users/ana/My Documents/EVE/logs/Gamelogs"}
        << QStringList{}
        << QStringList{"wine:.wine/drive_c/users/ana/My Documents/EVE/logs/:0:1",
                       "lutris:Games/eve-online/drive_c/users/ana/Documents/EVE/logs/:1:0",
                       "flatpak:.var/app/com.valvesoftware.Steam/.local/share/Steam/" + Proton +
                           "Documents/EVE/logs/:0:1"};
}

void TestLogFolders::found()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, links);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    const QDir dir(home.path());
    for (const QString& folder : made)
        QVERIFY(dir.mkpath(folder));
    for (const QString& link : links) {
        // parts[0] is the link and parts[1] its target; the link's parent folder is made first so
        // QFile::link has a folder to place it in.
        const QStringList parts = link.split(u'=');
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(parts[0])).path()));
        QVERIFY(QFile::link(dir.filePath(parts[1]), dir.filePath(parts[0])));
    }
    QCOMPARE(Describe(FindLogFolders(home.path()), home.path()), expected);
}

void TestLogFolders::libraries()
{
    // A second library on another disk, named in both places Steam keeps
    // the list, with a Windows-style escaped path that names nothing here.
    QTemporaryDir home;
    QTemporaryDir disk;
    const QDir dir(home.path());
    const QString library = disk.path() + "/SteamLibrary";
    QVERIFY(QDir().mkpath(library + '/' + Proton + "Documents/EVE/logs/Gamelogs"));
    // Three entries: the home Steam folder, the library on the second disk with an apps block, and
    // a Windows path whose backslashes are doubled as the file format escapes them.
    const QByteArray vdf = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                           dir.filePath(".local/share/Steam").toUtf8() +
                           "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library.toUtf8() +
                           "\"\n\t\t\"apps\" { \"8500\" \"123\" }\n\t}\n"
                           "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n\t}\n}\n";
    Write(dir.filePath(".local/share/Steam/config/libraryfolders.vdf"), vdf);
    // The same list is written in both places; the single result checked below shows the library
    // is counted once.
    Write(dir.filePath(".local/share/Steam/steamapps/libraryfolders.vdf"), vdf);
    // The paths come back in file order with the escapes undone, and a path that names nothing
    // here is still listed.
    QCOMPARE(SteamLibraries(dir.filePath(".local/share/Steam/config/libraryfolders.vdf")),
             (QStringList{dir.filePath(".local/share/Steam"), library, "D:\\Games\\Steam"}));
    const QList<TLogFolder> found = FindLogFolders(home.path());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].Kind, QStringLiteral("proton"));
    // Only the second disk holds logs, and the folder is reported canonical with a trailing slash.
    QCOMPARE(found[0].Gamelogs,
             QDir(library + '/' + Proton + "Documents/EVE/logs/Gamelogs").canonicalPath() + '/');
    // A named pipe in the file's place is not read.
    QTemporaryDir other;
    const QString fifo = other.path() + "/libraryfolders.vdf";
    // Opening a FIFO for reading waits for a writer, so this call returns only because
    // SteamLibraries does not read it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(SteamLibraries(fifo).isEmpty());
}

void TestLogFolders::logsCommand()
{
    QTemporaryDir home;
    QTemporaryDir program;
    const QDir dir(home.path());
    QVERIFY(dir.mkpath(".wine/drive_c/users/ana/Documents/EVE/logs/Gamelogs"));
    // A configured client folder with both kinds of logs, listed first.
    QTemporaryDir client;
    QVERIFY(QDir(client.path()).mkpath("logs/Gamelogs"));
    QVERIFY(QDir(client.path()).mkpath("logs/Chatlogs"));
    // The client path ends in CR LF, which has to be dropped for the configured folder to be
    // found.
    Write(program.path() + "/eveclient.cfg", client.path().toUtf8() + "\r\n");
    // HOME points at the test home for both runs and is restored before any QCOMPARE, since a
    // failing QCOMPARE returns at once and would leave it changed.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const TRun json = Run(RunLogs, {"--home", program.path(), "--json"});
    // A misspelt option must give the usage error, status 2, naming the option.
    const TRun usage = Run(RunLogs, {"--jsn"});
    qputenv("HOME", savedHome);
    QCOMPARE(json.Status, 0);
    const QJsonArray array = QJsonDocument::fromJson(json.Out.toUtf8()).array();
    // The configured client folder comes first, then the wine folder found below HOME.
    QCOMPARE(array.size(), 2);
    const QJsonObject configured = array[0].toObject();
    QCOMPARE(configured["kind"].toString(), QStringLiteral("configured"));
    QCOMPARE(configured["chatlogs"].toString(),
             QDir(client.path() + "/logs/Chatlogs").canonicalPath() + '/');
    const QJsonObject wine = array[1].toObject();
    // Keys come sorted; chatlogs is present but null because only Gamelogs exists under the wine
    // prefix.
    QCOMPARE(wine.keys(), (QStringList{"chatlogs", "gamelogs", "kind", "path"}));
    QCOMPARE(wine["kind"].toString(), QStringLiteral("wine"));
    QVERIFY(wine["chatlogs"].isNull());
    QVERIFY(wine["gamelogs"].toString().endsWith("/EVE/logs/Gamelogs/"));
    QCOMPARE(usage.Status, 2);
    QVERIFY(usage.Err.contains("--jsn"));
}

QTEST_GUILESS_MAIN(TestLogFolders)
#include "tst_logfolders.moc"
