#pragma once
// A host that keeps what the model reports: the host calls, and once
// attached, what the galaxy's signals say a window would show.  And an
// application object reporting to one.
#include "app/corvaneapp.h"
#include "map/galaxy.h"
#include "map/mapinput.h"

#include <QList>
#include <QPair>
#include <QStringList>

class TRecordingHost : public TGalaxyHost {
public:
    void SetStatusText(const QString& Text, bool) override { StatusTexts << Text; }
    void Log(const QString& Text) override { LogLines << Text; }
    // Records Galaxy's signals from now on.
    void Attach(TGalaxy& Galaxy)
    {
        QObject::connect(&Galaxy, &TGalaxy::LoadStarted, [this] { StartingCursor = true; });
        QObject::connect(&Galaxy, &TGalaxy::LoadCompleted, [this] {
            ++LoadFinishedCalls;
            StartingCursor = false;
        });
        QObject::connect(&Galaxy, &TGalaxy::Redrawn, [this] { ++Redraws; });
        QObject::connect(&Galaxy, &TGalaxy::ErrorReported, [this](const QString& Text) {
            LogLines << Text;
            Errors << Text;
        });
        QObject::connect(&Galaxy, &TGalaxy::SystemSelected,
                         [this](TSystem* System) { Selected << System; });
        QObject::connect(&Galaxy, &TGalaxy::RegionClicked, [this](TRegion* Region) {
            Shown3D << qMakePair(Region, static_cast<TSystem*>(nullptr));
        });
        QObject::connect(&Galaxy, &TGalaxy::MouseOverSystem, [this](TSystem* System) {
            Panel0 = System ? System->Name : QString();
            ToolTip = System ? MapToolTip(System) : QString();
            ToolTipEnabled = System != nullptr;
        });
        QObject::connect(&Galaxy, &TGalaxy::CursorRequested,
                         [this](TMapCursor Cursor) { MapCursor = Cursor; });
        QObject::connect(&Galaxy, &TGalaxy::FocusRequested, [this] { ++MapFocused; });
    }

    QStringList LogLines;    // oldest first
    QStringList StatusTexts; // every status text, oldest first
    bool StartingCursor = false;
    int LoadFinishedCalls = 0;
    int Redraws = 0;
    QString Panel0; // the name of the system under the mouse, as the status bar shows it
    QList<TSystem*> Selected;
    QList<QPair<TRegion*, TSystem*>> Shown3D;
    QString ToolTip;
    bool ToolTipEnabled = false;
    TMapCursor MapCursor = TMapCursor::Default;
    int MapFocused = 0;
    QStringList Errors; // texts the user would see in a message box
};

// Declared before the application so that the host outlives the galaxy.
struct TRecorderHolder {
    TRecordingHost Recorder;
};

// An application object whose galaxy reports to a recording host, attached
// before the load starts.
class TRecordedApp : private TRecorderHolder, public TCorvaneApp {
public:
    TRecordedApp() : TCorvaneApp(&Recorder)
    {
        QObject::connect(this, &TCorvaneApp::GalaxyCreated,
                         [this](TGalaxy* Galaxy) { Recorder.Attach(*Galaxy); });
    }
    TRecordingHost& Host() { return Recorder; }
};
