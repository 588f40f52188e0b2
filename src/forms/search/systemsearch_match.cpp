// The system search's predicate, one rule per tab.
#include "forms/search/systemsearch.h"

#include "map/galaxy.h"

#include <algorithm>

namespace {

// Empty text occurs nowhere: an empty box must not list every system.
bool Occurs(const QString& Fragment, const QString& Text)
{
    // An empty fragment returns false before the search, so a box left blank never matches a
    // system on its own.
    return !Fragment.isEmpty() && Text.contains(Fragment, Qt::CaseInsensitive);
}

bool NamesMatch(const TSystem& System, const TSystemCriteria& Criteria)
{
    // Nothing matches until at least one box holds two or more characters. After that, each
    // non-empty box counts on its own. For example, with System "a" and Region "Do", every system
    // whose name contains an "a" is listed.
    if (Criteria.SystemText.size() < 2 && Criteria.ConstText.size() < 2 &&
        Criteria.RegionText.size() < 2)
        return false;
    return Occurs(Criteria.SystemText, System.Name) ||
           (System.Constellation && Occurs(Criteria.ConstText, System.Constellation->Name)) ||
           (System.Region && Occurs(Criteria.RegionText, System.Region->Name));
}

// With "any group", a system matches when it is in at least one group. Otherwise it must be in the
// checked groups, and no checked group matches nothing.
bool GroupsMatch(const TSystem& System, const TSystemCriteria& Criteria)
{
    if (Criteria.AnyGroup)
        return !System.Groups.isEmpty();
    if (Criteria.CheckedGroups.isEmpty())
        return false;
    const auto member = [&System](const Tgroup* Group) {
        // System.Groups holds non-const pointers, so the const is dropped only to look the group
        // up.
        return System.Groups.contains(const_cast<Tgroup*>(Group));
    };
    if (Criteria.AllGroups)
        return std::all_of(Criteria.CheckedGroups.begin(), Criteria.CheckedGroups.end(), member);
    return std::any_of(Criteria.CheckedGroups.begin(), Criteria.CheckedGroups.end(), member);
}

// "All notes" means every system whose note is not empty.
bool NotesMatch(const TSystem& System, const TSystemCriteria& Criteria)
{
    if (Criteria.AllNotes)
        return !System.Note.isEmpty();
    return Occurs(Criteria.NoteText, System.Note);
}

} // namespace

bool SystemMatches(const TSystem& System, const TSystemCriteria& Criteria)
{
    switch (Criteria.Page) {
    case TSystemCriteria::TPage::System: return NamesMatch(System, Criteria);
    case TSystemCriteria::TPage::Group: return GroupsMatch(System, Criteria);
    case TSystemCriteria::TPage::Notes: return NotesMatch(System, Criteria);
    // None, like any unhandled page, gives no match.
    case TSystemCriteria::TPage::None: break;
    }
    return false;
}
