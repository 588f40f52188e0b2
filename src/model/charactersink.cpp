/*
 * Forwards each tracker call to the universe's character locations, which emit Changed themselves.
 * SystemNames gathers the name of every system into a set.
 */
#include "model/charactersink.h"

#include "model/universe.h"

void TUniverseCharacterSink::ClearCharacters()
{
    Universe.CharacterLocations().Clear();
}

bool TUniverseCharacterSink::KnowsCharacter(const QString& Name) const
{
    return Universe.CharacterLocations().ByName(Name) != nullptr;
}

void TUniverseCharacterSink::PlaceCharacter(const QString& Name, const QString& Target, bool Hidden)
{
    Universe.CharacterLocations().Set(Name, Target, Hidden);
}

QSet<QString> TUniverseCharacterSink::SystemNames() const
{
    QSet<QString> names;
    names.reserve(Universe.Systems.Count());
    for (const auto& line : Universe.Systems)
        names.insert(line.Object->Name);
    return names;
}
