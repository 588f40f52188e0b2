#pragma once
// The main window's online services: the update check (at start-up and from
// the Help menu) with its question and messages, and the web pages it opens
// (corporation, faction, support).  The requests run in HTTP workers; their
// results come back here on the main thread.
#include "net/httpworker.h"
#include "net/weblinks.h"

#include <QObject>
#include <QString>

#include <functional>

class TCorporation;
class TFaction;

// Opens Address in the browser.  An empty Address (no site configured, or a
// setting that is not a web address) is said plainly, naming What ("support
// page").  True when the desktop took the address.
bool OpenWebPage(const QString& Address, const QString& What);

class TOnlineServices : public QObject {
    Q_OBJECT
public:
    // Web: the hosts (read when a request or page is made, so later changes
    // count).  Log: the application log.
    TOnlineServices(const TWebSettings& Web, std::function<void(const QString&)> Log,
                    QObject* Parent = nullptr);
    ~TOnlineServices() override;

    // The start-up check: a visit of the update server's home page, then,
    // once it has answered or a second has passed, the automatic check.
    // Nothing happens when no update server is configured.  Never waits.
    void StartUpCheck();
    // The update check; the manual one says so when no server is configured.
    void CheckForUpdate(bool Automatic);
    // The workers' result handler.
    void OnHTTPResult(int32_t RequestID, const QString& Result, const QString& Error,
                      const QString& URL, int32_t Status);

    void OpenCorporationPage(const TCorporation* Corporation);
    void OpenFactionPage(const TFaction* Faction);
    void OpenSupportPage();

    // Stops the requests still running (their results are dropped); the
    // program's end does not wait for a server.
    void ShutDown();

    TMyThreadList Requests;
    THTTPLimits Limits;
    bool UpdateQuestionOpen = false;

private:
    void StartAutomaticCheck();

    const TWebSettings& Web;
    std::function<void(const QString&)> Log;
    bool AutomaticCheckStarted = true;
};
