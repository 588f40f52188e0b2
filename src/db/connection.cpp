#include "db/connection.h"

#include "db/schema.h"
#include "library/errors.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QAtomicInt ConnectionCounter;

// Concurrent copies of the program share the files; a writer that finds the
// file locked waits this long before giving up.
constexpr int BusyTimeoutMs = 5000;

QString UniqueName()
{
    return QStringLiteral("corvane-%1-%2")
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
        .arg(ConnectionCounter.fetchAndAddRelaxed(1));
}

int PrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : 0;
}

[[noreturn]] void Fail(const QString& what, const QSqlError& error, const QString& file)
{
    throw EDbError((what + QStringLiteral(": ") + error.text()).toStdString(), file,
                   PrimaryCode(error));
}

QStringList SplitScript(const QString& sql)
{
    QStringList statements;
    QString current;
    const QStringList lines = sql.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Tables whose absence means the file is not one of ours.
QStringList RequiredTables(TDbKind kind)
{
    if (kind == TDbKind::Map)
        return {QStringLiteral("solarsystems"), QStringLiteral("regions"),
                QStringLiteral("constellations"), QStringLiteral("jumps")};
    return {QStringLiteral("groups"), QStringLiteral("systemblocks"), QStringLiteral("routes")};
}

// SQLite's primary result codes told apart below.
enum : int {
    SqlitePerm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADb = 26
};

// A disk with less than this free counts as full when a write failed.
constexpr qint64 NearlyFull = 1 << 20;

qint64 FreeBytes(const QString& Folder)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(Folder).constData(), &status) != 0)
        return -1;
    // The blocks kept for the administrator are free to root only.
    const auto blocks = ::geteuid() == 0 ? status.f_bfree : status.f_bavail;
    return qint64(blocks) * qint64(status.f_frsize);
}

bool CanWrite(const QString& Path)
{
    return ::access(QFile::encodeName(Path).constData(), W_OK) == 0;
}

} // namespace

TDbTrouble ClassifyDbError(int Code, const QString& Path)
{
    const QFileInfo info(Path);
    const QString folder = info.absolutePath();
    switch (Code & 0xFF) {
    case SqliteFull: return TDbTrouble::DiskFull;
    case SqliteIoErr: {
        const qint64 free = FreeBytes(folder);
        return free >= 0 && free < NearlyFull ? TDbTrouble::DiskFull : TDbTrouble::DiskError;
    }
    case SqlitePerm:
    case SqliteReadOnly: return TDbTrouble::ReadOnly;
    case SqliteCantOpen:
        // A file that cannot even be opened: a permission, or a folder that
        // cannot take the files kept beside the database.
        if (!CanWrite(folder) || (info.exists() && !CanWrite(Path)))
            return TDbTrouble::ReadOnly;
        return FreeBytes(folder) >= 0 && FreeBytes(folder) < NearlyFull ? TDbTrouble::DiskFull
                                                                        : TDbTrouble::Other;
    case SqliteBusy:
    case SqliteLocked: return TDbTrouble::InUse;
    case SqliteCorrupt:
    case SqliteNotADb: return TDbTrouble::Damaged;
    default: return TDbTrouble::Other;
    }
}

TDbConnection::TDbConnection(QString path, TDbKind kind, QString name, bool readOnly,
                             bool unchangeable)
    : FilePath(std::move(path)), DbKind(kind), ReadOnlyMode(readOnly || unchangeable),
      ConnectionName(std::move(name))
{
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (unchangeable) {
        Db.setDatabaseName(QUrl::fromLocalFile(FilePath).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
        Db.setDatabaseName(FilePath);
    }
    if (ReadOnlyMode)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    Db.setConnectOptions(options);
}

void TDbConnection::SetUpJournal()
{
    // custom.db keeps the user's writes: a write-ahead log with a full sync
    // at every commit, so that a crash never loses a write the user was told
    // about and readers (corvane-cli) never wait for a writer.  A file that
    // cannot take the log (a read-only folder) stays as it is: it is still
    // read, and writes to it fail and are reported.
    QSqlQuery q(Db);
    q.exec(QStringLiteral("pragma journal_mode=WAL"));
    q.exec(QStringLiteral("pragma synchronous=FULL"));
}

TDbConnection::~TDbConnection()
{
    Db.close();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(ConnectionName);
}

std::unique_ptr<TDbConnection> TDbConnection::Open(const QString& Path, TDbKind Kind,
                                                   QString* Error, bool ReadOnly,
                                                   TDbTrouble* Trouble)
{
    auto setError = [&](const QString& text, TDbTrouble kind = TDbTrouble::Other) {
        if (Error)
            *Error = text;
        if (Trouble)
            *Trouble = kind;
    };
    const QFileInfo info(Path);
    // An empty custom.db (left by an interrupted first start) is created
    // afresh; an empty map.db is refused below for lack of tables.
    const bool exists =
        info.exists() && !(Kind == TDbKind::Custom && info.isFile() && info.size() == 0);
    if (!exists && (Kind == TDbKind::Map || ReadOnly)) {
        setError(QStringLiteral("%1 does not exist").arg(Path));
        return nullptr;
    }
    if (info.exists() && !info.isFile()) {
        setError(QStringLiteral("%1 is not a file").arg(Path));
        return nullptr;
    }
    // custom.db keeps a write-ahead log, which SQLite reads through a shared
    // memory file beside the database.  A folder that cannot take that file
    // (a read-only disk or mount) gets the database read as it is: nothing
    // can change it there, and every write fails and is reported.
    const bool unchangeable =
        exists && Kind == TDbKind::Custom &&
        ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0;
    std::unique_ptr<TDbConnection> conn(
        new TDbConnection(Path, Kind, UniqueName(), ReadOnly, unchangeable));
    if (!conn->Db.open()) {
        setError(conn->Db.lastError().text(),
                 ClassifyDbError(PrimaryCode(conn->Db.lastError()), Path));
        return nullptr;
    }
    try {
        if (Kind == TDbKind::Custom && !conn->ReadOnlyMode)
            conn->SetUpJournal();
        if (!exists)
            conn->ExecScript(QString::fromUtf8(CustomSchemaSql));
        // SQLite opens anything lazily; reading the catalogue is what tells
        // a database from some other file.
        QStringList tables;
        TQuery q(*conn,
                 QStringLiteral("select lower(name) from sqlite_master where type = 'table'"));
        q.Open();
        while (q.Next())
            tables << q.Text(0);
        for (const QString& table : RequiredTables(Kind)) {
            if (!tables.contains(table)) {
                setError(QStringLiteral("%1 has no table %2").arg(Path, table),
                         TDbTrouble::Damaged);
                return nullptr;
            }
        }
    } catch (const EDbError& e) {
        setError(QString::fromStdString(e.what()), ClassifyDbError(e.Code, Path));
        return nullptr;
    } catch (const ECorvaneError& e) {
        setError(QString::fromStdString(e.what()));
        return nullptr;
    }
    return conn;
}

bool TDbConnection::CreateDatabase(const QString& Path, const QString& Script, QString* Error)
{
    if (QFileInfo::exists(Path)) {
        if (Error)
            *Error = QStringLiteral("%1 already exists").arg(Path);
        return false;
    }
    TDbConnection conn(Path, TDbKind::Custom, UniqueName(), false);
    if (!conn.Db.open()) {
        if (Error)
            *Error = conn.Db.lastError().text();
        return false;
    }
    try {
        conn.ExecScript(Script);
    } catch (const ECorvaneError& e) {
        if (Error)
            *Error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

std::unique_ptr<TDbConnection> TDbConnection::OpenAnother(QString* Error) const
{
    return Open(FilePath, DbKind, Error, ReadOnlyMode);
}

sqlite3* TDbConnection::Handle()
{
    const QVariant handle = Db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDbError("not an SQLite connection", FilePath, 0);
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db)
        throw EDbError("the database is not open", FilePath, 0);
    return db;
}

void TDbConnection::Begin()
{
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("begin immediate")))
        Fail(QStringLiteral("begin transaction"), q.lastError(), FilePath);
}

void TDbConnection::Commit()
{
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("commit")))
        Fail(QStringLiteral("commit"), q.lastError(), FilePath);
}

void TDbConnection::Rollback()
{
    QSqlQuery q(Db);
    q.exec(QStringLiteral("rollback"));
}

void TDbConnection::ExecScript(const QString& Sql)
{
    const QStringList statements = SplitScript(Sql);
    InTransaction([&] {
        for (const QString& statement : statements) {
            TQuery q(*this, statement);
            q.Execute();
        }
    });
}

TQuery::TQuery(TDbConnection& Connection, const QString& Sql)
    : FilePath(Connection.Path()), Q(Connection.Database()), Statement(Sql)
{
    Q.setForwardOnly(true);
}

void TQuery::SetSql(const QString& Sql)
{
    Q.finish();
    Statement = Sql;
    Values.clear();
    Prepared = false;
}

TQuery& TQuery::Bind(const QVariant& Value)
{
    Values << Value;
    return *this;
}

void TQuery::Run()
{
    if (!Prepared && !Q.prepare(Statement))
        Fail(QStringLiteral("prepare \"%1\"").arg(Statement), Q.lastError(), FilePath);
    Prepared = true;
    for (int i = 0; i < Values.size(); ++i)
        Q.bindValue(i, Values[i]);
    if (!Q.exec())
        Fail(QStringLiteral("\"%1\"").arg(Statement), Q.lastError(), FilePath);
}

void TQuery::Open()
{
    Run();
}

void TQuery::Execute()
{
    Run();
    Q.finish();
    Values.clear();
}

bool TQuery::Next()
{
    if (Q.next())
        return true;
    const QSqlError error = Q.lastError();
    if (error.type() != QSqlError::NoError)
        Fail(QStringLiteral("%1: reading \"%2\" stopped").arg(FilePath, Statement), error,
             FilePath);
    return false;
}

TRowReader::TRowReader(TDbConnection& Connection, const QString& Sql)
    : FilePath(Connection.Path()), Statement(Sql)
{
    sqlite3* db = Connection.Handle();
    const QByteArray text = Sql.toUtf8();
    const int code = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &Stmt, nullptr);
    if (code != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(Stmt);
        Stmt = nullptr;
        throw EDbError(QStringLiteral("prepare \"%1\": %2").arg(Statement, error).toStdString(),
                       FilePath, code & 0xFF);
    }
}

TRowReader::~TRowReader()
{
    sqlite3_finalize(Stmt);
}

bool TRowReader::Next()
{
    if (!Stmt)
        return false; // a statement of only comments or blanks
    const int code = sqlite3_step(Stmt);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw EDbError(
        QStringLiteral("%1: reading \"%2\" stopped: %3")
            .arg(FilePath, Statement, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(Stmt))))
            .toStdString(),
        FilePath, code & 0xFF);
}

TDbType TRowReader::Type(int Column) const
{
    switch (sqlite3_column_type(Stmt, Column)) {
    case SQLITE_INTEGER: return TDbType::Integer;
    case SQLITE_FLOAT: return TDbType::Float;
    case SQLITE_BLOB: return TDbType::Blob;
    case SQLITE_NULL: return TDbType::Null;
    default: return TDbType::Text;
    }
}

// The fast paths take the column's value once and read it with SQLite's
// value functions: one call into the connection per value instead of one
// for its type and one for its contents.  The reader's connection is used
// on its own thread only, as such a value requires.
//
// Qt SQL keeps an integer as a qlonglong and a real as a double; their
// conversions to int, qint64 and double are plain casts, so those take no
// QVariant.  Every other case goes through the QVariant TQuery would hold.
int TRowReader::Int(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(Stmt, Column);
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return int(sqlite3_value_int64(value));
    return Value(Column).toInt();
}

qint64 TRowReader::Int64(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(Stmt, Column);
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    return Value(Column).toLongLong();
}

double TRowReader::Double(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(Stmt, Column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    default: return Value(Column).toDouble();
    }
}

namespace {

bool IsAscii(const unsigned char* Bytes, int Size)
{
    int i = 0;
    for (; i + 8 <= Size; i += 8) {
        quint64 word;
        std::memcpy(&word, Bytes + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < Size; ++i)
        if (Bytes[i] >= 0x80)
            return false;
    return true;
}

} // namespace

QString TRowReader::Text(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(Stmt, Column);
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return Value(Column).toString();
    // Plain ASCII is the same in UTF-8 and UTF-16: it is widened here
    // instead of SQLite converting the value to UTF-16 in a buffer of its own.
    const unsigned char* bytes = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (bytes && IsAscii(bytes, size))
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes), size);
    return Value(Column).toString();
}

// As Qt SQL's SQLite driver reads a column (with TQuery's default precision).
QVariant TRowReader::Value(int Column) const
{
    switch (sqlite3_column_type(Stmt, Column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(Stmt, Column)),
                          sqlite3_column_bytes(Stmt, Column));
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(Stmt, Column));
    case SQLITE_FLOAT: return sqlite3_column_double(Stmt, Column);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(Stmt, Column));
        return QString(text,
                       qsizetype(sqlite3_column_bytes16(Stmt, Column)) / qsizetype(sizeof(QChar)));
    }
    }
}
