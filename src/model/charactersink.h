#pragma once
// The model's side of character tracking: what the tracker finds becomes the
// universe's character locations, whose Changed follows each change.
#include "tracking/charactertracker.h"

class TUniverse;

class TUniverseCharacterSink : public TCharacterSink {
public:
    explicit TUniverseCharacterSink(TUniverse& Universe) : Universe(Universe) {}

    void ClearCharacters() override;
    bool KnowsCharacter(const QString& Name) const override;
    void PlaceCharacter(const QString& Name, const QString& Target, bool Hidden) override;
    QSet<QString> SystemNames() const override;

private:
    TUniverse& Universe;
};
