#pragma once
// "Intel" settings: the chat channels read for intel (names as in the chat
// log file names), the regions they cover, the words that say a system is
// clear, how long rings stay on the map and their colours, the alerts (jumps
// per character, sound, desktop notification, decloak and combat lines),
// and how long routes avoid reported systems.
#include "model/intelboard.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TUniverse;

struct TIntelSettingsControls {
    QPlainTextEdit* edChannels; // one channel a line
    QListWidget* lbRegions;     // checkable
    QLineEdit* edClearWords;
    QSpinBox* spinRingMinutes;
    QPushButton* btnRingColor;
    QPushButton* btnClearColor;
    QSpinBox* spinAlertJumps;
    QTableWidget* tblCharacters; // name, jumps (-1: the default)
    QCheckBox* cbSound;
    QCheckBox* cbTray;
    QCheckBox* cbDecloak;
    QCheckBox* cbCombat;
    QSpinBox* spinAvoidMinutes;
};

class TIntelSettingsForm : public QDialog, private TIntelSettingsControls {
    Q_OBJECT
public:
    TIntelSettingsForm(const TIntelOptions& Options, const TUniverse& Universe,
                       QWidget* Parent = nullptr);
    const TIntelSettingsControls& Controls() const { return *this; }

    // What the controls say now.
    TIntelOptions Options() const;

    // The colour picker, replaceable for tests; an invalid answer keeps the colour.
    std::function<QColor(const QColor& Current)> ChooseColor;

private:
    void ShowColor(QPushButton* Button, TColor Color);
    TIntelOptions Start;
    TColor RingColor;
    TColor ClearColor;
};
