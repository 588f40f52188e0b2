#pragma once
// Seeds for the tests' random generators.  A test passes its own default;
// CORVANE_TEST_SEED replaces every default, so a run that failed on one seed
// can be repeated or other inputs tried.  The seed in use is printed.
#include <QString>
#include <QtGlobal>

#include <cstdint>

inline quint32 TestSeed(quint32 Default)
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("CORVANE_TEST_SEED").toUInt(&ok);
    const quint32 seed = ok ? given : Default;
    qInfo("random seed %u (CORVANE_TEST_SEED=%u repeats it)", seed, seed);
    return seed;
}
