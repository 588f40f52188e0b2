// The "Agent Inspector".
#include "forms/StationProps.h"

#include "db/userstore.h"
#include "forms/reportlist.h"
#include "map/uGalaxy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds a property list above a tab widget that holds the notes editor and the jump-distance
// list. Every widget and menu is parented to the form, so they are destroyed with it.
TAgentPropsForm::TAgentPropsForm(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("AgentPropsForm"));
    setWindowTitle(QStringLiteral("Agent Inspector"));
    resize(340, 300);
    Props = new QTreeWidget(this);
    Props->setObjectName(QStringLiteral("Props"));
    Props->setProperty("tag", 1);
    SetUpReportList(Props, {QStringLiteral("Property"), QStringLiteral("Value")}, {100, 150}, {});
    Props->header()->setSectionsClickable(false);
    Props->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setPlaceholderText(QStringLiteral("notes for this agent"));
    notes->setToolTip(QStringLiteral("notes for this agent"));
    distList = new QTreeWidget(this);
    distList->setObjectName(QStringLiteral("distList"));
    distList->setProperty("tag", 1);
    SetUpReportList(distList,
                    {QStringLiteral("To"), QStringLiteral("System"), QStringLiteral("Jumps")},
                    {120, 100, 50}, {2});
    distList->header()->setSectionsClickable(false);
    PageControl->addTab(notes, QStringLiteral("Notes"));
    PageControl->addTab(distList, QStringLiteral("Distance"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The stretch factors split the height 3:2. The property list gets three fifths and the tabs
    // two fifths.
    layout->addWidget(Props, 3);
    layout->addWidget(PageControl, 2);

    PopupMenu1 = new QMenu(this);
    copyvaluetoclipboard1 =
        PopupMenu1->addAction(QStringLiteral("Copy value to clipboard"), this, [this] {
            // Copies column 1, the Value column, of the first selected row. Nothing is copied when
            // no row is selected.
            const QList<QTreeWidgetItem*> rows = Props->selectedItems();
            if (!rows.isEmpty())
                QApplication::clipboard()->setText(rows.first()->text(1));
        });
    addMyAgents = PopupMenu1->addAction(QStringLiteral("Add to My Agents"), this,
                                        &TAgentPropsForm::addMyAgentsClick);
    QMenu* browse = PopupMenu1->addMenu(QStringLiteral("Browse To"));
    CorporationInformation1 =
        browse->addAction(QStringLiteral("Corporation Information"), this, [this] {
            if (CurrentAgent && OnCorporationPage)
                OnCorporationPage(CurrentAgent->Corporation);
        });
    FactionInformation1 = browse->addAction(QStringLiteral("Faction Information"), this, [this] {
        if (CurrentAgent && OnFactionPage)
            OnFactionPage(CurrentAgent->GetFaction());
    });
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // Props. "Add to My Agents" is enabled only when an agent is shown and is not already one of
    // the player's agents.
    connect(Props, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        addMyAgents->setEnabled(CurrentAgent && !CurrentAgent->MyAgent);
        PopupMenu1->popup(Props->viewport()->mapToGlobal(At));
    });
    // textChanged also fires on clear and setPlainText. That is why every change made by code is
    // wrapped in Updating.
    connect(notes, &QPlainTextEdit::textChanged, this, &TAgentPropsForm::notesChange);
}

void TAgentPropsForm::SetGalaxy(TGalaxy* Model)
{
    // Updating stops notesChange from writing the cleared text into the galaxy that is being left.
    // The current agent is dropped without a save.
    if (!Model) {
        Updating = true;
        Props->clear();
        distList->clear();
        notes->clear();
        Updating = false;
        CurrentAgent = nullptr;
    }
    Galaxy = Model;
}

void TAgentPropsForm::ShowAgent(TAgent* Agent, bool KeepSystem, bool KeepStation)
{
    // After ShutDown has set Closing, or while no galaxy is set, the form ignores every request.
    if (Closing || !Galaxy)
        return;
    Props->clear();
    // Pending edits of the agent being left are written before the switch. A failed write is
    // reported and stays marked in Unsaved.
    if (CurrentAgent)
        SaveReporting(CurrentAgent);
    CurrentAgent = Agent;
    if (!Agent) {
        distList->clear();
        Updating = true;
        notes->clear();
        Updating = false;
        return;
    }
    const QString rows[][2] = {
        {"Name", Agent->Name},
        {"Faction", Agent->GetFactionName()},
        {"Corporation", Agent->GetCorporationName()},
        {"Division", Agent->GetDivisionName()},
        {"Level", QString::number(Agent->Level)},
        {"Quality", QString::number(Agent->Quality)},
        {"System", Agent->System ? Agent->System->Name : QStringLiteral("unknown")},
        {"Station", Agent->GetStationName()}};
    for (const auto& row : rows)
        new QTreeWidgetItem(Props, QStringList{row[0], row[1]});
    // KeepSystem and KeepStation let a caller that already shows the system or station skip the
    // hook, so focus is not sent back to it.
    if (!KeepSystem && OnShowSystem && Agent->System)
        OnShowSystem(Agent->System);
    // The station hook fires only when the ID resolves to a station in the galaxy.
    if (!KeepStation && OnShowStation)
        if (TStation* station = Galaxy->StationByID(Agent->StationID))
            OnShowStation(station);
    FillDistanceList(distList, Galaxy, Agent->System);
    Updating = true;
    notes->setPlainText(Agent->Note);
    Updating = false;
}

void TAgentPropsForm::notesChange()
{
    if (Updating || !CurrentAgent)
        return;
    // The galaxy takes the note at once. The store is written only later, by SaveAgent.
    Unsaved[CurrentAgent] = true;
    Galaxy->SetAgentNote(CurrentAgent, notes->toPlainText());
}

void TAgentPropsForm::addMyAgentsClick()
{
    if (!CurrentAgent)
        return;
    // The mark is set first because SaveAgent writes nothing for an unmarked agent.
    Unsaved[CurrentAgent] = true;
    Galaxy->SetAgentMine(CurrentAgent, true);
    SaveReporting(CurrentAgent);
    if (OnMyAgentsChanged)
        OnMyAgentsChanged();
}

void TAgentPropsForm::SaveAgent(TAgent* Agent)
{
    // The mark is removed only after the store call returns. A throwing save therefore leaves it
    // in place for the next attempt.
    if (!Agent || !Unsaved.contains(Agent) || !Galaxy || !Galaxy->UserStore)
        return;
    Galaxy->UserStore->SaveAgent(Agent->AgentID, Agent->Note, Agent->MyAgent);
    Unsaved.remove(Agent);
}

void TAgentPropsForm::SaveReporting(TAgent* Agent)
{
    // Agent cannot be null here, because SaveAgent returns without throwing on nullptr. Only
    // std::exception is caught; other exceptions pass on to the caller.
    try {
        SaveAgent(Agent);
    } catch (const std::exception& e) {
        // The edit stays in memory and in Unsaved for the next try.
        const QString text = QStringLiteral("unable to save the note of agent %1: %2")
                                 .arg(Agent->Name, QString::fromUtf8(e.what()));
        if (Galaxy)
            Galaxy->ReportError(text);
        else
            qWarning("%s", qPrintable(text));
    }
}

void TAgentPropsForm::ShutDown()
{
    // keys() returns a copy, so SaveAgent can remove entries while the loop runs. Agents whose
    // save fails stay in Unsaved.
    for (TAgent* agent : Unsaved.keys())
        SaveReporting(agent);
    Closing = true;
}
