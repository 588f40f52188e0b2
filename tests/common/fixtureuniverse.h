#pragma once
// Builds a program folder with map.db and custom.db from the schema files
// and fixture SQL, for tests that load a universe.
#include "db/connection.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

inline QString ReadFixture(const QString& Name)
{
    QFile file(QStringLiteral(CORVANE_FIXTURES "/") + Name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(Name));
    return QString::fromUtf8(file.readAll());
}

// Creates Dir/map.db and Dir/custom.db; the SQL files are fixture names
// ("" for none).  A program folder also holds its region central data:
// "<map>.regionCentral.xml" of the fixtures, when there is one, becomes
// Dir/data/regionCentral.xml.  Returns false (after a QTest failure
// message) on error.
inline bool MakeUniverseFolder(const QString& Dir, const QString& MapSql, const QString& CustomSql)
{
    QString error;
    const QString map =
        QString::fromUtf8(MapSchemaSql) + (MapSql.isEmpty() ? QString() : ReadFixture(MapSql));
    if (!TDbConnection::CreateDatabase(QDir(Dir).filePath(QStringLiteral("map.db")), map, &error)) {
        qWarning("map.db: %s", qPrintable(error));
        return false;
    }
    const QString regionCentral = QStringLiteral(CORVANE_FIXTURES "/") +
                                  QString(MapSql).replace(QStringLiteral(".sql"), QString()) +
                                  QStringLiteral(".regionCentral.xml");
    if (!MapSql.isEmpty() && QFile::exists(regionCentral)) {
        QDir(Dir).mkpath(QStringLiteral("data"));
        if (!QFile::copy(regionCentral,
                         QDir(Dir).filePath(QStringLiteral("data/regionCentral.xml"))))
            return false;
    }
    const QString custom = QString::fromUtf8(CustomSchemaSql) +
                           (CustomSql.isEmpty() ? QString() : ReadFixture(CustomSql));
    if (!TDbConnection::CreateDatabase(QDir(Dir).filePath(QStringLiteral("custom.db")), custom,
                                       &error)) {
        qWarning("custom.db: %s", qPrintable(error));
        return false;
    }
    return true;
}
