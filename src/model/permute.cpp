/*
 * Each Next copies Base and moves the entry at MoveFrom to MoveTo, advancing MoveTo before
 * MoveFrom. An n-stop route therefore yields n*n candidates; Init must come first.
 */
#include "model/permute.h"

void TPermuter::Init(const TRoute& Route)
{
    Base.Assign(Route);
    MoveFrom = 0;
    MoveTo = 0;
}

bool TPermuter::Next(TRoute& Out)
{
    const int n = Base.Count();
    if (MoveFrom > n - 1) {
        Out.Assign(Candidate);
        return false;
    }
    Candidate.Assign(Base);
    const TRoute::TEntry moved = Candidate.Entries.takeAt(MoveFrom);
    Candidate.Entries.insert(MoveTo, moved);
    if (MoveTo < n - 1) {
        ++MoveTo;
    } else {
        ++MoveFrom;
        MoveTo = 0;
    }
    Out.Assign(Candidate);
    return true;
}
