// The "Agent Inspector".
#include "forms/inspectors/stationinspector.h"

#include "db/userstore.h"
#include "forms/common/clipboard.h"
#include "forms/common/notesbox.h"
#include "forms/common/reportlist.h"
#include "map/galaxy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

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
    MakeNotesBox(notes);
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

    btnMyAgent = new QPushButton(QStringLiteral("Add to My Agents"), this);
    btnMyAgent->setObjectName(QStringLiteral("btnMyAgent"));
    btnMyAgent->setToolTip(
        QStringLiteral("list this agent under \"My Agents\" in the agent search"));
    btnMyAgent->setEnabled(false);
    connect(btnMyAgent, &QPushButton::clicked, this, &TAgentPropsForm::addMyAgentsClick);
    auto* mark = new QHBoxLayout;
    mark->addStretch(1);
    mark->addWidget(btnMyAgent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Props, 3);
    layout->addLayout(mark);
    layout->addWidget(PageControl, 2);

    PopupMenu1 = new QMenu(this);
    copyvaluetoclipboard1 =
        PopupMenu1->addAction(QStringLiteral("Copy value to clipboard"), this, [this] {
            const QList<QTreeWidgetItem*> rows = Props->selectedItems();
            if (!rows.isEmpty())
                CopyToClipboard(rows.first()->text(1), Galaxy);
        });
    addMyAgents = PopupMenu1->addAction(QStringLiteral("Add to My Agents"), this,
                                        &TAgentPropsForm::addMyAgentsClick);
    QMenu* browse = PopupMenu1->addMenu(QStringLiteral("Browse To"));
    CorporationInformation1 =
        browse->addAction(QStringLiteral("Corporation Information"), this, [this] {
            if (CurrentAgent)
                Q_EMIT CorporationPageRequested(CurrentAgent->Corporation);
        });
    FactionInformation1 = browse->addAction(QStringLiteral("Faction Information"), this, [this] {
        if (CurrentAgent)
            Q_EMIT FactionPageRequested(CurrentAgent->GetFaction());
    });
    connect(Props, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        ShowMark();
        PopupMenu1->popup(Props->viewport()->mapToGlobal(At));
    });
    connect(notes, &QPlainTextEdit::textChanged, this, &TAgentPropsForm::notesChange);
}

// With a null model, every list and the notes are emptied while Updating is set, so notes'
// textChanged does not count as an edit; CurrentAgent is dropped without saving, and ShowMark then
// disables the mark controls. A non-null model only replaces the pointer and leaves the shown
// agent as it is.
void TAgentPropsForm::SetGalaxy(TGalaxy* Model)
{
    if (!Model) {
        Updating = true;
        Props->clear();
        distList->clear();
        notes->clear();
        Updating = false;
        CurrentAgent = nullptr;
        ShowMark();
    }
    Galaxy = Model;
}

// Does nothing after ShutDown has set Closing, or without a model. The agent being left is saved
// before CurrentAgent moves: a note edited for agent A is stored when agent B is shown, and a
// refused save is only reported.
void TAgentPropsForm::ShowAgent(TAgent* Agent, bool KeepSystem, bool KeepStation)
{
    if (Closing || !Galaxy)
        return;
    Props->clear();
    if (CurrentAgent)
        SaveReporting(CurrentAgent);
    CurrentAgent = Agent;
    ShowMark();
    // A null agent empties the window; the previous agent was already saved above, so nothing of
    // it is lost here.
    if (!Agent) {
        distList->clear();
        Updating = true;
        notes->clear();
        Updating = false;
        return;
    }
    // Rows of Property/Value pairs; an agent with no system shows "unknown" rather than an empty
    // value.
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
    // Each request goes out only when its Keep flag is false and the target exists; the station is
    // looked up by StationID, so an ID with no station emits nothing.
    if (!KeepSystem && Agent->System)
        Q_EMIT ShowSystemRequested(Agent->System);
    if (!KeepStation)
        if (TStation* station = Galaxy->Universe().StationByID(Agent->StationID))
            Q_EMIT ShowStationRequested(station);
    FillDistanceList(distList, Galaxy, Agent->System);
    // Updating fences the load, so setting the agent's own note does not mark it as unsaved.
    Updating = true;
    notes->setPlainText(Agent->Note);
    Updating = false;
}

// An edit is written into the model at once and flagged in Unsaved; it reaches the user store only
// through SaveAgent, when another agent is shown, when the agent is marked, or at ShutDown.
void TAgentPropsForm::notesChange()
{
    if (Updating || !CurrentAgent)
        return;
    Unsaved[CurrentAgent] = true;
    Galaxy->SetAgentNote(CurrentAgent, notes->toPlainText());
}

void TAgentPropsForm::addMyAgentsClick()
{
    AddToMyAgents(CurrentAgent);
}

void TAgentPropsForm::AddToMyAgents(TAgent* Agent)
{
    // A null agent, or one already marked, changes nothing and emits nothing.
    if (!Agent || Agent->MyAgent)
        return;
    Unsaved[Agent] = true;
    Galaxy->SetAgentMine(Agent, true);
    // Stores the mark at once; SaveAgent writes the note together with the mark.
    SaveReporting(Agent);
    ShowMark();
    Q_EMIT MyAgentsChanged();
}

void TAgentPropsForm::ShowMark()
{
    // open is true only for a shown agent that is not yet marked; with no agent, both controls are
    // disabled and the button reads "Add to My Agents".
    const bool open = CurrentAgent && !CurrentAgent->MyAgent;
    addMyAgents->setEnabled(open);
    btnMyAgent->setEnabled(open);
    btnMyAgent->setText(CurrentAgent && CurrentAgent->MyAgent ? QStringLiteral("in My Agents")
                                                              : QStringLiteral("Add to My Agents"));
}

void TAgentPropsForm::SaveAgent(TAgent* Agent)
{
    // Only agents flagged in Unsaved are written, and only when a user store exists. Without a
    // store the flag stays set.
    if (!Agent || !Unsaved.contains(Agent) || !Galaxy || !Galaxy->Universe().UserStore)
        return;
    Galaxy->Universe().UserStore->SaveAgent(Agent->AgentID, Agent->Note, Agent->MyAgent);
    // Removed only after SaveAgent returns, so a throwing store leaves the agent flagged for the
    // next try.
    Unsaved.remove(Agent);
}

void TAgentPropsForm::SaveReporting(TAgent* Agent)
{
    // Catches std::exception from SaveAgent. The text goes to the model's error report, or to
    // qWarning when no model is set.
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
    // keys() copies the agents first, so SaveAgent can remove entries from Unsaved while the loop
    // runs. Each agent is tried once; any failure is reported and the loop carries on.
    for (TAgent* agent : Unsaved.keys())
        SaveReporting(agent);
    // From here on ShowAgent returns at once.
    Closing = true;
}
