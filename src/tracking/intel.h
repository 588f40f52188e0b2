#pragma once
// Intel channels: each message becomes a report naming the solar systems it
// mentions, and whether it says they are clear.  A system is named by its
// full name (letter case ignored, several words for a name such as "New
// Caldari"), by its id in a chat link, or by the start (three characters
// or more, with a digit or in capitals) of the part before its dash when it
// starts no other system of the covered regions ("1DQ" for "1DQ1-A").
// Only systems of the covered regions count: a word that looks like the
// name of a system elsewhere gives no report of that system.
#include "tracking/chatlog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A case-insensitive lookup of exact system names.
class TSystemNamer {
public:
    TSystemNamer() = default;
    explicit TSystemNamer(const QStringList& Names);
    template <class TUniverseType>
    explicit TSystemNamer(const TUniverseType& Universe)
    {
        for (const auto& line : Universe.Systems)
            Add(line.Object->Name);
    }
    void Add(const QString& Name) { ByFolded.insert(Name.toCaseFolded(), Name); }
    // The exact name Name stands for, empty for none.
    QString operator()(const QString& Name) const { return ByFolded.value(Name.toCaseFolded()); }

private:
    QHash<QString, QString> ByFolded;
};

struct TIntelSystem {
    int Id = 0;
    QString Name;
    QString Region;
};

struct TIntelReport {
    QDateTime Time; // UTC
    QString Channel;
    QString Reporter;
    QList<int> SystemIds; // in the order named, each once
    QStringList Systems;  // their names
    QString Text;         // plain text without the system names
    QString Message;      // the whole message as plain text
    bool Clear = false;
};

class TIntelMatcher {
public:
    // Systems: every system known; CoveredRegions: the regions whose
    // systems count (names, letter case ignored; empty: all); ClearWords: the
    // words that say a system is clear (letter case ignored).
    TIntelMatcher(const QList<TIntelSystem>& Systems, const QStringList& CoveredRegions,
                  const QStringList& ClearWords);
    TIntelMatcher() = default;

    // The report a message of Channel makes.  Time, channel and reporter
    // are copied; SystemIds is empty when no covered system is named.
    TIntelReport Report(const QString& Channel, const TChatMessage& Message) const;
    int CoveredCount() const { return int(Names.size()); }

private:
    QHash<QString, int> Names;    // case-folded full name -> id
    QHash<QString, int> Prefixes; // case-folded part before the dash -> id; -1 when not unique
    QHash<int, QString> NameOf;
    QSet<QString> Clear;
    int LongestName = 1; // in words
};

// The default words that say a system is clear.
QStringList DefaultClearWords();

// Splits a list the user typed ("Delve, Querious;Fountain") into trimmed
// entries, each once (letter case ignored).
QStringList SplitList(const QString& Text);
