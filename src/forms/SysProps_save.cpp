// Writing the inspector's note and group memberships to custom.db.
#include "forms/SysProps.h"

#include "db/connection.h"
#include "library/errors.h"
#include "library/functions.h"
#include "map/uGalaxy.h"

#include <exception>

namespace {

// The program writes every system note with this NoteType (and entityID 0).
constexpr int SystemNoteType = 0;

TDbConnection& CustomDb(const TGalaxy* Galaxy)
{
    if (!Galaxy || !Galaxy->CustomConnection)
        throw ECorvaneError("no custom database to save to");
    return *Galaxy->CustomConnection;
}

} // namespace

void TSystemProps::SaveSystem(TSystem* System)
{
    if (!System)
        return;
    SaveNote(System, System->Note);
    SaveGroups(System);
}

void TSystemProps::SaveNote(TSystem* System, const QString& Text)
{
    if (!System)
        return;
    System->Note = Text;
    TDbConnection& db = CustomDb(GalaxyModel);
    const int32_t id = System->SystemID;

    TQuery q(db, QStringLiteral("select count(1) from systemNotes where systemID = ?"));
    q.Bind(id);
    q.Open();
    const int count = q.Next() ? q.Int(0) : 0;

    if (count > 0) {
        if (!Text.isEmpty()) {
            q.SetSql(QStringLiteral(
                "update systemNotes set noteText=? where systemID = ? and noteType = ?"));
            q.Bind(QuoteForSql(Text)).Bind(id).Bind(SystemNoteType);
        } else {
            q.SetSql(QStringLiteral("delete from systemNotes where systemID = ? and noteType = ?"));
            q.Bind(id).Bind(SystemNoteType);
        }
        q.Execute();
    } else if (!Text.isEmpty()) {
        q.SetSql(QStringLiteral("insert into systemNotes (systemID, NoteType, entityID, noteText) "
                                "values (?, ?, ?, ?)"));
        q.Bind(id).Bind(SystemNoteType).Bind(0).Bind(QuoteForSql(Text));
        q.Execute();
    }
}

void TSystemProps::SaveGroups(TSystem* System)
{
    if (!System)
        return;
    TDbConnection& db = CustomDb(GalaxyModel);
    const int32_t id = System->SystemID;
    // A crash or a refused insert never leaves the system with half of its groups.
    db.InTransaction([&] {
        TQuery q(db, QStringLiteral("delete from systemGroups where systemID = ?"));
        q.Bind(id);
        q.Execute();
        for (const Tgroup* group : System->Groups) {
            q.SetSql(QStringLiteral("insert into systemGroups (systemID, groupID) values (?, ?)"));
            q.Bind(id).Bind(group->ID);
            q.Execute();
        }
    });
}

void TSystemProps::ShutDown()
{
    // ShowSystem(null) saves what is shown and reports a failure; Closing
    // then keeps the window from showing anything while the model goes.
    ShowSystem(nullptr);
    Closing = true;
}
