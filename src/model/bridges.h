#pragma once
// Jump bridges: the user's own connections between systems (a player
// alliance's jump gates), one way or both ways, and the text forms players
// share them in.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TSystem;
class TUniverse;

struct TJumpBridge {
    TSystem* From = nullptr;
    TSystem* To = nullptr;
    bool TwoWay = false;
    QString Name; // the structure's name when the text gave one; may be empty
};

// The same connection: the same ends in the same direction, or the same
// pair of systems both ways round.
bool SameBridge(const TJumpBridge& A, const TJumpBridge& B);

// Bounds on bridge text, pasted or read from a file: far above any real
// list (a few thousand lines of some sixty bytes), far below what would
// strain memory.  A longer line is a line not understood.
inline constexpr qint64 MaxBridgeTextBytes = 8 << 20;
inline constexpr qsizetype MaxBridgeLineLength = 1000;

// Whether A already gives what B gives: the same bridge, or A goes both
// ways between B's ends.
bool CoversBridge(const TJumpBridge& A, const TJumpBridge& B);

struct TBridgeText {
    QString Refused;                  // why the text was not read at all; empty when it was
    std::vector<TJumpBridge> Bridges; // in text order, duplicates left out
    // Bridges of Known the text changes: a new name for the same bridge (a
    // line without a name keeps the old one), or one way made both ways.
    // First the bridge as known, then as it becomes.
    std::vector<std::pair<TJumpBridge, TJumpBridge>> Updated;
    QStringList UnknownNames; // names that no system carries, each once
    QStringList BadLines;     // lines in none of the forms, trimmed
    int Duplicates = 0;       // lines that repeat a bridge (or one of Known)
    // Nothing unknown and nothing garbled: the text may be taken whole.
    bool Ok() const { return Refused.isEmpty() && UnknownNames.isEmpty() && BadLines.isEmpty(); }
};

// Reads one bridge a line: "FROM --> TO" (one way), "FROM <-> TO" (both
// ways) and the game's structure browser line "FROM » TO - NAME" (one way);
// any form may end in " - NAME".  Blank lines and lines starting with '#'
// are skipped.  Lookup finds a system by its name, nullptr when there is
// none.  A bridge that one of Known (or an earlier line) covers counts as a
// duplicate, and gives that bridge its name when the line names it; a bridge
// both ways over a known one-way bridge turns that one into it (Updated).  A
// text of more than MaxBridgeTextBytes (as UTF-8) is refused whole; lines are
// quoted back cut to a hundred characters.
TBridgeText ParseBridgeText(const QString& Text,
                            const std::function<TSystem*(const QString&)>& Lookup,
                            const std::vector<TJumpBridge>& Known = {});

// A lookup by system name that ignores letter case, over Universe's systems
// as they are now; a system's numeric id finds it too.
std::function<TSystem*(const QString&)> SystemNameLookup(const TUniverse& Universe);

// One line in the forms ParseBridgeText reads: "FROM <-> TO" or
// "FROM --> TO", then " - NAME" when the bridge has a name.
QString BridgeLine(const TJumpBridge& Bridge);

class TRouter;
struct TUserBridge;

// The stored bridges as bridges of Universe; rows naming a system the
// universe lacks are left out.
std::vector<TJumpBridge> ResolveBridges(const std::vector<TUserBridge>& Rows,
                                        const TUniverse& Universe);
// Bridges as rows of custom.db.
std::vector<TUserBridge> StoredBridges(const std::vector<TJumpBridge>& Bridges);
// The updates of Parsed as rows of custom.db: each row as stored, then as
// it becomes.
std::vector<std::pair<TUserBridge, TUserBridge>> StoredUpdates(const TBridgeText& Parsed);
// What an import did: "N bridges imported, M already known", and how many
// known ones changed when any did.
QString ImportSummary(const TBridgeText& Parsed);

// Puts Bridges into Router's graph: the graph is built anew from the
// universe's jumps, then every bridge adds an edge (two for one that goes
// both ways), so routes may take them at the cost of entering the system
// they lead to, as through a gate.  An empty list gives the jumps alone.
// Kept searches are dropped.  False, changing nothing, while the graph is
// still being built (the jump loader's Busy engine): call again once the
// universe has loaded.  Main thread only.
bool ApplyBridges(TRouter& Router, const std::vector<TJumpBridge>& Bridges);
