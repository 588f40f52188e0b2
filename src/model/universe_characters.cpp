// The character list: where the player's characters were last seen.
#include "model/universe.h"

// Case-insensitive match; the first entry in list order wins, null when none.
TCharacterLocation* TUniverse::CharacterLocationByName(const QString& Name) const
{
    for (const auto& line : CharacterLocations)
        if (line.Object->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return line.Object;
    return nullptr;
}

// The loop has no break, so with duplicate names the last matching entry is updated. An unknown
// Target leaves System null. Delete then Insert at the same index keeps the entry's position while
// its text becomes the stored name, "=" and Target.
void TUniverse::SetCharacterLocation(const QString& Name, const QString& Target, bool Hidden)
{
    TSystem* system = FindSystemByName(Target);
    int index = -1;
    for (int i = 0; i < CharacterLocations.Count(); ++i)
        if (CharacterLocations.Objects(i)->Name.compare(Name, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        auto* location = new TCharacterLocation;
        location->Name = Name;
        location->System = system;
        location->Hidden = Hidden;
        CharacterLocations.Add(Name + QLatin1Char('=') + Target, location);
    } else {
        TCharacterLocation* location = CharacterLocations.Objects(index);
        location->System = system;
        location->Hidden = Hidden;
        CharacterLocations.Delete(index);
        CharacterLocations.Insert(index, location->Name + QLatin1Char('=') + Target, location);
    }
    Q_EMIT CharactersChanged();
}

void TUniverse::ClearCharacterLocations()
{
    // An empty list returns before the signal, so CharactersChanged fires only when something was
    // removed.
    if (CharacterLocations.Count() == 0)
        return;
    FreeObjects(CharacterLocations);
    Q_EMIT CharactersChanged();
}
