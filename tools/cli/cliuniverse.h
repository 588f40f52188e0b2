#pragma once
// Opening the universe of a program folder for a command, read-only.
#include "commands.h"
#include "map/session.h"

#include <QTemporaryDir>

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

class TCliUniverse {
public:
    // Loads the universe of Home; on failure writes the reason to io.Err.
    bool Open(const QString& Home, TCliStreams io);
    TUniverseSession Session;

private:
    QTemporaryDir Scratch; // an empty custom.db when the folder has none
};

// The route preference a --prefer value names ("shortest", "high", "low",
// "safest"); none for anything else.
std::optional<TSecurityPreference> ParsePreference(const QString& Text);
