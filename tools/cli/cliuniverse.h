#pragma once
// Opening the universe of a program folder for a command, read-only.
#include "app/corvaneapp.h"
#include "commands.h"
#include "model/router.h"
#include "model/wormholes.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

// Takes "--home DIR" out of Args when present.  The folder is then DIR,
// else $CORVANE_HOME, else the folder of the program.
QString TakeHomeOption(QStringList& Args, bool* Ok);

// Takes the flag out of Args; true when it was there.
bool TakeFlag(QStringList& Args, const char* Flag);

// Writes Why (when there is one) and the command's Usage to io.Err; the exit
// status of a command given bad input.
int BadUsage(TCliStreams io, const QString& Why, const char* Usage);

// Takes "Option VALUE" out of Args.  False when the option is there without
// a value.
bool TakeValue(QStringList& Args, const char* Option, QString& Value);

class TGalaxy;
class TProgramLock;
class TSystem;
class TUserStore;

// Takes the program folder's lock in Lock before a change of its custom.db:
// the desktop program holds it and keeps what it loaded.  False, with a
// message naming the window What to use instead, while Corvane runs on the
// folder.  A folder where no lock can be made (read-only) is left to the
// database.
bool HoldFolderForChange(const QString& Home, TProgramLock& Lock, const QString& What,
                         TCliStreams io);

// The folder's custom.db for writing; created when missing.  Null, with the
// message written to io.Err, when it cannot be opened.
std::unique_ptr<TUserStore> OpenStore(const QString& Home, TCliStreams io);
// Reads the file Name ("-": standard input), at most MaxBytes; false, with
// the reason written to io.Err, when it cannot be read.
bool ReadInput(const QString& Name, qint64 MaxBytes, QByteArray& Bytes, TCliStreams io);

// A system named on the command line: its exact name, else its solar
// system id; null when neither.
TSystem* ResolveSystem(TGalaxy& Galaxy, const QString& Text);
// Every system of Names appended to Out; false, with "unknown system: NAME"
// on io.Err, at the first name that is none.
bool ResolveSystems(TGalaxy& Galaxy, const QStringList& Names, QList<TSystem*>& Out,
                    TCliStreams io);

class TCliUniverse {
public:
    // Loads the universe of Home, read-only, through the start-up every
    // program shares; on failure writes its message to io.Err.
    bool Open(const QString& Home, TCliStreams io);
    TCorvaneApp App;
};

// The route preference a --prefer value names ("shortest", "high", "low",
// "safest"); none for anything else.
std::optional<TSecurityPreference> ParsePreference(const QString& Text);

// Lets Galaxy's routes take the jump bridges kept in custom.db (Bridges) and
// the wormhole connections kept there that a ship of Size may use at Now
// (Wormholes).  False, with the reason on io.Err, when they cannot be read
// or the jump graph is not ready.
bool ApplyStoredTravelEdges(TGalaxy& Galaxy, bool Bridges, bool Wormholes, TShipSize Size,
                            const QDateTime& Now, TCliStreams io);

// Runs the event loop until Start's Done is called or TimeoutMs runs out;
// false when the time ran out.
template <typename TStart>
bool WaitFor(int TimeoutMs, TStart Start)
{
    QEventLoop loop;
    bool done = false;
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    Start([&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return done;
}

class TGameAccount;
struct TEsiCharacter;
// The game account's client id is missing: says what to set; exit status 2.
int NoClientId(const TGameAccount& Account, TCliStreams io);
// The signed-in character named (any letter case, or its id), or every one
// when Name is empty; exit status 2 with a message naming the value when
// none is signed in or the name is not one of them.
int PickCharacters(const TGameAccount& Account, const QString& Name, TCliStreams io,
                   QList<TEsiCharacter>& Out);
