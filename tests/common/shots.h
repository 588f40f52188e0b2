#pragma once
// Window pictures for looking at the windows: saved only when the
// environment variable CORVANE_SHOTS names a folder, so that test runs
// leave nothing behind.
#include <QDir>
#include <QString>

inline QString ShotsFolder()
{
    const QString dir = qEnvironmentVariable("CORVANE_SHOTS");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}
