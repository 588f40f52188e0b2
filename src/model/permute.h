#pragma once
// Enumerates every relocation of one stop within a route: (0->0), (0->1),
// ... (n-1 -> n-1), the first being the unchanged order.
#include "model/route.h"

class TPermuter {
public:
    int32_t MoveFrom = 0;
    int32_t MoveTo = 0;
    TRoute Candidate;
    TRoute Base;

    void Init(const TRoute& Route);
    // Fills Out with the next candidate; false when all have been produced.
    bool Next(TRoute& Out);
};
