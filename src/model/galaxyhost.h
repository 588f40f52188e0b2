#pragma once
// How the model reaches the program around it, besides its signals: the
// main window implements TGalaxyHost, tests and headless tools a recording
// stand-in.
#include <QString>

class TGalaxyHost {
public:
    virtual ~TGalaxyHost() = default;
    // The status line of long work (the load steps).  RepaintNow asks for it
    // to be painted before the caller goes on.
    virtual void SetStatusText(const QString& Text, bool RepaintNow) = 0;
    virtual void Log(const QString& Text) = 0;
};
