// The wormhole shortcut actions, their settings and the fetch of the list.
#include "forms/route/wormholeshortcuts.h"

#include "db/userstore.h"
#include "library/inifile.h"
#include "model/universe.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Section names in corvane.cfg: the on/off setting lives under [buttons] and the ship size under
// [route]. The fetch settings are read and written whole by ReadWormholeSettings and
// WriteWormholeSettings.
const QString Buttons = QStringLiteral("buttons");
const QString RouteSection = QStringLiteral("route");

// A timer interval can wait at most this long; a later expiry is looked at
// again then.
constexpr qint64 LongestWaitMs = 24LL * 3600 * 1000;

} // namespace

// The actions and both timers are QObject children of this object, so Qt deletes them with it. The
// ship size starts as Large and fetching starts off until Load runs.
TWormholeShortcuts::TWormholeShortcuts(TUserStore& UserStore, QWidget* Parent)
    : QObject(Parent), Store(UserStore), ParentWidget(Parent),
      Requests(std::make_unique<TMyThreadList>())
{
    acUseWormholes = new QAction(QStringLiteral("Use Wormhole Shortcuts"), this);
    acUseWormholes->setObjectName(QStringLiteral("acUseWormholes"));
    acUseWormholes->setCheckable(true);
    acUseWormholes->setIconVisibleInMenu(false); // the check mark shows the state
    acUseWormholes->setStatusTip(
        QStringLiteral("let routes take Thera and Turnur connections that fit your ship"));
    // Turning the setting on or off changes which connections a route may take, and it is also a
    // setting to write. So both signals go out.
    connect(acUseWormholes, &QAction::triggered, this, [this] {
        Q_EMIT Changed();
        Q_EMIT SettingsChanged();
    });

    SizeGroup = new QActionGroup(this);
    SizeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Action i stands for TShipSize(i). Load and SetShipSize find an action by
    // SizeGroup->actions().at(int(Size)), so the actions must stay in enum order. The exclusive
    // group unchecks the old size when a new one is checked.
    for (int i = 0; i < ShipSizeCount; ++i) {
        auto* a = new QAction(ShipSizeName(TShipSize(i)), SizeGroup);
        a->setObjectName(QStringLiteral("acShipSize%1").arg(i));
        a->setCheckable(true);
        a->setIconVisibleInMenu(false);
        a->setChecked(TShipSize(i) == FShipSize);
        connect(a, &QAction::triggered, this, [this, i] { SetShipSize(TShipSize(i)); });
    }

    acFetchNow = new QAction(QStringLiteral("Fetch Now"), this);
    acFetchNow->setObjectName(QStringLiteral("acWormholeFetchNow"));
    acFetchNow->setStatusTip(QStringLiteral("ask the wormhole service for its connections"));
    connect(acFetchNow, &QAction::triggered, this, &TWormholeShortcuts::FetchNow);

    acFetchEvery = new QAction(QStringLiteral("Fetch Every N Minutes"), this);
    acFetchEvery->setObjectName(QStringLiteral("acWormholeFetchEvery"));
    acFetchEvery->setCheckable(true);
    acFetchEvery->setIconVisibleInMenu(false);
    // Qt has already flipped the check mark by the time this runs. Unchecking stops the fetching.
    // Checking asks for the minutes, offering 10. A cancelled dialog, or no AskMinutes, gives 0,
    // and SetFetchMinutes(0) then clears the check mark again.
    connect(acFetchEvery, &QAction::triggered, this, [this](bool Checked) {
        if (!Checked) {
            SetFetchMinutes(0);
            return;
        }
        const std::optional<int> minutes = AskMinutes ? AskMinutes(10) : std::optional<int>();
        SetFetchMinutes(minutes.value_or(0));
    });
    // The default prompt allows 1 to 1440 minutes (a day) in steps of 1. It gives nullopt when the
    // user cancels.
    AskMinutes = [this](int Current) -> std::optional<int> {
        bool ok = false;
        const int minutes = QInputDialog::getInt(
            ParentWidget, QStringLiteral("Wormhole Shortcuts"),
            QStringLiteral("fetch the connections every (minutes):"), Current, 1, 24 * 60, 1, &ok);
        return ok ? std::optional<int>(minutes) : std::nullopt;
    };

    acConnections = new QAction(QStringLiteral("Connections..."), this);
    acConnections->setObjectName(QStringLiteral("acWormholeConnections"));
    acConnections->setStatusTip(QStringLiteral("list, add, edit and delete wormhole connections"));
    connect(acConnections, &QAction::triggered, this, [this] {
        if (OnEditConnections)
            OnEditConnections();
    });

    // FetchTimer repeats and fetches once per interval. ExpiryTimer fires once, at the next
    // expiry, and only says Changed. The next Usable call drops the expired connection and arms
    // the timer again.
    FetchTimer = new QTimer(this);
    connect(FetchTimer, &QTimer::timeout, this, &TWormholeShortcuts::FetchNow);
    ExpiryTimer = new QTimer(this);
    ExpiryTimer->setSingleShot(true);
    connect(ExpiryTimer, &QTimer::timeout, this, &TWormholeShortcuts::Changed);
}

TWormholeShortcuts::~TWormholeShortcuts() = default;

// The on/off action is not placed here; the caller takes it from UseAction.
void TWormholeShortcuts::AddToMenu(QMenu* Menu)
{
    QMenu* sizes = Menu->addMenu(QStringLiteral("Ship Size"));
    sizes->addActions(SizeGroup->actions());
    Menu->addSeparator();
    Menu->addActions({acFetchNow, acFetchEvery, acConnections});
}

// Only "1" (after trimming) turns the setting on. An unknown ship size name falls back to Large.
// FSettings is assigned before SetFetchMinutes, so "changed" is false there: the timer starts, but
// there is no immediate fetch and no SettingsChanged.
void TWormholeShortcuts::Load(const TIniFile& Ini)
{
    acUseWormholes->setChecked(
        Ini.ReadString(Buttons, QStringLiteral("UseWormholes"), QStringLiteral("0")).trimmed() ==
        QLatin1String("1"));
    const std::optional<TShipSize> size = ShipSizeFromName(
        Ini.ReadString(RouteSection, QStringLiteral("ShipSize"), ShipSizeName(FShipSize)));
    FShipSize = size.value_or(TShipSize::Large);
    SizeGroup->actions().at(int(FShipSize))->setChecked(true);
    FSettings = ReadWormholeSettings(Ini);
    SetFetchMinutes(FSettings.FetchMinutes);
}

void TWormholeShortcuts::Save(TIniFile& Ini) const
{
    Ini.WriteString(Buttons, QStringLiteral("UseWormholes"),
                    acUseWormholes->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Ini.WriteString(RouteSection, QStringLiteral("ShipSize"), ShipSizeName(FShipSize));
    WriteWormholeSettings(Ini, FSettings);
}

// The menu check is set even when the size is unchanged, so a call from code keeps the menu in
// step. Changed goes out only while the setting is on, because Usable returns nothing otherwise.
void TWormholeShortcuts::SetShipSize(TShipSize Size)
{
    SizeGroup->actions().at(int(Size))->setChecked(true);
    if (Size == FShipSize)
        return;
    FShipSize = Size;
    Q_EMIT SettingsChanged();
    if (acUseWormholes->isChecked())
        Q_EMIT Changed();
}

// Negative minutes are kept as 0, which stops fetching. The interval is Minutes * 60000 ms: 10
// gives 600,000 ms, and 1440 gives 86,400,000 ms. Calling start again restarts the countdown. A
// changed value fetches at once only when the universe has finished loading.
void TWormholeShortcuts::SetFetchMinutes(int Minutes)
{
    const bool changed = FSettings.FetchMinutes != Minutes;
    FSettings.FetchMinutes = std::max(Minutes, 0);
    acFetchEvery->setChecked(FSettings.FetchMinutes > 0);
    acFetchEvery->setText(FSettings.FetchMinutes > 0
                              ? QStringLiteral("Fetch Every %1 Minutes").arg(FSettings.FetchMinutes)
                              : QStringLiteral("Fetch Every N Minutes"));
    if (FSettings.FetchMinutes > 0) {
        FetchTimer->start(FSettings.FetchMinutes * 60 * 1000);
        // At start-up the first fetch waits for the universe (LoadFinished).
        if (changed && Universe && Universe->Loader().LoadComplete)
            FetchNow();
    } else {
        FetchTimer->stop();
    }
    if (changed)
        Q_EMIT SettingsChanged();
}

// Without an OnError handler, failures are dropped silently.
void TWormholeShortcuts::Report(const QString& Text)
{
    if (OnError)
        OnError(Text);
}

// Without a universe there is nothing to resolve the stored system IDs against. A store error is
// reported, and the window gets an empty list.
std::vector<TWormholeLink> TWormholeShortcuts::Stored()
{
    if (!Universe)
        return {};
    try {
        return ResolveWormholes(Store.Wormholes(), *Universe);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    return {};
}

// With the setting off there is nothing to expire, so the pending expiry is cancelled. The expired
// rows are deleted only when the store was read. UsableWormholes also filters by time and ship
// size, so an expired row never gets through.
std::vector<TWormholeLink> TWormholeShortcuts::Usable()
{
    if (!acUseWormholes->isChecked()) {
        ExpiryTimer->stop();
        return {};
    }
    const QDateTime now = Now();
    try {
        if (!Store.ReadFailed())
            Store.RemoveExpiredWormholes(now.toSecsSinceEpoch());
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what())); // the expired ones are left out below anyway
    }
    std::vector<TWormholeLink> usable = UsableWormholes(Stored(), now, FShipSize);
    ScheduleExpiry(usable);
    return usable;
}

// The wait runs to the earliest expiry plus one second, so the timer fires just after the link has
// expired rather than on its edge. For example, an expiry 90 s away waits 91,000 ms. An expiry in
// the past clamps to 0 and fires at once. One three days away waits 24 h and is looked at again
// then. The cap keeps the value within int.
void TWormholeShortcuts::ScheduleExpiry(const std::vector<TWormholeLink>& Links)
{
    ExpiryTimer->stop();
    if (Links.empty())
        return;
    const QDateTime first =
        std::min_element(Links.begin(), Links.end(), [](const auto& a, const auto& b) {
            return a.ExpiresAt < b.ExpiresAt;
        })->ExpiresAt;
    const qint64 wait = std::clamp<qint64>(Now().msecsTo(first) + 1000, 0, LongestWaitMs);
    ExpiryTimer->start(int(wait));
}

// FetchWormholeList returns false without starting when the server address is refused. On success
// only the status line changes now; the answer arrives later in Result.
void TWormholeShortcuts::FetchNow()
{
    const QString server = FSettings.Server;
    const bool started =
        FetchWormholeList(*Requests, server,
                          [this](int32_t, const QString& Text, const QString& Error, const QString&,
                                 int32_t Status) { Result(Status, Text, Error); });
    if (!started)
        Report(QStringLiteral("the wormhole server is not an http or https address: %1 "
                              "(WormholeServer in section [online] of corvane.cfg)")
                   .arg(server));
    else
        Q_EMIT Status(QStringLiteral("fetching wormhole connections.."));
}

// Only an HTTPOk answer that decoded cleanly reaches TakeAnswer. It is turned back into UTF-8
// bytes there.
void TWormholeShortcuts::Result(int32_t Status, const QString& Text, const QString& Error)
{
    if (Status == HTTPRefused)
        return; // a fetch is still running
    if (Status != HTTPOk) {
        Q_EMIT this->Status(QStringLiteral("wormhole connections not fetched: %1").arg(Error));
        return;
    }
    // The worker hands over text: bytes that were not UTF-8 became
    // replacement characters, which the service never sends.
    if (Text.contains(QChar::ReplacementCharacter)) {
        Q_EMIT this->Status(
            QStringLiteral("wormhole connections not fetched: the answer is not valid UTF-8 text"));
        return;
    }
    TakeAnswer(Text.toUtf8());
}

// Systems are looked up by ID in the loaded universe, and expiry times are taken against Now(). A
// non-empty Refused rejects the whole answer and leaves the store untouched. Otherwise every
// parsed link becomes one stored row.
void TWormholeShortcuts::TakeAnswer(const QByteArray& Answer)
{
    // Read against a universe still loading, every entry would name an
    // unknown system and the stored list would be emptied.
    if (!Universe || !Universe->Loader().LoadComplete)
        return;
    const TWormholeAnswer parsed = ParseWormholeAnswer(
        Answer, [this](int32_t ID) { return Universe->FoundSystem(ID); }, Now());
    if (!parsed.Refused.isEmpty()) {
        Q_EMIT Status(QStringLiteral("wormhole connections not fetched: %1").arg(parsed.Refused));
        return;
    }
    std::vector<TUserWormhole> rows;
    for (const TWormholeLink& link : parsed.Links)
        rows.push_back(StoredWormhole(link));
    try {
        // If storing fails, the error is reported and Changed is not emitted, since the stored
        // connections are unchanged.
        Store.ReplaceFetchedWormholes(rows);
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
        return;
    }
    if (OnLog)
        for (const QString& line : parsed.Skipped)
            OnLog(QStringLiteral("wormhole list: skipped %1").arg(line));
    // For example, 12 rows with 2 skipped lines read "12 wormhole connections fetched, 2 skipped
    // (<first skipped line>)". Changed goes out even when no rows came back, because the fetched
    // set was still replaced.
    QString text = QStringLiteral("%1 wormhole connections fetched").arg(rows.size());
    if (!parsed.Skipped.isEmpty())
        text += QStringLiteral(", %1 skipped (%2)")
                    .arg(parsed.Skipped.size())
                    .arg(parsed.Skipped.first());
    Q_EMIT Status(text);
    Q_EMIT Changed();
}

// The connections window stores its own edits. This only tells the routes that they differ.
void TWormholeShortcuts::NoteEdited()
{
    Q_EMIT Changed();
}
