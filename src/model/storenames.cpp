/*
 * Returns a closure that keeps a pointer to the universe and, for each subject kind, looks the id
 * up when called, giving the record's name or an empty string when it is not found.
 */
#include "model/storenames.h"

#include "model/universe.h"

TUserStore::TNamer UniverseNamer(const TUniverse& Universe)
{
    const TUniverse* universe = &Universe;
    return [universe](TUserStore::TSubject Kind, int32_t ID) -> QString {
        switch (Kind) {
        case TUserStore::TSubject::System:
            // Ids below FirstSystemID are not looked up and get the empty name.
            if (const TSystem* s = ID >= FirstSystemID ? universe->SystemByID(ID) : nullptr)
                return s->Name;
            break;
        case TUserStore::TSubject::Station:
            if (const TStation* s = universe->StationByID(ID))
                return s->Name;
            break;
        case TUserStore::TSubject::Region:
            if (const TRegion* r = universe->RegionByID(ID))
                return r->Name;
            break;
        case TUserStore::TSubject::Agent:
            if (const TAgent* a = universe->AgentByID(ID))
                return a->Name;
            break;
        }
        return {};
    };
}
