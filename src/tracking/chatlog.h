#pragma once
// The game client's chat logs: one file per channel and session, named
// "<Channel>_YYYYMMDD_HHMMSS_<characterID>.txt" (older files have no id),
// written as UTF-16 little-endian with a byte order mark and CR LF (UTF-8 is
// read too).  A header between dashed rules names the channel and the
// listener; each message is "[ YYYY.MM.DD HH:MM:SS ] Sender > text" in UTC.
//
// The client writes its own messages in the player's language.  The one that
// tells where the listener is, "EVE System > Channel changed to Local :
// Jita" in English, is recognised by its shape: a message of the system
// sender in the Local channel's log, ending in a colon and a known system's
// name (the name may carry a trailing "*" or <localized> markup).
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TChatFileName {
    QString Channel;     // as in the file name, e.g. "Local", "Delve.Intel"
    QDateTime Started;   // UTC; invalid when the name has no date
    QString CharacterId; // digits; empty for older files
};
// The parts of a chat log's file name (with or without folder); nullopt when
// the name is not one of a chat log.
std::optional<TChatFileName> ParseChatFileName(const QString& FileName);

struct TChatHeader {
    QString ChannelId; // "local" for Local, a number or a name otherwise
    QString ChannelName;
    QString Listener;
    QDateTime Started; // UTC
    // Fills the field a header line names ("Channel ID:", "Channel Name:",
    // "Listener:", "Session started:"); false when the line names none.
    bool Take(const QString& Line);
    bool IsLocal() const
    {
        return ChannelId.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
    }
};

struct TChatMessage {
    QDateTime Time; // UTC
    QString Sender;
    QString Text; // as written, markup included
};
// A message line; nullopt for header lines, rules and anything else.
std::optional<TChatMessage> ParseChatMessage(const QString& Line);

// Chat text without link and format markup: "<url=showinfo:5//30000142>Jita</url>"
// reads "Jita".  Entities the client writes (&lt; &gt; &amp; &quot;) are decoded.
QString PlainChatText(const QString& Text);

// Whether Sender is the client's own sender ("EVE System", "EVE-System",
// "Система EVE", "EVEシステム" ...): the game's name stays in every language.
bool IsSystemSender(const QString& Sender);

// The system a Local channel system message puts the listener in; empty when
// the message is no such message.  SystemNamed gives the exact name of the
// system a name stands for (letter case ignored), empty for none.
QString LocalSystemOf(const TChatMessage& Message,
                      const std::function<QString(const QString&)>& SystemNamed);

// A character's latest place as a log tells it.
struct TCharacterPlace {
    QString Character;
    QString CharacterId; // empty when the log does not give it
    QString System;
    QDateTime Time; // UTC, of the line that tells the place
    QString Source; // "chat" or "game"
    QString Path;   // the log
};

// The latest system message of a Local chat log, read backwards from its end
// (a long log costs only its tail when the message is near the end).  Nullopt
// when the file is no Local log, cannot be read or holds no such message.
// SystemNamed gives the system's exact name for a name ignoring letter case,
// empty for none.
std::optional<TCharacterPlace>
LocalPlaceOf(const QString& Path, const std::function<QString(const QString&)>& SystemNamed);

// The places the logs below Folders tell (each a client folder, a logs folder
// holding Chatlogs and Gamelogs, or either of those itself), the newest per
// character (letter case ignored), the chat log's when both are as new.
// Sorted by character.
QList<TCharacterPlace> LocateCharacters(const QStringList& Folders,
                                        const std::function<QString(const QString&)>& SystemNamed);

Q_DECLARE_METATYPE(TChatMessage)
Q_DECLARE_METATYPE(TCharacterPlace)
