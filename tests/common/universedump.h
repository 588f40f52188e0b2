/*
 * Dump builds its text as a list of lines in a fixed order. It starts with the dimensions and
 * extent, then one block per record list: systems, then slot lines, then regions, constellations
 * and the smaller lists. Each record line comes from Lines, which adds the kind, the index and the
 * list's string to the fields a per-kind lambda gives. Links go through Ids as comma-joined ids,
 * and floating values go through Exact, so any change in a bit or an order changes the text.
 * Digest hashes the joined lines, so two loads can be compared by one short string.
 */
#pragma once
// Every record of a loaded universe as text, one line per record with every
// field the load fills and every link (by id, in list order), so that two
// loads can be compared line by line or by a digest.
#include "model/universe.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace universedump {

// Exact text of a floating-point value (hexadecimal, every bit).
inline QString Exact(long double Value)
{
    // snprintf is given the buffer's size, so it never writes past the 64 characters, and a %La
    // text of a long double fits well within them.
    char text[64];
    // %La writes the mantissa in hexadecimal with a binary exponent, so no digits are rounded
    // away. Every double converts to long double exactly, so equal texts mean equal values; the
    // exact spelling of the digits depends on the C library.
    std::snprintf(text, sizeof text, "%La", Value);
    return QString::fromLatin1(text);
}

// Joins the ids of a list of pointers in list order, with Id called only on non-null items. A null
// item gives "-", so it still holds its place: items with ids 7, null and 9 give "7,-,9". An empty
// list gives an empty string.
template <class T, class F>
QString Ids(const T& List, F Id)
{
    QStringList ids;
    for (const auto* item : List)
        ids << (item ? QString::number(Id(item)) : QStringLiteral("-"));
    return ids.join(u',');
}

// Writes one line per record as "Kind[i] 'string' fields", where i is the index in the record list
// and the string is its key text. Line gets the record dereferenced, so every object in the list
// must be non-null.
template <class T, class F>
void Lines(QStringList& Out, const QString& Kind, const TRecordList<T>& List, F Line)
{
    // The string and the fields fill %3 and %4 in a single arg call, so a '%' followed by a digit
    // inside a name is not taken for a placeholder.
    for (int i = 0; i < List.Count(); ++i)
        Out << QStringLiteral("%1[%2] '%3' %4")
                   .arg(Kind)
                   .arg(i)
                   .arg(List.Strings(i), Line(*List.Objects(i)));
}

// The quotes mark where a text starts and ends, so an empty name or note shows as '' instead of
// vanishing between two spaces.
inline QString Name(const QString& Text)
{
    return u'\'' + Text + u'\'';
}

inline QStringList Dump(const TUniverse& U)
{
    QStringList out;
    out << QStringLiteral("dims %1 %2 %3 %4 %5 %6")
               .arg(Exact(U.Dims.MinX), Exact(U.Dims.MaxX), Exact(U.Dims.MinY), Exact(U.Dims.MaxY),
                    Exact(U.Dims.MinZ), Exact(U.Dims.MaxZ));
    // The extent is in integer map units and is printed as plain numbers. The slot count is the
    // size of the id table, which is not the same as the number of systems.
    out << QStringLiteral("extent %1 %2 %3 %4 luminosity %5 %6 slots %7 systems %8")
               .arg(U.MapExtent.Left)
               .arg(U.MapExtent.Top)
               .arg(U.MapExtent.Right)
               .arg(U.MapExtent.Bottom)
               .arg(Exact(U.MinLuminosity), Exact(U.MaxLuminosity))
               .arg(U.SystemsByID.size())
               .arg(U.SystemCount);
    // These id readers are used by several record kinds, so the same link is written the same way
    // wherever it appears.
    const auto systemId = [](const TSystem* s) { return s->SystemID; };
    const auto stationId = [](const TStation* s) { return s->StationID; };
    const auto agentId = [](const TAgent* a) { return a->AgentID; };
    Lines(out, QStringLiteral("system"), U.Systems, [&](const TSystem& s) {
        QStringList jumps;
        // Jump targets appear in the order of the system's jump list, and a "*" after an id marks
        // a jump with OnRoute set.
        for (const auto& jump : s.Jumps)
            jumps << QString::number(jump->ToSystem->SystemID) + (jump->OnRoute ? "*" : "");
        // The order of these fields is the line's format, so moving one changes every system line
        // and every digest. A missing region or constellation is written as -1.
        return QStringList{Name(s.Name),
                           QString::number(s.SystemID),
                           Exact(s.X),
                           Exact(s.Y),
                           Exact(s.Z),
                           QString::number(s.MapX),
                           QString::number(s.MapY),
                           QString::number(s.MapZ),
                           QString::number(s.SecurityColorValue),
                           jumps.join(u','),
                           Ids(s.Stations, stationId),
                           Ids(s.Groups, [](const Tgroup* g) { return g->ID; }),
                           QString::number(s.Region ? s.Region->RegionID : -1),
                           QString::number(s.Constellation ? s.Constellation->ConstellationID : -1),
                           Exact(s.Security),
                           QString::number(s.FactionID),
                           Exact(s.Luminosity),
                           QString::number(s.ListIndex),
                           QString::number(s.VertexIndex),
                           Ids(s.Agents, agentId),
                           Name(s.Note),
                           QString::number(s.Threshold()),
                           QString::number(s.OnMap),
                           QString::number(s.CachedEntryCost)}
            .join(u' ');
    });
    // Only filled slots are listed, each as its index and the SystemID of the system stored there,
    // so a system stored in the wrong slot shows up even when the system lines agree.
    for (size_t i = 0; i < U.SystemsByID.size(); ++i)
        if (U.SystemsByID[i])
            out << QStringLiteral("slot %1 %2").arg(i).arg(U.SystemsByID[i]->SystemID);
    Lines(out, QStringLiteral("region"), U.Regions, [&](const TRegion& r) {
        return QStringList{
            Name(r.Name),
            QString::number(r.RegionID),
            QString::number(r.Color),
            Ids(r.Systems, systemId),
            Ids(r.Constellations, [](const TConstellation* c) { return c->ConstellationID; }),
            QString::number(r.Visible),
            QString::number(r.Highlighted)}
            .join(u' ');
    });
    Lines(out, QStringLiteral("constellation"), U.Constellations, [&](const TConstellation& c) {
        return QStringList{Name(c.Name),
                           QString::number(c.ConstellationID),
                           Exact(c.X),
                           Exact(c.Y),
                           Exact(c.Z),
                           QString::number(c.FactionID),
                           Name(c.FactionName),
                           QString::number(c.Region ? c.Region->RegionID : -1),
                           Ids(c.Systems, systemId)}
            .join(u' ');
    });
    Lines(out, QStringLiteral("group"), U.Groups, [](const Tgroup& g) {
        return QStringList{QString::number(g.ID), Name(g.Name), Name(g.Description)}.join(u' ');
    });
    Lines(out, QStringLiteral("officegroup"), U.OfficeGroups, [](const TOfficeGroup& g) {
        return QStringList{QString::number(g.ID), Name(g.Name), QString::number(g.Color)}.join(
            u' ');
    });
    Lines(out, QStringLiteral("faction"), U.Factions,
          [](const TFaction& f) { return QString::number(f.FactionID) + u' ' + Name(f.Name); });
    Lines(out, QStringLiteral("corporation"), U.Corporations, [](const TCorporation& c) {
        return QStringList{QString::number(c.CorporationID), Name(c.Name),
                           QString::number(c.Faction ? c.Faction->FactionID : -1)}
            .join(u' ');
    });
    Lines(out, QStringLiteral("division"), U.Divisions,
          [](const TDivision& d) { return QString::number(d.DivisionID) + u' ' + Name(d.Name); });
    Lines(out, QStringLiteral("facility"), U.Facilities,
          [](const TFacility& f) { return QString::number(f.ServiceID) + u' ' + Name(f.Name); });
    // This line is written even when there is no market facility, and then it shows -1.
    out << QStringLiteral("market %1").arg(U.MarketFacility ? U.MarketFacility->ServiceID : -1);
    Lines(out, QStringLiteral("operation"), U.Operations, [](const TOperation& o) {
        return QString::number(o.OperationID) + u' ' + QString::number(o.Services);
    });
    Lines(out, QStringLiteral("implanttype"), U.ImplantTypes, [](const TImplantType& t) {
        return QStringList{QString::number(t.ImplantID), Name(t.Name), Name(t.Attribute),
                           QString::number(t.Bonus), QString::number(t.OfferCount)}
            .join(u' ');
    });
    // A missing implant type is written as -1 and a missing corporation as -2.
    Lines(out, QStringLiteral("implant"), U.Implants, [](const TImplant& i) {
        return QStringList{QString::number(i.ImplantType ? i.ImplantType->ImplantID : -1),
                           QString::number(i.Corporation ? i.Corporation->CorporationID : -2),
                           QString::number(i.AgentLevel)}
            .join(u' ');
    });
    // Stations is a pointer. When it is null no station lines are written, so a universe without
    // the list dumps the same as one whose list is empty.
    if (U.Stations)
        Lines(out, QStringLiteral("station"), *U.Stations, [&](const TStation& s) {
            return QStringList{Name(s.Name),
                               QString::number(s.StationID),
                               QString::number(s.Corporation ? s.Corporation->CorporationID : -2),
                               QString::number(s.System ? s.System->SystemID : -1),
                               QString::number(s.Operation ? s.Operation->OperationID : -1),
                               Ids(s.Agents, agentId),
                               Ids(s.OfficeGroups, [](const TOfficeGroup* g) { return g->ID; })}
                .join(u' ');
        });
    // Both the raw corporation, division, station and system ids and the ids of the records they
    // resolved to are written, so an id that resolved to nothing, or to another record, shows up.
    if (U.Agents)
        Lines(out, QStringLiteral("agent"), *U.Agents, [&](const TAgent& a) {
            return QStringList{Name(a.Name),
                               QString::number(a.AgentID),
                               QString::number(a.Level),
                               QString::number(a.Quality),
                               QString::number(a.CorporationID),
                               QString::number(a.Corporation ? a.Corporation->CorporationID : -2),
                               QString::number(a.DivisionID),
                               QString::number(a.Division ? a.Division->DivisionID : -1),
                               QString::number(a.StationID),
                               QString::number(a.SystemID),
                               QString::number(a.Station ? a.Station->StationID : -1),
                               QString::number(a.System ? a.System->SystemID : -1),
                               QString::number(a.MyAgent),
                               Name(a.Note)}
                .join(u' ');
        });
    return out;
}

// A digest of Dump: equal for two loads that filled every record alike.
inline QString Digest(const TUniverse& U)
{
    // The lines are joined with newlines and encoded as UTF-8 before hashing. The result is the
    // SHA-256 as 64 lowercase hexadecimal characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(Dump(U).join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace universedump
