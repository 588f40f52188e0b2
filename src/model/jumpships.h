#pragma once
// The rules of capital jumps: the ship classes (base range, fuel, fatigue
// bonus), where no jump may end, and the arithmetic of range, fuel and jump
// fatigue.  The table is a text file of our own (jumpships.cfg in the program
// folder) so that a player can follow the game's changes without a new
// program; the same table is built in and used whenever the file is missing
// or damaged.
//
// The file, one entry a line, '#' starting a comment:
//   ship NAME BASE_LY FUEL_PER_LY FATIGUE_BONUS [jf]
//       jf: the Jump Freighters skill lowers this class's fuel too
//   high-security LEVEL      no jump ends in a system of at least this security
//   closed-region NAME       no jump ends in this region
//   closed-system NAME       no jump ends in this system
// Wormhole space is always closed.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

inline constexpr long double MetresPerLightYear = 9460730472580800.0L;
// Fatigue never rises above this many minutes.
inline constexpr double MaxJumpFatigue = 300;

// The skills that change range and fuel, each 0 to 5.
struct TJumpSkills {
    int Calibration = 0;  // Jump Drive Calibration: +20% range a level
    int Conservation = 0; // Jump Fuel Conservation: -10% fuel a level
    int Freighters = 0;   // Jump Freighters: -10% fuel a level, jump freighters only
    friend bool operator==(const TJumpSkills&, const TJumpSkills&) = default;
};

struct TJumpShipClass {
    QString Name;            // as the command line and the file spell it: "jump-freighter"
    double BaseRange = 0;    // light years at Jump Drive Calibration 0
    double FuelPerLy = 0;    // isotopes per light year before skills
    double FatigueBonus = 0; // the share of the distance fatigue ignores (0 .. 1)
    bool FreighterSkill = false;

    // The range in light years with the skill: base x (1 + 0.2 x level).
    double Range(const TJumpSkills& Skills) const;
    // The isotopes of a jump of Ly light years, rounded up.
    long long Fuel(double Ly, const TJumpSkills& Skills) const;
};

// Fatigue and reactivation of one jump, in minutes.
struct TJumpTimers {
    double Reactivation = 0; // until the drive may jump again
    double Fatigue = 0;      // right after the jump
};
// A jump of Ly light years made with FatigueBefore minutes of fatigue:
// reactivation = max(before / 10, 1 + d(1 - b)),
// fatigue = min(300, max(before, 10) x (1 + d(1 - b))).
TJumpTimers JumpTimers(double FatigueBefore, double Ly, double FatigueBonus);

class TJumpRules {
public:
    TJumpRules(); // the built-in rules

    // Reads Path.  A missing file keeps the built-in rules quietly; a file
    // that cannot be read or holds a line this format does not know keeps
    // them too, and Message says which line and why.
    void Load(const QString& Path);
    // Reads rules from text; false (the built-in rules kept) with Message
    // naming the line at fault.  Source names the text in the message.
    bool Parse(const QString& Text, const QString& Source);
    const QString& Message() const { return FMessage; }

    // The built-in table as the file holds it: the sample a user edits.
    static QString DefaultText();

    const std::vector<TJumpShipClass>& Ships() const { return FShips; }
    const TJumpShipClass* Ship(const QString& Name) const;
    QStringList ShipNames() const;
    double HighSecurity() const { return FHighSecurity; }
    const QStringList& ClosedRegions() const { return FClosedRegions; }
    const QStringList& ClosedSystems() const { return FClosedSystems; }

private:
    std::vector<TJumpShipClass> FShips;
    double FHighSecurity = 0.45;
    QStringList FClosedRegions, FClosedSystems;
    QString FMessage;
};
