#pragma once
// "Intel": the reports of the intel channels, newest first, with their age,
// the systems named and how many jumps they are from each followed
// character; a report that raised an alert is marked.  A double-click
// selects the report's first system on the map.  The texts are shown as
// plain text: nothing in them is rendered or opened.
#include <QWidget>

class QLabel;
class QTableWidget;
class QTimer;
class TGalaxy;
class TSystem;

struct TIntelFormControls {
    QTableWidget* ReportList; // age, time, reporter, systems, jumps, text
    QLabel* Summary;
};

class TIntelForm : public QWidget, private TIntelFormControls {
    Q_OBJECT
public:
    explicit TIntelForm(QWidget* Parent = nullptr);
    const TIntelFormControls& Controls() const { return *this; }

    // The galaxy whose intel board is listed (null: none).
    void SetGalaxy(TGalaxy* Galaxy);
    // Lists the reports again.
    void Refresh();

Q_SIGNALS:
    void ShowSystemRequested(TSystem* System);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void UpdateAges();
    void RowActivated(int Row);
    TGalaxy* Galaxy = nullptr;
    QTimer* AgeClock;
};
