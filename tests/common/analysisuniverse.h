/*
 * Builds the analysis fixture folder in the temporary directory, then opens it with explicit map,
 * custom and colors paths. Ok is false if either step fails, and an open failure is logged as a
 * warning.
 */
#pragma once
// The analysis fixture universe (tests/fixtures/analysis_map.sql) loaded in
// a program folder of its own.
#include "fixtureuniverse.h"
#include "map/galaxy.h"
#include "recordinghost.h"

struct TAnalysisUniverse {
    QTemporaryDir Dir;
    TRecordedApp App;
    bool Ok = false;

    TAnalysisUniverse()
    {
        if (!MakeUniverseFolder(Dir.path(), QStringLiteral("analysis_map.sql"), QString()))
            return;
        TAppOptions options;
        options.MapPath = Dir.filePath(QStringLiteral("map.db"));
        options.CustomPath = Dir.filePath(QStringLiteral("custom.db"));
        options.ColorsPath = Dir.filePath(QStringLiteral("colors.cfg"));
        Ok = App.Open(options);
        if (!Ok)
            qWarning("%s", qPrintable(App.Error()));
    }
    TGalaxy& Galaxy() { return App.Galaxy(); }
    // Looks a system up by name in the loaded universe; the result of FindSystemByName is passed
    // through unchanged.
    TSystem* operator[](const char* Name) { return Galaxy().Universe().FindSystemByName(Name); }
};
