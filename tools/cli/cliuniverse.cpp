/*
 * Holds the helpers the command-line commands share. They take options out of argument lists,
 * resolve systems by name or id, open a program folder's universe and its custom.db, hold the
 * folder's lock before a change, read a file or standard input, add stored bridges and wormholes
 * to the router, and pick signed-in characters. On failure each one writes a message to io.Err and
 * returns false, null or exit status 2, so the caller can stop without printing output. The Take
 * helpers edit Args in place, so later parsing only sees what they leave behind.
 */
#include "cliuniverse.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "library/functions.h"
#include "library/programlock.h"
#include "library/safefile.h"
#include "map/galaxy.h"
#include "model/bridges.h"
#include "net/gameaccount.h"

#include <QDir>

#include <unistd.h>

QString TakeHomeOption(QStringList& Args, bool* Ok)
{
    *Ok = true;
    // indexOf finds only the first "--home"; any later copy stays in Args for the caller's
    // parsing.
    const qsizetype i = Args.indexOf(QStringLiteral("--home"));
    if (i < 0)
        return ProgramFolder();
    // "--home" as the last argument has no folder after it: Ok becomes false and the result is
    // empty.
    if (i + 1 >= Args.size()) {
        *Ok = false;
        return {};
    }
    const QString home = Args[i + 1];
    // Both the option and its folder are removed, so the folder is not later taken as a positional
    // argument.
    Args.remove(i, 2);
    return home;
}

TSystem* ResolveSystem(TGalaxy& Galaxy, const QString& Text)
{
    // The name is tried first, so a system whose name is all digits wins over the same number read
    // as an id.
    if (TSystem* s = Galaxy.Universe().FindSystemByName(Text))
        return s;
    bool ok = false;
    const int id = Text.toInt(&ok);
    // Only numbers at or above FirstSystemID are looked up by id. Text such as "abc" fails toInt
    // and gives null.
    return ok && id >= FirstSystemID ? Galaxy.Universe().SystemByID(id) : nullptr;
}

bool ResolveSystems(TGalaxy& Galaxy, const QStringList& Names, QList<TSystem*>& Out, TCliStreams io)
{
    for (const QString& name : Names) {
        TSystem* s = ResolveSystem(Galaxy, name);
        if (!s) {
            io.Err << "unknown system: " << name << "\n";
            // Stops at the first unknown name; the systems already appended stay in Out.
            return false;
        }
        Out << s;
    }
    return true;
}

bool TCliUniverse::Open(const QString& Home, TCliStreams io)
{
    // Commands never write to the folder.
    if (!App.Open(TAppOptions::InFolder(Home, true))) {
        io.Err << App.Error() << "\n";
        return false;
    }
    return true;
}

std::optional<TSecurityPreference> ParsePreference(const QString& Text)
{
    if (Text == QLatin1String("shortest"))
        return TSecurityPreference::Shortest;
    if (Text == QLatin1String("high"))
        return TSecurityPreference::High;
    if (Text == QLatin1String("low"))
        return TSecurityPreference::Low;
    if (Text == QLatin1String("safest"))
        return TSecurityPreference::Safest;
    return std::nullopt;
}

bool TakeFlag(QStringList& Args, const char* Flag)
{
    // removeAll drops every copy, so "--json --json" is taken as one flag and gives true.
    return Args.removeAll(QString::fromLatin1(Flag)) > 0;
}

int BadUsage(TCliStreams io, const QString& Why, const char* Usage)
{
    if (!Why.isEmpty())
        io.Err << Why << "\n";
    io.Err << Usage;
    // 2 is the bad-input exit status; NoClientId and PickCharacters return the same value.
    return 2;
}

bool TakeValue(QStringList& Args, const char* Option, QString& Value)
{
    const qsizetype i = Args.indexOf(QString::fromLatin1(Option));
    // An absent option is not an error: Value keeps whatever the caller set as its default.
    if (i < 0)
        return true;
    // The option is the last argument: false is returned, and both Value and Args are left
    // unchanged.
    if (i + 1 >= Args.size())
        return false;
    Value = Args[i + 1];
    Args.remove(i, 2);
    return true;
}

// The folder's custom.db for writing; created when missing.
std::unique_ptr<TUserStore> OpenStore(const QString& Home, TCliStreams io)
{
    QString error;
    TDbTrouble trouble = TDbTrouble::Other;
    const QString path = QDir(Home).filePath(QStringLiteral("custom.db"));
    auto db = TDbConnection::Open(path, TDbKind::Custom, &error, false, &trouble);
    if (!db) {
        // The failure reason filled in by TDbConnection::Open is turned into a full message for
        // the user.
        io.Err << FatalDatabaseMessage(false, path, error, trouble) << "\n";
        return nullptr;
    }
    return std::make_unique<TUserStore>(std::move(db));
}

bool HoldFolderForChange(const QString& Home, TProgramLock& Lock, const QString& What,
                         TCliStreams io)
{
    // Any result other than Busy lets the change go on. That includes a folder where no lock could
    // be made, which is left to the database.
    if (Lock.Acquire(Home) != TProgramLock::TResult::Busy)
        return true;
    io.Err << "Corvane is running on the program folder " << QDir::toNativeSeparators(Home)
           << ": close it before changing its " << What << " here, or use its " << What
           << " window.\n";
    return false;
}

bool ReadInput(const QString& Name, qint64 MaxBytes, QByteArray& bytes, TCliStreams io)
{
    QString error;
    bool read = false;
    // "-" selects standard input, read through its descriptor up to MaxBytes.
    if (Name == QLatin1String("-")) {
        read = ReadDescriptor(STDIN_FILENO, MaxBytes, bytes, &error);
    } else {
        const TFileReadResult result = ReadRegularFile(Name, MaxBytes, bytes, &error);
        read = result == TFileReadResult::Read;
        // A missing file gets a fixed reason in place of whatever error text ReadRegularFile left.
        if (result == TFileReadResult::Missing)
            error = QStringLiteral("no such file");
    }
    if (!read) {
        io.Err << "cannot read "
               << (Name == QLatin1String("-") ? QStringLiteral("standard input") : Name) << ": "
               << error << "\n";
        return false;
    }
    return true;
}

bool ApplyStoredTravelEdges(TGalaxy& Galaxy, bool Bridges, bool Wormholes, TShipSize Size,
                            const QDateTime& Now, TCliStreams io)
{
    // When neither kind is asked for, custom.db is not read and the router is left as it is.
    if (!Bridges && !Wormholes)
        return true;
    // Reading or resolving the stored links can throw; the exception's text becomes the message
    // and the result is false.
    try {
        std::vector<TJumpBridge> bridges;
        if (Bridges)
            bridges = ResolveBridges(Galaxy.Universe().UserStore->Bridges(), Galaxy.Universe());
        std::vector<TWormholeLink> wormholes;
        if (Wormholes)
            wormholes = UsableWormholes(
                ResolveWormholes(Galaxy.Universe().UserStore->Wormholes(), Galaxy.Universe()), Now,
                Size);
        // ApplyTravelEdges is called only when there is something to add, so an empty store never
        // fails with "the jump graph is not ready".
        if ((!bridges.empty() || !wormholes.empty()) &&
            !ApplyTravelEdges(Galaxy.Router(), bridges, wormholes)) {
            io.Err << "the jump graph is not ready\n";
            return false;
        }
    } catch (const std::exception& e) {
        io.Err << e.what() << "\n";
        return false;
    }
    return true;
}

int NoClientId(const TGameAccount& Account, TCliStreams io)
{
    io.Err << "no client id: register an application on the game's developer site with the "
              "callback address "
           << Account.Settings().CallbackURL()
           << " and set ClientId in section [esi] of corvane.cfg\n";
    return 2;
}

int PickCharacters(const TGameAccount& Account, const QString& Name, TCliStreams io,
                   QList<TEsiCharacter>& Out)
{
    // With nobody signed in the answer is status 2, whatever Name says.
    if (Account.Characters().isEmpty()) {
        io.Err << "not signed in: run corvane-cli esi login\n";
        return 2;
    }
    // An empty Name selects every signed-in character.
    if (Name.isEmpty()) {
        Out = Account.Characters();
        return 0;
    }
    const TEsiCharacter* c = Account.FindCharacter(Name);
    if (!c) {
        QStringList names;
        for (const TEsiCharacter& s : Account.Characters())
            names << s.Name;
        // The message lists all signed-in names, joined with ", ", so the user can pick a valid
        // one.
        io.Err << "unknown character: " << Name << " (signed in: " << names.join(", ") << ")\n";
        return 2;
    }
    Out = {*c};
    return 0;
}
