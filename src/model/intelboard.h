#pragma once
// The intel the program keeps: the reports of the intel channels (newest
// last), what the user chose to read and how to show it (TIntelOptions, kept
// in corvane.cfg), the alerts they raise near followed characters, and the
// systems a route should avoid while their reports are fresh.  Lives on the
// main thread; the map and the Intel window follow its signals.
#include "library/colortypes.h"
#include "tracking/chatmonitor.h"
#include "tracking/intel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>
#include <functional>

class TIniFile;
class TSystem;
class TUniverse;

struct TIntelOptions {
    QStringList Channels; // as in the chat log file names
    QStringList Regions;  // covered regions; empty: all
    QStringList ClearWords = DefaultClearWords();
    int RingMinutes = 10; // a ring fades out over this time
    TColor RingColor = MakeColor(255, 48, 48);
    TColor ClearColor = MakeColor(48, 220, 80);
    int AlertJumps = 3;                 // 0: no alerts; 1 to 5 jumps
    QHash<QString, int> CharacterJumps; // by case-folded name, overriding AlertJumps
    bool AlertSound = true;
    bool AlertTray = true;
    bool AlertDecloak = true; // a decloak line in a game log
    bool AlertCombat = false; // a combat line in a game log
    int AvoidMinutes = 0;     // routes avoid systems reported this recently; 0: off

    int JumpsFor(const QString& Character) const
    {
        return CharacterJumps.value(Character.toCaseFolded(), AlertJumps);
    }
    bool operator==(const TIntelOptions&) const = default;
};

// [intel] of corvane.cfg; values out of range take their defaults.
TIntelOptions ReadIntelOptions(const TIniFile& Ini);
void WriteIntelOptions(TIniFile& Ini, const TIntelOptions& Options);

struct TIntelEntry {
    TIntelReport Report;
    QList<TSystem*> Systems; // the systems named, in the order named
    bool Alerted = false;    // raised an alert
    bool Repeat = false;     // the same systems were reported less than a minute before
};

struct TIntelAlert {
    QString Character;
    TSystem* System = nullptr; // the nearest system reported
    int Jumps = 0;
    QString Text; // what the report said, plain text
    QString Kind; // "intel", "decloak" or "combat"
};

// The fewest stargate jumps from From to any of To, counting no further than
// MaxJumps; -1 when none is that close.
int JumpsToNearest(const TSystem* From, const QList<TSystem*>& To, int MaxJumps,
                   TSystem** Nearest = nullptr);

class TIntelBoard : public QObject {
    Q_OBJECT
public:
    explicit TIntelBoard(TUniverse& Universe, QObject* Parent = nullptr);

    // The clock, replaceable for tests (UTC).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    const TIntelOptions& Options() const { return FOptions; }
    // New options: the reports are matched again; OptionsChanged follows.
    void SetOptions(const TIntelOptions& Options);
    // The universe was (re)loaded: names are matched against its systems.
    void UniverseLoaded();

    // Messages of the intel channels.  Each new message (the same message
    // read in two listeners' logs counts once) becomes a report; one that
    // names a system near a followed character raises an alert unless it
    // comes from the first scan, says clear, or repeats a report of the
    // same systems made less than a minute before.
    void AddMessages(const QList<TChannelMessage>& Messages, bool Initial);
    // A decloak or combat line of a followed character's game log (Kind
    // "decloak" or "combat"); alerts when the options want it, once a minute
    // per character and kind.
    void AddGameEvent(const QString& Character, const QString& Kind, const QString& Text);

    const std::deque<TIntelEntry>& Entries() const { return FEntries; }
    // Minutes since the report (fractional).
    double AgeMinutes(const TIntelEntry& Entry) const;
    // The systems reported (not clear) within the last Minutes; empty when
    // Minutes is 0.
    QSet<const TSystem*> ReportedWithin(int Minutes) const;
    // Systems routes should avoid now (Options().AvoidMinutes).
    QSet<const TSystem*> Avoided() const { return ReportedWithin(FOptions.AvoidMinutes); }
    // Whether a ring of the entry is still shown.
    bool RingShown(const TIntelEntry& Entry) const;

    // Drops every report (the universe is about to free its systems).
    void Clear();

Q_SIGNALS:
    // Reports were added at the end of Entries (and old ones may have gone).
    void ReportsChanged();
    void OptionsChanged();
    // Time passed: ages and rings changed (about every few seconds while a
    // ring is shown).
    void Aged();
    void AlertRaised(const TIntelAlert& Alert);
    // The systems routes avoid changed (a fresh report, or one grew old).
    void AvoidedChanged();

private:
    void Rematch();
    // The names of the universe's systems and the options' words, as a
    // matcher made from them now.
    const TIntelMatcher& CurrentMatcher();
    TIntelEntry Resolve(TIntelReport Report) const;
    void CheckAlert(TIntelEntry& Entry);
    void Tick();
    void Prune();

    TUniverse& Universe;
    TIntelOptions FOptions;
    TIntelMatcher Matcher;
    bool MatcherStale = true; // made before the universe or the options changed
    std::deque<TIntelEntry> FEntries;
    QSet<QString> Seen; // keys of messages taken, to drop the same message read twice
    QSet<const TSystem*> LastAvoided;
    QHash<QString, QDateTime> LastGameAlert; // by character and kind
    QTimer Clock;
};

Q_DECLARE_METATYPE(TIntelAlert)
