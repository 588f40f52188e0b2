// The main window's actions, menus, tool bar, security legend and status bar,
// and what each action does to the map.
#include "forms/main/mainform.h"

#include "forms/route/routeplanner.h"
#include "forms/route/wormholeshortcuts.h"
#include "forms/search/systemsearch.h"
#include "forms/tracking/clientfolders.h"
#include "tracking/charactertracker.h"

#include "forms/common/icons.h"
#include "forms/common/messagedialog.h"
#include "forms/map/mapform.h"
#include "forms/map/mapviewactions.h"
#include "forms/map/regionswindow.h"
#include "forms/settings/colorswindow.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// A widget that leaves its painting to a handler.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    // Called on every paint with a painter already open on the widget; while it is left empty the
    // box draws nothing over its background.
    std::function<void(QPainter&)> OnPaint;

protected:
    // The painter exists only for the length of this call, so a handler must use it at once and
    // must not keep it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (OnPaint)
            OnPaint(p);
    }
};

} // namespace

// Builds an action owned by the main window. Its object name is what ActionIcon uses to find the
// icon, and the category is stored as a dynamic property. Execute is a member handler that takes
// no arguments, so connect drops the bool carried by triggered. Passing a group makes the action
// checkable even when Checkable is false.
QAction* TMainForm::NewAction(const char* Name, const QString& Caption, const QString& Category,
                              const QString& Hint, void (TMainForm::*Execute)(), bool Checkable,
                              bool Checked, QActionGroup* Group)
{
    auto* a = new QAction(Caption, this);
    a->setObjectName(QString::fromLatin1(Name));
    a->setProperty("category", Category);
    // Example: acWindowFloat is made with Checkable true, but any action given a group becomes
    // checkable so that the exclusive group can move the check mark between its members.
    a->setCheckable(Checkable || Group);
    // This runs before the handler is connected. QAction ignores it unless the action is
    // checkable, so a plain action made with Checked true stays unchecked.
    a->setChecked(Checked);
    if (!Hint.isEmpty()) {
        a->setToolTip(Hint);
        a->setStatusTip(Hint);
    }
    // The icon is found by the object name set above, so renaming an action changes which icon it
    // gets.
    a->setIcon(ActionIcon(a->objectName()));
    // A menu shows an icon in place of the check mark: a switch shows its mark.
    a->setIconVisibleInMenu(!a->isCheckable());
    if (Group)
        Group->addAction(a);
    // triggered, not toggled: loading the settings changes checked states
    // without running a handler.
    connect(a, &QAction::triggered, this, Execute);
    return a;
}

// Creates every action the menus and tool bar use, so it must run before CreateMenus and
// CreateToolBar. Each group made by the helper lambda is exclusive, so exactly one member can be
// checked at a time.
void TMainForm::CreateActions()
{
    const QString map = QStringLiteral("map");
    const QString window = QStringLiteral("window");
    const QString route = QStringLiteral("route");
    auto group = [this](const char* Name) {
        auto* g = new QActionGroup(this);
        g->setObjectName(QString::fromLatin1(Name));
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        return g;
    };
    // Holds the two window-style actions, Floating and MDI, so choosing one clears the other.
    QActionGroup* style = group("window34");

    OptionActions = new TMapOptionActions(this);
    ViewActions = new TMapViewActions(this, map);
    // The zoom actions belong to ViewActions; the form only keeps pointers to them so it can put
    // them in the Zoom menu and on the tool bar.
    acZoom100 = ViewActions->ResetAction();
    acZoomIN = ViewActions->ZoomInAction();
    acZoomOUT = ViewActions->ZoomOutAction();
    acUseBridges =
        NewAction("acUseBridges", "Use Jump Bridges", route, "let routes take your jump bridges",
                  &TMainForm::acUseBridgesExecute, true, false);
    acJumpBridges =
        NewAction("acJumpBridges", "Jump Bridges...", route,
                  "list, paste and delete your jump bridges", &TMainForm::acJumpBridgesExecute);
    // Made here, before the menus, because CreateMenus takes its use action and lets it fill the
    // Wormhole Shortcuts submenu.
    WormholeShortcuts = new TWormholeShortcuts(App->UserStore(), this);
    acShowRegions = NewAction("acShowRegions", "Show / Hide Regions", "tools", QString(),
                              &TMainForm::acShowRegionsExecute, true);
    acShowRegions->setShortcut(Qt::Key_F6);
    acSystemColors = NewAction("acSystemColors", "Map Colors", "settings", "change the map colors",
                               &TMainForm::acSystemColorsExecute);
    QActionGroup* themes = group("themes");
    // Theme actions skip NewAction, so they get no icon and no category. Each captures its own
    // TTheme value and passes it to SetTheme when triggered.
    auto theme = [this, themes](const char* Name, const char* Caption, TTheme Theme) {
        auto* a = new QAction(QString::fromLatin1(Caption), this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setCheckable(true);
        a->setIconVisibleInMenu(false); // the check mark shows the choice
        themes->addAction(a);
        connect(a, &QAction::triggered, this, [this, Theme] { SetTheme(Theme); });
        return a;
    };
    acThemeSystem = theme("acThemeSystem", "System", TTheme::System);
    acThemeLight = theme("acThemeLight", "Light", TTheme::Light);
    acThemeDark = theme("acThemeDark", "Dark", TTheme::Dark);
    acThemeSystem->setStatusTip(QStringLiteral("the desktop's own style and colours"));
    acThemeDark->setStatusTip(QStringLiteral("dark windows around the map"));
    // System is checked at start-up so the exclusive theme group always shows a choice; a later
    // setChecked on another theme moves the mark without calling SetTheme.
    acThemeSystem->setChecked(true);
    acSearchSystem = NewAction("acSearchSystem", "System", "search", QString(),
                               &TMainForm::acSearchSystemExecute);
    acSearchSystem->setShortcut(Qt::Key_F1);
    acSearchSystem->setEnabled(false); // until the background loading has finished
    acEVEpath = NewAction("acEVEpath", "Configure EVE Client", QString(), QString(),
                          &TMainForm::acEVEpathExecute);
    acWindowSystem =
        NewAction("acWindowSystem", "System Inspector", window, "show/hide the system inspector",
                  &TMainForm::acWindowSystemExecute, true);
    acWindowRoute = NewAction("acWindowRoute", "Route", window, "show/hide the route planner",
                              &TMainForm::acWindowRouteExecute, true);
    acWindowMap2D = NewAction("acWindowMap2D", "2D Map", window, "show/hide map window",
                              &TMainForm::acWindowMap2DExecute, true, true);
    acWindowMap2D->setShortcut(Qt::Key_F10);
    CreateRegion3DAction();
    acWindowDefaultLayout =
        NewAction("acWindowDefaultLayout", "Default Layout", window,
                  "position windows in default layout", &TMainForm::acWindowDefaultLayoutExecute);
    // Unchecked at start while acWindowMDI, made next, is checked, so the MDI style is the default
    // choice in the style group.
    acWindowFloat = NewAction("acWindowFloat", "Floating Windows", window, QString(),
                              &TMainForm::acWindowFloatExecute, true, false, style);
    acWindowMDI = NewAction("acWindowMDI", "MDI style", window, QString(),
                            &TMainForm::acWindowMDIExecute, true, true, style);
    // Made without NewAction, so it has no icon, category or hint. Its trigger goes through the
    // window's normal close, so any close handling still runs.
    acExit = new QAction(QStringLiteral("Exit"), this);
    acExit->setObjectName(QStringLiteral("acExit"));
    connect(acExit, &QAction::triggered, this, &QWidget::close);
    // Reachable only from the Debug menu, whose entry CreateMenus hides.
    acGalaxySize = new QAction(QStringLiteral("galaxy size"), this);
    acGalaxySize->setObjectName(QStringLiteral("acGalaxySize"));
    connect(acGalaxySize, &QAction::triggered, this, &TMainForm::GalaxySizeClick);
    // Not in a menu or on the tool bar; added so that its short cut (none
    // yet) and state live with the window.
    addAction(OptionAction("acAspectRatio"));
}

// Uses the action pointers set in CreateActions, so it must run after that call. The option
// actions put themselves into the Map and Route menus by the category strings passed here.
void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(acExit);

    QMenu* mapMenu = bar->addMenu(QStringLiteral("Map"));
    QMenu* zoom = mapMenu->addMenu(QStringLiteral("Zoom"));
    // The menu order is in, out, reset; the tool bar adds the same three actions in the reverse
    // order.
    zoom->addActions({acZoomIN, acZoomOUT, acZoom100});
    mapMenu->addSeparator();
    OptionActions->AddToMenu(mapMenu, "Map");

    QMenu* routeMenu = bar->addMenu(QStringLiteral("Route"));
    OptionActions->AddToMenu(routeMenu, "Route");
    routeMenu->addSeparator();
    routeMenu->addActions({acUseBridges, acJumpBridges});
    routeMenu->addSeparator();
    routeMenu->addAction(WormholeShortcuts->UseAction());
    // The submenu is created empty here and handed to WormholeShortcuts, which fills it.
    WormholeShortcuts->AddToMenu(routeMenu->addMenu(QStringLiteral("Wormhole Shortcuts")));

    QMenu* search = bar->addMenu(QStringLiteral("Search"));
    search->addAction(acSearchSystem);

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->addAction(acShowRegions);

    QMenu* settings = bar->addMenu(QStringLiteral("Settings"));
    settings->addAction(acEVEpath);
    settings->addSeparator();
    settings->addAction(acSystemColors);
    QMenu* themeMenu = settings->addMenu(QStringLiteral("Theme"));
    themeMenu->addActions({acThemeSystem, acThemeLight, acThemeDark});

    QMenu* window = bar->addMenu(QStringLiteral("Window"));
    window->addActions({acWindowMap2D, acRegion3D, acWindowSystem, acWindowRoute});
    window->addSeparator();
    window->addAction(acWindowDefaultLayout);
    QMenu* styleMenu = window->addMenu(QStringLiteral("Window Style"));
    styleMenu->addActions({acWindowFloat, acWindowMDI});

    DebugMenu = bar->addMenu(QStringLiteral("Debug"));
    DebugMenu->addAction(acGalaxySize);
    // Only the Debug menu's entry in the menu bar is hidden. The menu and its galaxy size action
    // still exist, but a user cannot open them while the entry stays hidden.
    DebugMenu->menuAction()->setVisible(false);
}

void TMainForm::CreateToolBar()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(24, 24));
    // The option actions add themselves to the tool bar ahead of the legend, so their buttons come
    // first.
    OptionActions->AddToToolBar(ToolBar, 1, 7);

    // The security legend: "0.0", "0.5", "1.0" above the colour scale.
    SecLegend = new QWidget(ToolBar);
    SecLegend->setObjectName(QStringLiteral("SecLegend"));
    // With 19 px margins on each side, 134 px leaves 96 px of content width. That matches the 96
    // px colour box, so the "0.0" and "1.0" labels sit over the two ends of the scale.
    SecLegend->setFixedSize(134, 22);
    auto* legend = new QVBoxLayout(SecLegend);
    legend->setContentsMargins(19, 0, 19, 1);
    legend->setSpacing(1);
    auto* labels = new QHBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    QFont small = SecLegend->font();
    small.setPixelSize(10);
    // Every label gets stretch 1, so each takes one third of the 96 px row, about 32 px. The three
    // labels are aligned left, centre and right, which puts them over the start, middle and end of
    // the scale.
    for (const auto& [text, align] :
         {std::pair{"0.0", Qt::AlignLeft}, std::pair{"0.5", Qt::AlignHCenter},
          std::pair{"1.0", Qt::AlignRight}}) {
        auto* label = new QLabel(QString::fromLatin1(text), SecLegend);
        label->setFont(small);
        label->setAlignment(align | Qt::AlignBottom);
        labels->addWidget(label, 1);
    }
    legend->addLayout(labels);
    auto* box = new TPaintBox(SecLegend);
    box->setObjectName(QStringLiteral("SecBox"));
    // The box's width has to stay equal to the legend's content width of 134 − 2 × 19 = 96 px, or
    // the labels stop lining up with the scale.
    box->setFixedSize(96, 7);
    box->OnPaint = [](QPainter& p) {
        // Red at the left to green at x = 100, as the map colours systems.
        QLinearGradient gradient(0, 0, 100, 0);
        gradient.setColorAt(0, QColor(255, 0, 0));
        gradient.setColorAt(1, QColor(0, 255, 0));
        // The fill covers 100 × 32, but painting is clipped to the 96 × 7 box. The visible scale
        // therefore ends at 96/100 of the way from red to green.
        p.fillRect(QRect(0, 0, 100, 32), gradient);
    };
    // The box is kept in SecBox so that PaintSecurityLegend can ask it to repaint.
    SecBox = box;
    legend->addWidget(box, 0, Qt::AlignHCenter);
    ToolBar->addWidget(SecLegend);

    ToolBar->addSeparator();
    ToolBar->addActions({acZoom100, acZoomOUT, acZoomIN});
}

// Creates three label panels that are 100 px, 250 px and flexible in width. Each one is stored in
// StatusPanels under its index.
void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    const int widths[3] = {100, 250, 0};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        StatusPanels[i] = panel;
        // A fixed-width panel gets stretch 0 and the 0-width one gets stretch 1. Panels 0 and 1
        // therefore keep their widths, and panel 2 takes whatever space the status bar has left.
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
    }
}

void TMainForm::PaintSecurityLegend()
{
    // This only schedules a repaint through the paint handler. Before CreateToolBar has set
    // SecBox, nothing happens.
    if (SecBox)
        SecBox->update();
}

QAction* TMainForm::OptionAction(const char* Name) const
{
    // Looks the action up in OptionActions by its object name. The shown code does not check the
    // result, so callers get whatever OptionActions returns for an unknown name.
    return OptionActions->Action(QString::fromLatin1(Name));
}

void TMainForm::ApplySettingsToMap()
{
    // The option actions are bound only when a galaxy exists. ViewActions is bound either way, so
    // it can receive a null galaxy.
    if (Galaxy)
        OptionActions->Bind(&Galaxy->Options());
    ViewActions->Bind(Galaxy);
}

// --- view ---

void TMainForm::acSearchSystemExecute()
{
    // Placement puts the search window on screen before the box gets focus, so typing can start at
    // once.
    Placement().ShowOnScreen(SearchForm);
    SearchForm->FocusSearchBox();
}

void TMainForm::acEVEpathExecute()
{
    // Both the tracker and the galaxy are needed; if either is missing, the action does nothing
    // and shows no message.
    if (!App->Tracker() || !Galaxy)
        return;
    // A modal dialog on the stack: exec blocks until it closes, and the form is destroyed when
    // this method returns.
    TEVEPathForm form(App->Tracker(), Galaxy, this);
    form.exec();
}

// --- windows ---

void TMainForm::acShowRegionsExecute()
{
    // By the time this runs, the trigger has already flipped the check state, so checked means
    // "show". The region list is refilled on every show, so it reflects the galaxy as it is now.
    if (acShowRegions->isChecked()) {
        ShowRegionForm->FillRegionList();
        Placement().ShowOnScreen(ShowRegionForm);
    } else {
        ShowRegionForm->hide();
    }
}

void TMainForm::acSystemColorsExecute()
{
    Placement().ShowOnScreen(SystemColorForm);
}

void TMainForm::GalaxySizeClick()
{
    // With no galaxy loaded, the count is 0.
    const qint64 systems = Galaxy ? Galaxy->Universe().Systems.Count() : 0;
    // Example: 5000 systems gives 4 + 4 × 5000 = 20004.
    InfoDialog(QStringLiteral("galaxy size: %1").arg(4 + 4 * systems));
}
