#pragma once
// Whole-file reads and writes for tests that check files byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ReadFileBytes(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool WriteFileBytes(const QString& Path, const QByteArray& Data)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Data) == Data.size();
}
