#include "model/charactersink.h"

#include "model/universe.h"

void TUniverseCharacterSink::ClearCharacters()
{
    Universe.ClearCharacterLocations();
}

bool TUniverseCharacterSink::KnowsCharacter(const QString& Name) const
{
    return Universe.CharacterLocationByName(Name) != nullptr;
}

void TUniverseCharacterSink::PlaceCharacter(const QString& Name, const QString& Target, bool Hidden)
{
    Universe.SetCharacterLocation(Name, Target, Hidden);
}

QSet<QString> TUniverseCharacterSink::SystemNames() const
{
    QSet<QString> names;
    names.reserve(Universe.Systems.Count());
    for (const auto& line : Universe.Systems)
        names.insert(line.Object->Name);
    return names;
}
