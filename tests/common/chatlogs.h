#pragma once
// Chat logs as the game client writes them, made by the tests: a header
// between dashed rules, then "[ YYYY.MM.DD HH:MM:SS ] Sender > text" lines,
// in UTF-16 LE with a byte order mark and CR LF, or in UTF-8 with LF.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

enum class TChatEncoding { Utf16, Utf8 };

inline QByteArray EncodeChat(const QString& Text, TChatEncoding Encoding)
{
    if (Encoding == TChatEncoding::Utf8)
        return Text.toUtf8();
    QStringEncoder utf16(QStringConverter::Utf16LE);
    return utf16.encode(Text);
}

inline QString ChatLine(const QString& Time, const QString& Sender, const QString& Text)
{
    return QStringLiteral("[ %1 ] %2 > %3").arg(Time, Sender, Text);
}

inline QString ChatHeader(const QString& ChannelId, const QString& ChannelName,
                          const QString& Listener, const QString& Started)
{
    const QString rule(62, u'-');
    return QStringLiteral("\n\n        %1\n\n"
                          "          Channel ID:      %2\n"
                          "          Channel Name:    %3\n"
                          "          Listener:        %4\n"
                          "          Session started: %5\n"
                          "        %1\n\n")
        .arg(rule, ChannelId, ChannelName, Listener, Started);
}

// Writes (Append: adds to) a chat log: Text's "\n" become CR LF in UTF-16.
inline bool WriteChat(const QString& Path, const QString& Text, TChatEncoding Encoding,
                      bool Append = false)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    const bool fresh = !Append || !file.exists();
    if (!file.open(Append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = Text;
    if (Encoding == TChatEncoding::Utf16)
        text.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray bytes = EncodeChat(text, Encoding);
    if (fresh && Encoding == TChatEncoding::Utf16)
        bytes.prepend("\xFF\xFE");
    return file.write(bytes) == bytes.size() && file.flush();
}
