/*
 * Creates the "Reset Map", "Zoom In" and "Zoom Out" actions for an owning window and routes their
 * triggers to the bound galaxy's view. Each zoom slot checks ZoomPercent before zooming about the
 * centre.
 */
#include "forms/map/mapviewactions.h"

#include "forms/common/icons.h"
#include "map/galaxy.h"

#include <QAction>

namespace {

QAction* MakeAction(QObject* Owner, const char* Name, const QString& Caption,
                    const QString& Category, const QString& Hint)
{
    auto* a = new QAction(Caption, Owner);
    a->setObjectName(QString::fromLatin1(Name));
    // The category property groups the action in the keyboard settings under the Category the
    // owner passed.
    a->setProperty("category", Category);
    a->setToolTip(Hint);
    a->setStatusTip(Hint);
    a->setIcon(ActionIcon(a->objectName()));
    return a;
}

} // namespace

TMapViewActions::TMapViewActions(QObject* Owner, const QString& Category)
    : QObject(Owner), Reset(MakeAction(Owner, "acZoom100", QStringLiteral("Reset Map"), Category,
                                       QStringLiteral("reset map to 100%"))),
      ZoomIn(MakeAction(Owner, "acZoomIN", QStringLiteral("Zoom In"), Category,
                        QStringLiteral("zoom in map"))),
      ZoomOut(MakeAction(Owner, "acZoomOUT", QStringLiteral("Zoom Out"), Category,
                         QStringLiteral("zoom out map")))
{
    connect(Reset, &QAction::triggered, this, &TMapViewActions::ResetView);
    connect(ZoomIn, &QAction::triggered, this, &TMapViewActions::ZoomInView);
    connect(ZoomOut, &QAction::triggered, this, &TMapViewActions::ZoomOutView);
}

void TMapViewActions::Bind(TGalaxy* Galaxy)
{
    // The QPointer clears itself when the galaxy is destroyed, so each slot's Bound test also
    // covers a deleted galaxy.
    Bound = Galaxy;
}

void TMapViewActions::ResetView()
{
    if (Bound)
        Bound->View().ResetView();
}

// The zoom stays between 2% and 440% of the whole universe in view.
void TMapViewActions::ZoomInView()
{
    // Zoom in multiplies by 1.5 and zoom out by 0.66, so one step of each returns nearly to the
    // start (1.5 × 0.66 = 0.99).
    if (Bound && Bound->View().ZoomPercent > 2)
        Bound->View().ZoomAboutCentre(1.5);
}

void TMapViewActions::ZoomOutView()
{
    if (Bound && Bound->View().ZoomPercent < 440)
        Bound->View().ZoomAboutCentre(0.66);
}
