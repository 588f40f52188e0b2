#pragma once
// Where the game client writes its logs on this machine: the documents
// folder's EVE/logs, inside Wine and Lutris prefixes, inside Steam's Proton
// prefixes in every Steam library (the native install and Flatpak's), and
// the folders the user configured.  Everything is looked for below a home
// folder given by the caller, so tests build a home of their own.
#include <QList>
#include <QString>
#include <QStringList>

struct TLogFolder {
    QString Path;     // the folder holding Chatlogs and Gamelogs, ending with "/"
    QString Kind;     // "documents", "proton", "flatpak", "lutris", "wine" or "configured"
    QString Chatlogs; // the chat log folder, ending with "/"; empty when there is none
    QString Gamelogs; // the game log folder, ending with "/"; empty when there is none
};

// The log folders found below Home, each once (a folder reached through a
// link, such as ~/.steam/steam, counts once), in the order: documents,
// Wine, Lutris, Proton (each Steam library), Flatpak.
QList<TLogFolder> FindLogFolders(const QString& Home);

// The folders of the client folders the user configured (see
// TCharacterTracker::GamelogsFolder); one without game or chat logs is left out.
QList<TLogFolder> ConfiguredLogFolders(const QStringList& ClientFolders);

// The Steam library folders a libraryfolders.vdf lists ("path" entries);
// empty when the file is missing, no regular file, or too big to be one.
QStringList SteamLibraries(const QString& VdfPath);

// The chat log folder beside a game log folder (Gamelogs -> Chatlogs,
// capture/gamelogs -> capture/chatlogs); empty when there is none.
QString ChatlogsBeside(const QString& GamelogsFolder);
