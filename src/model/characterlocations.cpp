/*
 * Keeps one entry per character, found by a case-insensitive scan of the list. Each entry holds
 * the system its last target names, or none, and whether it is hidden. Set and SetHidden change an
 * entry and emit Changed only when something actually differs.
 */
#include "model/characterlocations.h"

#include "model/universe.h"

TCharacterLocations::TCharacterLocations(const TUniverse& Source, QObject* Parent)
    : QObject(Parent), Universe(Source)
{}

TCharacterLocation* TCharacterLocations::ByName(const QString& Name) const
{
    for (const auto& line : Entries)
        if (line.Object->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return line.Object;
    return nullptr;
}

void TCharacterLocations::Set(const QString& Name, const QString& Target, bool Hidden)
{
    // A target that no system carries gives a null System, and that is still recorded.
    TSystem* system = Universe.FindSystemByName(Target);
    TCharacterLocation* location = ByName(Name);
    if (!location) {
        auto added = std::make_unique<TCharacterLocation>();
        added->Name = Name;
        location = added.get();
        // The list owns the new entry, and its line keeps the name as first given.
        Entries.Add(Name + QLatin1Char('=') + Target, std::move(added));
    } else {
        const int index = Entries.IndexOfObject(location);
        // The stored name's case is used, so "Bob" after "bob" leaves the line unchanged.
        const QString line = location->Name + QLatin1Char('=') + Target;
        // Most log lines (docking, warps) leave the character where it was:
        // nothing to tell, nothing to draw again.
        if (Entries.Strings(index) == line && location->System == system &&
            location->Hidden == Hidden)
            return;
        Entries.SetString(index, line);
    }
    location->System = system;
    location->Hidden = Hidden;
    Q_EMIT Changed();
}

void TCharacterLocations::SetHidden(TCharacterLocation* Character, bool Hidden)
{
    if (!Character || Character->Hidden == Hidden)
        return;
    Character->Hidden = Hidden;
    Q_EMIT Changed();
}

void TCharacterLocations::Clear()
{
    if (Entries.IsEmpty())
        return;
    Entries.Clear();
    Q_EMIT Changed();
}
