/*
 * A tool window that turns the typed systems, the ship class, skill levels and current fatigue
 * into a TJumpRequest. It asks the galaxy's jump model either to plan a route or to mark the
 * systems in jump range, then lists the legs and totals. SetGalaxy must come first: most actions
 * return early without a galaxy, and the ship list is empty until it runs. LoadSettings and
 * SaveSettings keep the fields and whether a plan or a range was shown, and Restore replays those
 * once. Fatigue can also be read for a character signed in to FAccount, with the answer arriving
 * later in a callback.
 */
#include "forms/jumps/jumpplanner.h"

#include "library/inifile.h"
#include "map/galaxy.h"
#include "net/gameaccount.h"
#include "net/gamecalls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// All keys of LoadSettings and SaveSettings live in this INI section.
const QString Section = QStringLiteral("jumps");

// Splits on commas, trims each part and drops the blank ones: "Jita, , Amarr ," gives "Jita" and
// "Amarr".
QStringList SplitNames(const QString& Text)
{
    QStringList names;
    for (const QString& part : Text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

// Puts a comma before every third digit counted from the right: 1234567 becomes "1,234,567", and
// 123 stays as it is because the loop starts at 0.
QString Thousands(long long Value)
{
    QString digits = QString::number(Value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

} // namespace

// A negative value counts as 0, and the value is rounded to whole seconds. Hours appear only when
// there is at least one: 75.5 minutes is 4530 s, "1:15:30"; 2.25 minutes is 135 s, "2:15".
QString JumpMinutesText(double Minutes)
{
    const long long seconds = std::llround(std::max(0.0, Minutes) * 60);
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3")
                       .arg(h)
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

TJumpPlannerForm::TJumpPlannerForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("JumpPlannerForm"));
    setWindowTitle(QStringLiteral("Jump Planner"));
    resize(640, 460);

    // Each line edit emits SettingsChanged when editing finishes and plans the route when Return
    // is pressed.
    auto line = [this](const char* Name, const QString& Hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(Name));
        e->setPlaceholderText(Hint);
        e->setClearButtonEnabled(true);
        connect(e, &QLineEdit::editingFinished, this, &TJumpPlannerForm::SettingsChanged);
        connect(e, &QLineEdit::returnPressed, this, &TJumpPlannerForm::Plan);
        return e;
    };
    edFrom = line("edFrom", QStringLiteral("start system"));
    edTo = line("edTo", QStringLiteral("destination"));
    edVia = line("edVia", QStringLiteral("waypoints, in order, separated by commas"));
    edAvoid = line("edAvoid", QStringLiteral("systems never jumped to, separated by commas"));

    cbShip = new QComboBox(this);
    cbShip->setObjectName(QStringLiteral("cbShip"));
    // Each skill goes from 0 to 5 and starts at 5.
    auto skill = [this](const char* Name, const QString& Hint) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(Name));
        s->setRange(0, 5);
        s->setValue(5);
        s->setToolTip(Hint);
        connect(s, &QSpinBox::valueChanged, this, &TJumpPlannerForm::SettingsChanged);
        return s;
    };
    seJDC = skill("seJDC", QStringLiteral("Jump Drive Calibration: +20% range a level"));
    seJFC = skill("seJFC", QStringLiteral("Jump Fuel Conservation: -10% fuel a level"));
    seJF = skill("seJF", QStringLiteral("Jump Freighters: -10% fuel a level (jump freighters)"));
    seFatigue = new QDoubleSpinBox(this);
    seFatigue->setObjectName(QStringLiteral("seFatigue"));
    // The range matches the cap TakeFatigueFrom applies to the fatigue it reads.
    seFatigue->setRange(0, MaxJumpFatigue);
    seFatigue->setDecimals(1);
    seFatigue->setSuffix(QStringLiteral(" min"));
    seFatigue->setToolTip(QStringLiteral("the jump fatigue the pilot has now, in minutes"));
    btnFatigueFrom = new QPushButton(QStringLiteral("From &Character"), this);
    btnFatigueFrom->setObjectName(QStringLiteral("btnFatigueFrom"));
    btnFatigueFrom->setToolTip(
        QStringLiteral("read the fatigue of a signed-in character from the game's web API"));
    // The menu is rebuilt each time it is about to open, so it lists the characters signed in at
    // that moment.
    btnFatigueFrom->setMenu(new QMenu(btnFatigueFrom));
    connect(btnFatigueFrom->menu(), &QMenu::aboutToShow, this,
            &TJumpPlannerForm::FillCharacterMenu);
    lblFatigueFrom = new QLabel(this);
    lblFatigueFrom->setObjectName(QStringLiteral("lblFatigueFrom"));
    lblFatigueFrom->setWordWrap(true);
    lblFatigueFrom->setTextFormat(Qt::PlainText);
    lblFatigueFrom->hide();
    cbStationsOnly = new QCheckBox(QStringLiteral("midpoints with a station only"), this);
    cbStationsOnly->setObjectName(QStringLiteral("cbStationsOnly"));
    cbPreferFatigue = new QCheckBox(QStringLiteral("prefer less fatigue"), this);
    cbPreferFatigue->setObjectName(QStringLiteral("cbPreferFatigue"));
    cbPreferFatigue->setToolTip(QStringLiteral(
        "the least fatigue at arrival before the fewest jumps (up to twice as many)"));
    for (QCheckBox* box : {cbStationsOnly, cbPreferFatigue})
        connect(box, &QCheckBox::toggled, this, &TJumpPlannerForm::SettingsChanged);
    // The Jump Freighters skill is enabled only for a ship class with FreighterSkill. A range on
    // the map is redrawn because it depends on the ship.
    connect(cbShip, &QComboBox::currentIndexChanged, this, [this] {
        seJF->setEnabled(Ship() && Ship()->FreighterSkill);
        Q_EMIT SettingsChanged();
        if (RangeShown())
            ShowRange(true);
    });
    // Of the three skills, only Calibration redraws a range that is shown.
    connect(seJDC, &QSpinBox::valueChanged, this, [this] {
        if (RangeShown())
            ShowRange(true);
    });

    btnPlan = new QPushButton(QStringLiteral("Plan"), this);
    btnPlan->setObjectName(QStringLiteral("btnPlan"));
    btnPlan->setDefault(true);
    btnRange = new QPushButton(QStringLiteral("Show Jump Range"), this);
    btnRange->setObjectName(QStringLiteral("btnRange"));
    btnRange->setCheckable(true);
    btnRange->setToolTip(
        QStringLiteral("mark the systems in range of the system selected on the map"));
    btnClear = new QPushButton(QStringLiteral("Clear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    connect(btnPlan, &QPushButton::clicked, this, &TJumpPlannerForm::Plan);
    // clicked passes the button's new checked state as On. ShowRange then sets the button itself,
    // and unchecks it again when there is no centre.
    connect(btnRange, &QPushButton::clicked, this, &TJumpPlannerForm::ShowRange);
    connect(btnClear, &QPushButton::clicked, this, &TJumpPlannerForm::Clear);

    legList = new QTreeWidget(this);
    legList->setObjectName(QStringLiteral("legList"));
    legList->setRootIsDecorated(false);
    legList->setAlternatingRowColors(true);
    legList->setHeaderLabels({QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("ly"),
                              QStringLiteral("fuel"), QStringLiteral("reactivation"),
                              QStringLiteral("fatigue"), QStringLiteral("wait")});
    legList->header()->setStretchLastSection(false);
    legList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setWordWrap(true);
    lblTotals->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    auto label = [this](const QString& Text, QWidget* Buddy) {
        auto* l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };
    const struct {
        const char* Caption;
        QWidget* Field;
    } fields[] = {{"&From", edFrom},   {"&To", edTo},     {"&Via", edVia},
                  {"&Avoid", edAvoid}, {"&Ship", cbShip}, {"Fati&gue now", seFatigue}};
    // Two pairs of caption and field a row.
    for (int k = 0; k < 6; ++k) {
        // Field k goes in row k / 2: its caption in column k % 2 * 2 and the field one column to
        // the right. For example, k = 3 (Avoid) puts the caption in row 1, column 2 and the field
        // in column 3. Fatigue, at k = 5, shares its cell with the button that reads it.
        grid->addWidget(label(QString::fromUtf8(fields[k].Caption), fields[k].Field), k / 2,
                        k % 2 * 2);
        if (fields[k].Field == seFatigue) {
            auto* fatigue = new QHBoxLayout;
            fatigue->addWidget(seFatigue, 1);
            fatigue->addWidget(btnFatigueFrom);
            grid->addLayout(fatigue, k / 2, k % 2 * 2 + 1);
        } else {
            grid->addWidget(fields[k].Field, k / 2, k % 2 * 2 + 1);
        }
    }
    auto* skills = new QHBoxLayout;
    skills->addWidget(label(QStringLiteral("Calibration"), seJDC));
    skills->addWidget(seJDC);
    skills->addWidget(label(QStringLiteral("Fuel Conservation"), seJFC));
    skills->addWidget(seJFC);
    skills->addWidget(label(QStringLiteral("Jump Freighters"), seJF));
    skills->addWidget(seJF);
    skills->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(cbStationsOnly);
    options->addWidget(cbPreferFatigue);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPlan);
    buttons->addWidget(btnRange);
    buttons->addWidget(btnClear);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(lblFatigueFrom);
    column->addLayout(skills);
    column->addLayout(options);
    column->addLayout(buttons);
    column->addWidget(legList, 1);
    column->addWidget(lblTotals);
}

// Selected is dropped because it belonged to the previous galaxy. The ship list is refilled with
// signals blocked, so the change emits no SettingsChanged and redraws no range. The earlier ship
// stays chosen if the new list has it; otherwise findText gives -1 and the first ship is chosen.
// The Jump Freighters skill is updated by hand here, since its handler did not run.
void TJumpPlannerForm::SetGalaxy(TGalaxy* Model)
{
    Galaxy = Model;
    Selected = nullptr;
    if (!Galaxy)
        return;
    const QString chosen = cbShip->currentText();
    cbShip->blockSignals(true);
    cbShip->clear();
    cbShip->addItems(Galaxy->Jumps().Rules().ShipNames());
    cbShip->setCurrentIndex(std::max(0, cbShip->findText(chosen)));
    cbShip->blockSignals(false);
    seJF->setEnabled(Ship() && Ship()->FreighterSkill);
    QStringList names;
    for (const auto& line : Galaxy->Universe().Systems)
        names << line.Object->Name;
    auto* completer = new QCompleter(names, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Only From and To complete names; Via and Avoid hold comma-separated lists, which one
    // completer cannot follow.
    for (QLineEdit* e : {edFrom, edTo})
        e->setCompleter(completer);
}

void TJumpPlannerForm::SetSelectedSystem(TSystem* System)
{
    Selected = System;
    // A range on the map follows the selected system.
    if (RangeShown())
        ShowRange(true);
}

void TJumpPlannerForm::FillCharacterMenu()
{
    QMenu* menu = btnFatigueFrom->menu();
    menu->clear();
    if (!FAccount || FAccount->Characters().isEmpty()) {
        menu->addAction(QStringLiteral("No character is signed in: use Settings \u25b8 Game "
                                       "Account"))
            ->setEnabled(false);
        return;
    }
    // The id is captured rather than the character, so TakeFatigueFrom looks the character up
    // again when the item is chosen.
    for (const TEsiCharacter& c : FAccount->Characters())
        menu->addAction(c.Name, this, [this, id = c.Id] { TakeFatigueFrom(id); });
}

// A character no longer signed in is ignored. The name is copied for the callback, and the
// QPointer makes the callback do nothing if the form is gone before the answer arrives.
void TJumpPlannerForm::TakeFatigueFrom(qint64 CharacterId)
{
    const TEsiCharacter* character =
        FAccount ? FAccount->FindCharacter(QString::number(CharacterId)) : nullptr;
    if (!character)
        return;
    const QString name = character->Name;
    lblFatigueFrom->setText(QStringLiteral("Reading the jump fatigue of %1...").arg(name));
    lblFatigueFrom->show();
    QPointer<TJumpPlannerForm> self(this);
    FetchJumpFatigue(*FAccount, CharacterId, [self, name](const TJumpFatigue& Fatigue) {
        if (!self)
            return;
        // In the game's time, UTC; the date only when it is not today's.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Times are shown in UTC, with the date added only when it differs from today's date in
        // UTC.
        auto time = [&now](const QDateTime& T) {
            return T.toUTC().toString(T.toUTC().date() == now.date()
                                          ? QStringLiteral("HH:mm 'UTC'")
                                          : QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
        };
        // On an error the fatigue field keeps its value. A full stop is added after the reason
        // only when the reason lacks one.
        if (!Fatigue.Error.isEmpty()) {
            const QString why = Fatigue.Error.trimmed();
            self->lblFatigueFrom->setText(
                QStringLiteral("The jump fatigue of %1 was not read (%2): %3%4 The field is as "
                               "it was.")
                    .arg(name, time(now), why,
                         why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")));
            return;
        }
        // Up to the field's tenth of a minute: a plan never counts on less
        // fatigue than there is.
        const double minutes =
            std::min(std::ceil(Fatigue.MinutesAt(now) * 10 - 1e-9) / 10, MaxJumpFatigue);
        self->seFatigue->setValue(minutes);
        QString text = QStringLiteral("Jump fatigue of %1, read at %2: ").arg(name, time(now)) +
                       (minutes > 0 ? QStringLiteral("%1 (it ends at %2)")
                                          .arg(JumpMinutesText(minutes), time(Fatigue.Expires))
                                    : QStringLiteral("none"));
        if (Fatigue.LastJump.isValid())
            text += QStringLiteral("; last jump %1").arg(time(Fatigue.LastJump));
        self->lblFatigueFrom->setText(text + QLatin1Char('.'));
        // setValue already emits SettingsChanged through valueChanged; this emits it again after
        // the label is written.
        Q_EMIT self->SettingsChanged();
    });
}

const TJumpShipClass* TJumpPlannerForm::Ship() const
{
    // Null without a galaxy; otherwise whatever the rules return for the chosen name.
    return Galaxy ? Galaxy->Jumps().Rules().Ship(cbShip->currentText()) : nullptr;
}

TJumpSkills TJumpPlannerForm::Skills() const
{
    return {seJDC->value(), seJFC->value(), seJF->value()};
}

// Galaxy must be set. Ship, skills, fatigue and flags are filled before any check, so even a
// request with an error carries them. Stops run From, each Via and then To, in that order, and a
// name not found is added as null. Avoid keeps only the names found. Error reports, in this order
// of precedence, a missing end, the unknown names, then a missing ship class.
TJumpRequest TJumpPlannerForm::Request(QString& Error) const
{
    TJumpRequest r;
    r.Ship = Ship();
    r.Skills = Skills();
    r.Fatigue = seFatigue->value();
    r.StationsOnly = cbStationsOnly->isChecked();
    r.PreferLessFatigue = cbPreferFatigue->isChecked();
    QStringList unknown;
    auto find = [&](const QString& Name) {
        TSystem* s = Galaxy->Universe().FindSystemByName(Name);
        if (!s)
            unknown << Name;
        return s;
    };
    if (edFrom->text().trimmed().isEmpty() || edTo->text().trimmed().isEmpty()) {
        Error = QStringLiteral("type a start and a destination");
        return r;
    }
    r.Stops << find(edFrom->text().trimmed());
    for (const QString& name : SplitNames(edVia->text()))
        r.Stops << find(name);
    r.Stops << find(edTo->text().trimmed());
    for (const QString& name : SplitNames(edAvoid->text()))
        if (TSystem* s = find(name))
            r.Avoid.insert(s);
    if (!unknown.isEmpty())
        Error = QStringLiteral("unknown system: %1").arg(unknown.join(QStringLiteral(", ")));
    else if (!r.Ship)
        Error = QStringLiteral("choose a ship class");
    return r;
}

// A request with an error clears the leg list and the plan on the map as well as showing the
// error. A request without one is planned by the jump model, and its result is listed.
void TJumpPlannerForm::Plan()
{
    if (!Galaxy)
        return;
    QString error;
    const TJumpRequest request = Request(error);
    if (!error.isEmpty()) {
        legList->clear();
        lblTotals->setText(error);
        Galaxy->Jumps().ClearPlan();
        return;
    }
    ShowPlan(Galaxy->Jumps().ShowPlan(request));
    Q_EMIT SettingsChanged();
}

void TJumpPlannerForm::ShowPlan(const TJumpPlan& Plan)
{
    legList->clear();
    // A plan that was not found shows only the model's error text, in the totals label.
    if (!Plan.Found) {
        lblTotals->setText(Plan.Error);
        return;
    }
    for (const TJumpLeg& leg : Plan.Legs) {
        auto* row = new QTreeWidgetItem(legList);
        row->setText(0, leg.From->Name);
        row->setText(1, leg.To->Name);
        row->setText(2, QString::number(leg.Ly, 'f', 2));
        row->setText(3, Thousands(leg.Fuel));
        row->setText(4, JumpMinutesText(leg.Reactivation));
        row->setText(5, JumpMinutesText(leg.Fatigue));
        row->setText(6, JumpMinutesText(leg.Wait));
        // Columns 2 to 6 hold numbers and are right-aligned.
        for (int c = 2; c < 7; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    lblTotals->setText(QStringLiteral("%1 jumps, %2 ly, fuel %3; fatigue at arrival %4, travel %5 "
                                      "(range %6 ly)")
                           .arg(Plan.Legs.size())
                           .arg(QString::number(Plan.TotalLy, 'f', 2), Thousands(Plan.Fuel),
                                JumpMinutesText(Plan.ArrivalFatigue),
                                JumpMinutesText(Plan.TravelMinutes),
                                QString::number(Plan.RangeLy, 'f', 1)));
}

bool TJumpPlannerForm::RangeShown() const
{
    // A range counts as shown whenever the jump model has a centre.
    return Galaxy && Galaxy->Jumps().RangeCentre();
}

// The centre is the selected system, or else the system typed in From. With neither, On becomes
// false, so the range is cleared and the button unchecked. Reached systems are counted as open or
// closed by Allowed.
void TJumpPlannerForm::ShowRange(bool On)
{
    if (!Galaxy)
        return;
    TSystem* centre =
        Selected ? Selected : Galaxy->Universe().FindSystemByName(edFrom->text().trimmed());
    if (On && !centre) {
        lblTotals->setText(QStringLiteral("select a system on the map for its jump range"));
        On = false;
    }
    Galaxy->Jumps().ShowRange(On ? centre : nullptr, Ship(), Skills());
    if (On) {
        int open = 0, closed = 0;
        for (const TJumpReach& r : Galaxy->Jumps().InRange())
            (r.Allowed ? open : closed) += 1;
        lblTotals->setText(QStringLiteral("%1: %2 systems within %3 ly, %4 more out of bounds")
                               .arg(centre->Name)
                               .arg(open)
                               .arg(QString::number(Galaxy->Jumps().RangeLy(), 'f', 1))
                               .arg(closed));
    }
    btnRange->setChecked(On);
    Q_EMIT RangeToggled(On);
    Q_EMIT SettingsChanged();
}

// The leg list and totals are cleared even with no galaxy. The plan and any range on the map are
// cleared only when there is one.
void TJumpPlannerForm::Clear()
{
    legList->clear();
    lblTotals->clear();
    if (!Galaxy)
        return;
    Galaxy->Jumps().ClearPlan();
    if (RangeShown())
        ShowRange(false);
    Q_EMIT SettingsChanged();
}

// The ship is restored only if the list has it, so SetGalaxy must have filled the list first.
// Skill levels default to 5 and are clamped to 0 to 5. Fatigue is stored as text, and text that
// does not parse gives 0. The spin boxes and check boxes emit SettingsChanged as they are set.
// Planned and RangeFrom are only kept for Restore.
void TJumpPlannerForm::LoadSettings(const TIniFile& Ini)
{
    edFrom->setText(Ini.ReadString(Section, QStringLiteral("From"), QString()));
    edTo->setText(Ini.ReadString(Section, QStringLiteral("To"), QString()));
    edVia->setText(Ini.ReadString(Section, QStringLiteral("Via"), QString()));
    edAvoid->setText(Ini.ReadString(Section, QStringLiteral("Avoid"), QString()));
    const int ship = cbShip->findText(Ini.ReadString(Section, QStringLiteral("Ship"), QString()));
    if (ship >= 0)
        cbShip->setCurrentIndex(ship);
    auto level = [&](const char* Key) {
        return std::clamp(Ini.ReadInteger(Section, QLatin1String(Key), 5), 0, 5);
    };
    seJDC->setValue(level("JDC"));
    seJFC->setValue(level("JFC"));
    seJF->setValue(level("JF"));
    bool ok = false;
    const double fatigue =
        Ini.ReadString(Section, QStringLiteral("Fatigue"), QStringLiteral("0")).toDouble(&ok);
    seFatigue->setValue(ok ? fatigue : 0);
    cbStationsOnly->setChecked(Ini.ReadBool(Section, QStringLiteral("StationsOnly"), false));
    cbPreferFatigue->setChecked(Ini.ReadBool(Section, QStringLiteral("PreferFatigue"), false));
    RestorePlan = Ini.ReadBool(Section, QStringLiteral("Planned"), false);
    RestoreRange = Ini.ReadString(Section, QStringLiteral("RangeFrom"), QString());
}

void TJumpPlannerForm::SaveSettings(TIniFile& Ini) const
{
    Ini.WriteString(Section, QStringLiteral("From"), edFrom->text().trimmed());
    Ini.WriteString(Section, QStringLiteral("To"), edTo->text().trimmed());
    Ini.WriteString(Section, QStringLiteral("Via"), edVia->text().trimmed());
    Ini.WriteString(Section, QStringLiteral("Avoid"), edAvoid->text().trimmed());
    Ini.WriteString(Section, QStringLiteral("Ship"), cbShip->currentText());
    Ini.WriteInteger(Section, QStringLiteral("JDC"), seJDC->value());
    Ini.WriteInteger(Section, QStringLiteral("JFC"), seJFC->value());
    Ini.WriteInteger(Section, QStringLiteral("JF"), seJF->value());
    Ini.WriteString(Section, QStringLiteral("Fatigue"), QString::number(seFatigue->value()));
    Ini.WriteBool(Section, QStringLiteral("StationsOnly"), cbStationsOnly->isChecked());
    Ini.WriteBool(Section, QStringLiteral("PreferFatigue"), cbPreferFatigue->isChecked());
    // Planned is true only when the model holds a found plan, so a plan that failed is not
    // replayed.
    const bool planned = Galaxy && Galaxy->Jumps().Plan().Found;
    Ini.WriteBool(Section, QStringLiteral("Planned"), planned);
    const TSystem* centre = Galaxy ? Galaxy->Jumps().RangeCentre() : nullptr;
    Ini.WriteString(Section, QStringLiteral("RangeFrom"), centre ? centre->Name : QString());
}

// Plans again only if a plan was saved as shown. The saved range centre is passed through Selected
// for the call, because ShowRange prefers Selected over From; the real selection is put back
// afterwards. Both flags are then cleared, so a second call changes nothing.
void TJumpPlannerForm::Restore()
{
    if (!Galaxy)
        return;
    if (RestorePlan)
        Plan();
    if (TSystem* centre = Galaxy->Universe().FindSystemByName(RestoreRange)) {
        TSystem* selected = Selected;
        Selected = centre;
        ShowRange(true);
        Selected = selected;
    }
    RestorePlan = false;
    RestoreRange.clear();
}
