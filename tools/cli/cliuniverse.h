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

class TGalaxy;
class TSystem;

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
