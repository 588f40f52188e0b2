#pragma once
// The names messages about custom.db give the systems, stations and regions
// of a universe.
#include "db/userstore.h"

class TUniverse;

// Names by the universe as it is when a message is written; an id it does
// not know gets no name (the store then gives the id). Universe must outlive
// the namer.
TUserStore::TNamer UniverseNamer(const TUniverse& Universe);
