// corvane-cli esi: signing in to the game's web API, the signed-in
// characters, where they are, and sending a planned route to the in-game
// autopilot.
#include "app/livelocations.h"
#include "cliuniverse.h"
#include "library/functions.h"
#include "map/galaxy.h"
#include "model/routeplan.h"
#include "model/routeplanner.h"
#include "net/gameaccount.h"
#include "net/gamecalls.h"
#include "net/tokenstore.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

namespace {

// The same text answers --help and follows every usage error through BadUsage below.
const char* const EsiUsage =
    "usage: corvane-cli esi login [--no-browser] [--timeout SECONDS]\n"
    "       corvane-cli esi characters [--json]\n"
    "       corvane-cli esi location [CHARACTER] [--json]\n"
    "       corvane-cli esi send-route FROM TO [VIA ...] --character NAME [--leg N]\n"
    "                                  [--prefer shortest|high|low|safest]\n"
    "                                  [--bridges] [--wormholes] [--ship-size SIZE]\n"
    "                                  [--json]\n"
    "       corvane-cli esi logout [CHARACTER]\n"
    "   (each also takes --home DIR)\n"
    "\n"
    "Signs in to the game's web API (ClientId, CallbackPort, SsoBase, EsiBase in\n"
    "section [esi] of corvane.cfg), lists the signed-in characters, tells where\n"
    "they are, and sends the route the planner gives to a character's autopilot:\n"
    "the first destination clears the waypoints set before, the others follow in\n"
    "order.  The autopilot flies gates only: a route taking jump bridges\n"
    "(--bridges) or wormholes (--wormholes, for a ship of SIZE: small, medium,\n"
    "large, xlarge, capital; default large) goes one leg at a time, the leg the\n"
    "character is flying now unless --leg N (from 1) names another; what to do at\n"
    "its end is said.  Refresh tokens are kept in the desktop's secret store.\n";

// Passes this command's usage text to the shared ::BadUsage and returns its status.
int BadUsage(TCliStreams io, const QString& Problem)
{
    return ::BadUsage(io, Problem, EsiUsage);
}

// Args is a copy, so taking flags and values out of it leaves the caller's list alone.
int Login(TGameAccount& Account, QStringList Args, TCliStreams io)
{
    const bool noBrowser = TakeFlag(Args, "--no-browser");
    QString timeout;
    if (!TakeValue(Args, "--timeout", timeout))
        return BadUsage(io, QStringLiteral("--timeout needs a number of seconds"));
    // The default is five minutes. --timeout takes seconds above 0 and at most 3600, fractions
    // allowed: "90" gives 90000 ms and "1.5" gives 1500 ms.
    int timeoutMs = 5 * 60 * 1000;
    if (!timeout.isEmpty()) {
        bool ok = false;
        const double seconds = timeout.toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 3600)
            return BadUsage(
                io, QStringLiteral("bad time-out: %1 (seconds, at most 3600)").arg(timeout));
        timeoutMs = int(seconds * 1000);
    }
    if (!Args.isEmpty())
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(Args.first()));
    // Checked after the arguments, so usage errors are reported before a missing ClientId.
    if (Account.Settings().ClientId.isEmpty())
        return NoClientId(Account, io);
    QString error;
    QString warning;
    TEsiCharacter who;
    // The wait is allowed 30 s more than the sign-in time-out. A false return means Done was not
    // called in time and is reported as no answer.
    const bool finished = WaitFor(timeoutMs + 30000, [&](auto Done) {
        // Both handlers are connected before BeginSignIn is called, so an answer that comes at
        // once is still caught.
        QObject::connect(&Account, &TGameAccount::SignedIn, &Account,
                         [&, Done](const TEsiCharacter& C, const QString& W) {
                             who = C;
                             warning = W;
                             Done();
                         });
        QObject::connect(&Account, &TGameAccount::SignInFailed, &Account,
                         [&, Done](const QString& E) {
                             error = E;
                             Done();
                         });
        // An empty address means sign-in could not start. BeginSignIn has filled error through the
        // pointer, and Done ends the wait at once.
        const QString url = Account.BeginSignIn(&error);
        if (url.isEmpty()) {
            Done();
            return;
        }
        io.Out << "Open this address in a browser to sign in:\n" << url << "\n";
        io.Out << "Waiting for the answer on " << Account.Settings().CallbackURL() << " ...\n";
        // Flushed so the address shows before the process waits for the answer.
        io.Out.flush();
        // A browser is started only for a web address and without --no-browser; if it cannot
        // start, that is only a warning.
        if (!noBrowser && IsWebAddress(url) && !QProcess::startDetached("xdg-open", {url}))
            io.Err << "no browser could be started; open the address yourself\n";
    });
    // A time-out replaces any error text set so far.
    if (!finished)
        error = QStringLiteral("no answer came from the sign-in page in time");
    if (!error.isEmpty()) {
        io.Err << error << "\n";
        return 1;
    }
    io.Out << "signed in: " << who.Name << " (" << who.Id << ")\n";
    // A warning from sign-in goes to io.Err, but the status stays 0.
    if (!warning.isEmpty())
        io.Err << warning << "\n";
    return 0;
}

int Characters(const TGameAccount& Account, QStringList Args, TCliStreams io)
{
    const bool json = TakeFlag(Args, "--json");
    if (!Args.isEmpty())
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(Args.first()));
    // The array is filled in text mode too, so that out.isEmpty() can tell when no character is
    // signed in.
    QJsonArray out;
    for (const TEsiCharacter& c : Account.Characters()) {
        out.append(QJsonObject{{"id", c.Id}, {"name", c.Name}});
        if (!json)
            io.Out << c.Name << "\t" << c.Id << "\n";
    }
    if (json)
        io.Out << QJsonDocument(out).toJson(QJsonDocument::Indented);
    else if (out.isEmpty())
        io.Out << "no character is signed in\n";
    return 0;
}

// Takes at most one argument, a character name. Args.value(0) is an empty string when none is
// given, and PickCharacters decides what that picks; a non-zero status from it is returned
// unchanged.
int Location(TGameAccount& Account, const QString& Home, QStringList Args, TCliStreams io)
{
    const bool json = TakeFlag(Args, "--json");
    if (Args.size() > 1)
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(Args[1]));
    QList<TEsiCharacter> characters;
    if (const int status = PickCharacters(Account, Args.value(0), io, characters))
        return status;
    TCliUniverse universe;
    if (!universe.Open(Home, io))
        return 1;
    const TUniverse& u = universe.App.Galaxy().Universe();
    QJsonArray out;
    int failures = 0;
    for (const TEsiCharacter& c : characters) {
        TCharacterStatus status;
        // Characters are asked one after another, each waited on for up to 60 s. Without an
        // answer, status keeps its default values.
        WaitFor(60000, [&](auto Done) {
            FetchCharacterStatus(Account, c.Id, [&, Done](const TCharacterStatus& S) {
                status = S;
                Done();
            });
        });
        // A SystemId of 0 counts as a failure even with no error text. The loop goes on so the
        // other characters are still reported.
        if (!status.Error.isEmpty() || status.SystemId == 0) {
            ++failures;
            io.Err << c.Name << ": "
                   << (status.Error.isEmpty() ? QStringLiteral("no answer") : status.Error) << "\n";
            continue;
        }
        // An id the loaded universe does not hold is shown as "system N", for example "system
        // 30000142".
        const TSystem* system = u.FoundSystem(int32_t(status.SystemId));
        const QString station = DockedName(u, status);
        const QString systemName =
            system ? system->Name : QStringLiteral("system %1").arg(status.SystemId);
        // An empty station becomes null in JSON and "-" in the text line.
        out.append(QJsonObject{
            {"character", c.Name},
            {"system", systemName},
            {"station", station.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(station)},
            {"online", status.Online},
            {"ship", QJsonObject{{"type_id", status.ShipTypeId}, {"name", status.ShipName}}}});
        if (!json)
            io.Out << c.Name << "\t" << systemName << "\t" << (station.isEmpty() ? "-" : station)
                   << "\t" << (status.Online ? "online" : "offline") << "\t" << status.ShipName
                   << "\n";
    }
    if (json)
        io.Out << QJsonDocument(out).toJson(QJsonDocument::Indented);
    // Any failed character makes the status 1, even though the others were printed.
    return failures ? 1 : 0;
}

// The system the character is in now, as the API tells it; null, with a
// note on io.Err, when it cannot be told.
const TSystem* WhereNow(TGameAccount& Account, const TEsiCharacter& Character,
                        const TUniverse& Universe, TCliStreams io)
{
    // Without an answer in 60 s, status keeps its defaults and the note falls back to "no answer".
    TCharacterStatus status;
    WaitFor(60000, [&](auto Done) {
        FetchCharacterStatus(Account, Character.Id, [&, Done](const TCharacterStatus& S) {
            status = S;
            Done();
        });
    });
    const TSystem* system = Universe.FoundSystem(int32_t(status.SystemId));
    if (!system)
        io.Err << "where " << Character.Name << " is now is not known ("
               << (status.Error.isEmpty() ? QStringLiteral("no answer") : status.Error) << ")\n";
    return system;
}

int SendRoute(TGameAccount& Account, const QString& Home, QStringList Args, TCliStreams io)
{
    QString name, prefer, legText, shipSize;
    // Also refused: an empty name while a "--character" is still left in Args.
    if (!TakeValue(Args, "--character", name) || (Args.contains("--character") && name.isEmpty()))
        return BadUsage(io, QStringLiteral("--character needs a name"));
    if (!TakeValue(Args, "--prefer", prefer))
        return BadUsage(io, QStringLiteral("--prefer needs shortest, high, low or safest"));
    if (!TakeValue(Args, "--leg", legText))
        return BadUsage(io, QStringLiteral("--leg needs a number"));
    if (!TakeValue(Args, "--ship-size", shipSize))
        return BadUsage(io, QStringLiteral("--ship-size needs %1").arg(ShipSizeNames()));
    const bool json = TakeFlag(Args, "--json");
    const bool bridges = TakeFlag(Args, "--bridges");
    const bool wormholes = TakeFlag(Args, "--wormholes");
    for (const QString& a : Args)
        if (a.startsWith("--"))
            return BadUsage(io, QStringLiteral("unknown option: %1").arg(a));
    // The positional arguments are FROM, TO, then any VIA systems, so at least two are needed.
    if (Args.size() < 2)
        return BadUsage(io, QStringLiteral("send-route needs FROM and TO"));
    if (name.isEmpty())
        return BadUsage(io, QStringLiteral("send-route needs --character NAME"));
    // Without --prefer, the default TSecurityPreference is used; an unknown word gives an empty
    // optional.
    const std::optional<TSecurityPreference> preference =
        prefer.isEmpty() ? std::optional(TSecurityPreference{}) : ParsePreference(prefer);
    if (!preference)
        return BadUsage(io, QStringLiteral("unknown preference: %1").arg(prefer));
    int leg = -1; // the one the character is flying
    if (!legText.isEmpty()) {
        bool ok = false;
        // --leg counts from 1 and is stored from 0: "--leg 2" becomes 1, and "--leg 0" becomes -1
        // and is refused.
        leg = legText.toInt(&ok) - 1;
        if (!ok || leg < 0)
            return BadUsage(io, QStringLiteral("bad leg: %1 (a number from 1)").arg(legText));
    }
    const std::optional<TShipSize> size =
        shipSize.isEmpty() ? std::optional(TShipSize::Large) : ShipSizeFromName(shipSize);
    if (!size)
        return BadUsage(
            io, QStringLiteral("unknown ship size: %1 (%2)").arg(shipSize, ShipSizeNames()));
    // Checked only after every argument has parsed, so usage errors come first.
    if (Account.Settings().ClientId.isEmpty())
        return NoClientId(Account, io);
    QList<TEsiCharacter> characters;
    if (const int status = PickCharacters(Account, name, io, characters))
        return status;
    // Only the first character PickCharacters returns gets the route.
    const TEsiCharacter character = characters.first();

    TCliUniverse universe;
    if (!universe.Open(Home, io))
        return 1;
    TGalaxy& g = universe.App.Galaxy();
    QList<TSystem*> stops;
    if (!ResolveSystems(g, Args, stops, io))
        return 2;
    // TO, given second, moves to the end: [A, B, C, D] becomes [A, C, D, B].
    stops.move(1, stops.size() - 1); // FROM, the VIA systems, then TO
    // The preference and the stored travel edges must be set on the galaxy before the plan is
    // loaded, since loading produces the route.
    g.Router().SecurityPreference = *preference;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Stored bridges and wormholes are added only as the flags ask, with the ship size for
    // wormholes and now as the time; a failure gives status 1.
    if (!ApplyStoredTravelEdges(g, bridges, wormholes, *size, now, io))
        return 1;
    // The route the planner gives, as the route command and the window do.
    TRoute stopsRoute;
    for (TSystem* s : stops)
        stopsRoute.Add(s->Name, TRouteSystem{s, rkWaypoint, false});
    g.Plan().Load(stopsRoute);
    // Status 3 marks an unreachable destination, apart from usage (2) and other (1) failures.
    if (g.Planner().Unreachable()) {
        io.Err << "DESTINATION UNREACHABLE\n";
        return 3;
    }
    const TRoute& route = g.Planner().Route();
    const TAutopilotLegs legs = SplitAutopilotLegs(g.Router(), route);
    // Leg by leg: the character's place picks the leg and what is left of it.
    const TSystem* where =
        legs.HasHops() ? WhereNow(Account, character, g.Universe(), io) : nullptr;
    // leg is -1 unless --leg was given; any Error from AutopilotSend gives status 2.
    const TAutopilotSend send = AutopilotSend(legs, route, where, leg, now);
    if (!send.Error.isEmpty()) {
        io.Err << send.Error << "\n";
        return 2;
    }
    // Progress lines go to io.Err, so io.Out keeps only the result, which matters for --json.
    TWaypointSender sender(Account, character.Id, send.Destinations);
    QString error;
    int sent = 0;
    QObject::connect(&sender, &TWaypointSender::Progress, &sender, [&](int Sent, int Total) {
        io.Err << "destination " << Sent << " of " << Total << " set\n";
        io.Err.flush();
    });
    // Sending waits up to ten minutes for Finished; its error gives status 1.
    WaitFor(10 * 60 * 1000, [&](auto Done) {
        QObject::connect(&sender, &TWaypointSender::Finished, &sender,
                         [&, Done](int Sent, const QString& E) {
                             sent = Sent;
                             error = E;
                             Done();
                         });
        sender.Start();
    });
    if (!error.isEmpty()) {
        io.Err << error << "\n";
        return 1;
    }
    if (json) {
        QJsonArray destinations;
        for (qint64 id : send.Destinations)
            destinations.append(g.Universe().FoundSystem(int32_t(id))->Name);
        auto text = [](const QString& T) {
            return T.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(T);
        };
        // The leg is shown counting from 1 again, the way --leg takes it.
        io.Out << QJsonDocument(QJsonObject{{"character", character.Name},
                                            {"leg", send.Leg + 1},
                                            {"legs", send.LegCount},
                                            {"from", send.From},
                                            {"to", send.To},
                                            {"destinations", destinations},
                                            {"sent", sent},
                                            {"first", text(send.First)},
                                            {"then", text(send.Then)}})
                      .toJson(QJsonDocument::Indented);
    } else if (legs.HasHops()) {
        // With hops, the message from AutopilotSend tells what to do at the leg's end; a plain
        // gate route reports only the count sent.
        io.Out << send.Message() << "\n";
    } else {
        io.Out << "sent " << sent << " destinations to " << character.Name << "'s autopilot\n";
    }
    return 0;
}

int Logout(TGameAccount& Account, QStringList Args, TCliStreams io)
{
    // Takes at most one argument, a character name; PickCharacters decides which characters an
    // empty one stands for.
    if (Args.size() > 1)
        return BadUsage(io, QStringLiteral("unknown argument: %1").arg(Args[1]));
    QList<TEsiCharacter> characters;
    if (const int status = PickCharacters(Account, Args.value(0), io, characters))
        return status;
    for (const TEsiCharacter& c : characters) {
        // Each sign-out waits up to 60 s for its Done callback before the next one starts.
        WaitFor(60000, [&](auto Done) { Account.SignOut(c.Id, Done); });
        io.Out << "signed out: " << c.Name << "\n";
    }
    return 0;
}

} // namespace

int RunEsi(const QStringList& Arguments, TCliStreams io)
{
    QStringList args = Arguments;
    // --help or -h anywhere wins over the other arguments.
    if (args.contains("--help") || args.contains("-h")) {
        io.Out << EsiUsage;
        return 0;
    }
    bool ok = false;
    const QString home = TakeHomeOption(args, &ok);
    if (!ok)
        return BadUsage(io, QStringLiteral("--home needs a folder"));
    if (args.isEmpty())
        return BadUsage(io, QStringLiteral("esi needs a command"));
    const QString command = args.takeFirst();
    TTokenStore store;
    // The account reads corvane.cfg in the program folder and keeps tokens through store, which
    // outlives it in this scope. Each command gets the arguments left after the command name.
    TGameAccount account(QDir(home).filePath(QStringLiteral("corvane.cfg")), store);
    if (command == QLatin1String("login"))
        return Login(account, args, io);
    if (command == QLatin1String("characters"))
        return Characters(account, args, io);
    if (command == QLatin1String("location"))
        return Location(account, home, args, io);
    if (command == QLatin1String("send-route"))
        return SendRoute(account, home, args, io);
    if (command == QLatin1String("logout"))
        return Logout(account, args, io);
    return BadUsage(io, QStringLiteral("unknown esi command: %1").arg(command));
}
