#pragma once
// Where the player's characters were last seen: one "name=system" line per
// character, in the order the characters were first seen.  Names compare
// without regard to letter case.  Lives on the main thread.
#include "model/stringlist.h"

#include <QObject>
#include <QString>

class TSystem;
class TUniverse;

class TCharacterLocation {
public:
    QString Name;
    TSystem* System = nullptr;
    bool Hidden = false;
};

class TCharacterLocations : public QObject {
    Q_OBJECT
public:
    // Systems are looked up by name in Universe, which frees the entries
    // (Forget) before it frees its systems.
    explicit TCharacterLocations(const TUniverse& Universe, QObject* Parent = nullptr);

    int Count() const { return Entries.Count(); }
    const QString& Strings(int i) const { return Entries.Strings(i); }
    TCharacterLocation* Objects(int i) const { return Entries.Objects(i); }
    auto begin() const { return Entries.begin(); }
    auto end() const { return Entries.end(); }

    // Creates or updates a character's entry; its system is the one named
    // Target, or none.  Changed follows when the entry is new or changed.
    void Set(const QString& Name, const QString& Target, bool Hidden);
    // Shows or hides a character on the map; Changed follows when it changed.
    void SetHidden(TCharacterLocation* Character, bool Hidden);
    TCharacterLocation* ByName(const QString& Name) const;
    // Removes every entry; Changed follows when there were any.
    void Clear();
    // Removes every entry without a signal: the universe is about to free
    // the systems they point to.
    void Forget() { Entries.Clear(); }

Q_SIGNALS:
    // A character's location or visibility changed.
    void Changed();

private:
    const TUniverse& Universe;
    TRecordList<TCharacterLocation> Entries;
};
