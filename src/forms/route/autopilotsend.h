#pragma once
// The "Send Route to Autopilot" dialog for a route the autopilot flies in
// legs (it takes jump bridges or wormholes): the character, the legs, and
// the leg that character is flying preselected; changing the character
// picks its leg again.
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The controls of TAutopilotSendForm, for the window itself and its tests;
// read through TAutopilotSendForm::Controls().
struct TAutopilotSendFormControls {
    QComboBox* cbCharacter;
    QListWidget* legList;
    QLabel* lblWhere;
    QPushButton* btnSend;
    QPushButton* btnCancel;
};

class TAutopilotSendForm : public QDialog, private TAutopilotSendFormControls {
    Q_OBJECT
public:
    // The leg (0-based) to preselect for a character and a line saying why
    // ("Ann is in Ikuchi").
    using TCurrentLeg = std::function<int(int Character, QString& Why)>;

    // Legs: one line each, in order.
    TAutopilotSendForm(const QStringList& Characters, const QStringList& Legs,
                       TCurrentLeg CurrentLeg, QWidget* Parent = nullptr);
    const TAutopilotSendFormControls& Controls() const { return *this; }

    int Character() const; // index into Characters
    int Leg() const;       // 0-based; -1 when none is chosen

private:
    void PickLeg();
    TCurrentLeg FCurrentLeg;
};
