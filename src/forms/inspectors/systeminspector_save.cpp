// Writing the inspector's note and group memberships to custom.db.
#include "forms/inspectors/systeminspector.h"

#include "db/connection.h"
#include "db/userstore.h"
#include "library/errors.h"
#include "library/functions.h"
#include "map/galaxy.h"

#include <exception>

namespace {

// Throws EUserStoreError when there is no galaxy or its universe has no user store, so every save
// path fails the same way instead of dereferencing null; SaveReporting turns the throw into a
// report.
TUserStore& Store(const TGalaxy* Galaxy)
{
    if (!Galaxy || !Galaxy->Universe().UserStore)
        throw EUserStoreError("no custom database to save to");
    return *Galaxy->Universe().UserStore;
}

// Group IDs in the order of System->Groups; an empty list for a system in no group.
QList<int32_t> GroupIDs(const TSystem* System)
{
    QList<int32_t> ids;
    for (const Tgroup* group : System->Groups)
        ids << group->ID;
    return ids;
}

} // namespace

// The edit flags decide what is written: a part not edited is passed as nullopt, and a system with
// no entry in Unsaved (or null) writes nothing.
void TSystemProps::SaveSystem(TSystem* System)
{
    const auto edits = Unsaved.constFind(System);
    if (!System || edits == Unsaved.cend())
        return;
    Store(GalaxyModel)
        .SaveSystem(System->SystemID,
                    edits->Note ? std::optional<QString>(System->Note) : std::nullopt,
                    edits->Groups ? std::optional<QList<int32_t>>(GroupIDs(System)) : std::nullopt);
    // Reached only when the store call returned; if it throws, the entry stays in Unsaved for the
    // next attempt.
    Unsaved.remove(System);
}

bool TSystemProps::SaveReporting(TSystem* System)
{
    try {
        SaveSystem(System);
        return true;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("unable to save system %1: %2")
                                 .arg(System->Name, QString::fromUtf8(e.what()));
        if (GalaxyModel && GalaxyModel->Host())
            GalaxyModel->ReportError(text);
        else
            qWarning("%s", qPrintable(text));
    }
    return false;
}

void TSystemProps::SaveNote(TSystem* System, const QString& Text)
{
    if (!System)
        return;
    // The store is written before the model, so when it throws, the model's note and the pending
    // flag are left as they were.
    Store(GalaxyModel).SaveSystemNote(System->SystemID, Text);
    GalaxyModel->SetSystemNote(System, Text);
    // contains() guards operator[], which would otherwise add an entry for a system that had no
    // edits; only the note flag is cleared, so a pending groups edit remains.
    if (Unsaved.contains(System))
        Unsaved[System].Note = false;
}

void TSystemProps::SaveGroups(TSystem* System)
{
    if (!System)
        return;
    Store(GalaxyModel).SaveSystemGroups(System->SystemID, GroupIDs(System));
    if (Unsaved.contains(System))
        Unsaved[System].Groups = false;
}

void TSystemProps::ShutDown()
{
    // ShowSystem(null) saves what is shown and reports a failure; then the
    // edits that an earlier failed save kept get one more try.  Closing
    // keeps the window from showing anything while the model goes.
    ShowSystem(nullptr);
    // keys() is a copy, so SaveSystem removing entries does not disturb the loop; each left-over
    // system gets one attempt, and a failure is reported and stays in Unsaved.
    for (TSystem* system : Unsaved.keys())
        SaveReporting(system);
    Closing = true;
}
