#pragma once
// Running corvane-import-sde and reading the database it wrote, for the importer tests.
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct TImportRun {
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

inline TImportRun RunImporter(const QString& SdeDir, const QString& OutDb)
{
    QProcess process;
    process.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-import-sde"), {SdeDir, OutDb});
    TImportRun run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        run.Errors = QStringLiteral("importer did not run: ") + process.errorString();
        return run;
    }
    run.ExitCode = process.exitCode();
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Opens Path read-only under the connection name Name; check isOpen().
inline QSqlDatabase OpenMapDb(const QString& Path, const QString& Name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    db.setDatabaseName(Path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
    return db;
}

// The first column of the first row, or an error text that no expected value matches.
inline QVariant QueryValue(const QSqlDatabase& Db, const QString& Sql)
{
    QSqlQuery query(Db);
    if (!query.exec(Sql))
        return QStringLiteral("SQL error: ") + query.lastError().text();
    if (!query.next())
        return QStringLiteral("no row");
    return query.value(0);
}
