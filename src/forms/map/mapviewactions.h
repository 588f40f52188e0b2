#pragma once
// The map view's actions: "Reset Map", "Zoom In" and "Zoom Out".  They act
// on the bound galaxy's view only; the main window places them in its menus
// and tool bar and gives them their short cuts.
#include <QObject>
#include <QPointer>

class QAction;
class TGalaxy;

class TMapViewActions : public QObject {
    Q_OBJECT
public:
    // The actions are children of Owner (the window whose short cuts they
    // are); Category is the actions' category in the keyboard settings.
    TMapViewActions(QObject* Owner, const QString& Category);

    QAction* ResetAction() const { return Reset; }
    QAction* ZoomInAction() const { return ZoomIn; }
    QAction* ZoomOutAction() const { return ZoomOut; }

    // The galaxy whose view the actions move; null (or a galaxy that is
    // gone) leaves them doing nothing.
    void Bind(TGalaxy* Galaxy);

    // The whole universe in view, as "Reset Map" does.
    void ResetView();
    void ZoomInView();
    void ZoomOutView();

private:
    QAction* Reset;
    QAction* ZoomIn;
    QAction* ZoomOut;
    QPointer<TGalaxy> Bound;
};
