#pragma once
// Loads the universe imported from the real export by the test
// import_real_universe (a fixture every tst_real_* test requires).
#include "recordinghost.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct TRealUniverse {
    QTemporaryDir Dir;
    TRecordedApp App;
    bool Ok = false;

    TRealUniverse()
    {
        TAppOptions options;
        options.MapPath = QStringLiteral(CORVANE_REAL_MAP_DB);
        options.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        options.ColorsPath = Dir.filePath(QStringLiteral("colors.cfg"));
        if (!QFile::exists(options.MapPath)) {
            qWarning("no real universe at %s", qPrintable(options.MapPath));
            return;
        }
        Ok = App.Open(options);
        if (!Ok)
            qWarning("%s", qPrintable(App.Error()));
    }
};

// A program folder for corvane-cli in Home: the real map.db, linked.
inline bool LinkRealMapDb(const QTemporaryDir& Home)
{
    return QFile::link(QStringLiteral(CORVANE_REAL_MAP_DB),
                       Home.filePath(QStringLiteral("map.db")));
}
