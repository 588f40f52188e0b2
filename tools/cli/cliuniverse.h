#pragma once
// Opening the universe of a program folder for a command, read-only.
#include "app/corvaneapp.h"
#include "commands.h"
#include "model/router.h"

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
