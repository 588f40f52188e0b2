#pragma once
// Access to the two SQLite databases.
//
// A TDbConnection belongs to the thread that opened it (Qt SQL connections
// must not cross threads): the main window keeps one per file, and every
// background loader opens its own.  Statements run through TQuery, one
// object per operation, with every value bound as a parameter.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

#include "library/errors.h"

struct sqlite3;
struct sqlite3_stmt;

// A failed statement: the driver's message with the statement, the file it
// ran on and SQLite's primary result code (SQLITE_BUSY, SQLITE_FULL ...; 0
// when unknown), so that callers can tell the user what went wrong.
class EDbError : public ECorvaneError {
public:
    EDbError(const std::string& Message, QString File, int Code)
        : ECorvaneError(Message), File(std::move(File)), Code(Code)
    {}
    QString File;
    int Code;
};

// Why a database could not be opened or written, told apart because each
// asks something else of the user: a full disk or a locked file is no damage,
// and moving a sound custom.db aside would hide the user's notes.
enum class TDbTrouble {
    Other,
    DiskFull,  // no space left on the disk holding the file
    ReadOnly,  // the file or its folder cannot be written
    InUse,     // another program holds the file locked
    DiskError, // the disk failed a read or write, with space left
    Damaged    // the file is not a database, or not one of ours
};

// The trouble behind SQLite's result code (primary or extended) for the
// database at Path; the free space on its disk tells a full disk from an
// input/output error.
TDbTrouble ClassifyDbError(int Code, const QString& Path);

enum class TDbKind {
    Map,   // map.db: must exist and hold the universe tables
    Custom // custom.db: created from its schema when the file does not exist
};

class TDbConnection {
public:
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    // Opens (or, for a missing custom.db, creates) the database at Path on
    // the calling thread.  Returns null and fills Error when the file cannot
    // be used: missing map.db, a file that is not a database, a schema that
    // lacks the expected tables.
    // ReadOnly connections never change the file (a missing custom.db is
    // then an error too).
    // Trouble, when given, tells what kind of failure it was.
    static std::unique_ptr<TDbConnection> Open(const QString& Path, TDbKind Kind,
                                               QString* Error = nullptr, bool ReadOnly = false,
                                               TDbTrouble* Trouble = nullptr);

    // Creates the file Path (which must not exist) and runs Script in it,
    // e.g. a schema followed by rows.  False with Error set on failure.
    static bool CreateDatabase(const QString& Path, const QString& Script,
                               QString* Error = nullptr);

    // A second connection to the same file for another thread.
    std::unique_ptr<TDbConnection> OpenAnother(QString* Error = nullptr) const;

    QSqlDatabase& Database() { return Db; }
    // SQLite's own handle of the connection (Qt SQL's driver links the same
    // SQLite library as this program does), for TRowReader.
    sqlite3* Handle();
    const QString& Path() const { return FilePath; }
    TDbKind Kind() const { return DbKind; }
    bool IsReadOnly() const { return ReadOnlyMode; }

    // Runs every statement of Sql (separated by ";" at line ends) inside one
    // transaction.  Throws ECorvaneError on failure, after rolling back.
    void ExecScript(const QString& Sql);

    // Runs Work inside one transaction: committed when it returns, rolled
    // back when it throws (the exception is passed on).  The transaction
    // takes the write lock at once (BEGIN IMMEDIATE): a writer that would
    // otherwise find the file changed under its reads and fail at once
    // waits for the busy timeout instead.
    template <class F>
    void InTransaction(F&& Work);

private:
    // Unchangeable: read as it is, without the files SQLite keeps beside a
    // database (see Open); implies readOnly.
    TDbConnection(QString path, TDbKind kind, QString name, bool readOnly,
                  bool unchangeable = false);
    void SetUpJournal();
    void Begin();
    void Commit();
    void Rollback();

    QString FilePath;
    TDbKind DbKind;
    bool ReadOnlyMode;
    QString ConnectionName;
    QSqlDatabase Db;
};

// One statement on one connection.  Values are always bound:
//   TQuery q(conn, "select noteText from systemNotes where systemID = ?");
//   q.Bind(id); q.Open(); while (q.Next()) use(q.Text(0));
// Failures throw EDbError with the driver's message and the statement; a
// row that cannot be read (a damaged page) is a failure of Next, never a
// silent end of the rows.
class TQuery {
public:
    TQuery(TDbConnection& Connection, const QString& Sql);

    // Replaces the statement; previous bindings are dropped.
    void SetSql(const QString& Sql);
    TQuery& Bind(const QVariant& Value);

    void Open(); // a statement that returns rows
    // A statement that changes data.  The bindings are dropped afterwards and
    // the statement stays prepared: Bind and Execute again for the next row.
    void Execute();
    // The next row; false after the last.  Throws EDbError when reading
    // stops on an error.
    bool Next();

    QVariant Value(int Column) const { return Q.value(Column); }
    QVariant Value(const QString& Column) const { return Q.value(Column); }
    int Int(int Column) const { return Q.value(Column).toInt(); }
    qint64 Int64(int Column) const { return Q.value(Column).toLongLong(); }
    double Double(int Column) const { return Q.value(Column).toDouble(); }
    QString Text(int Column) const { return Q.value(Column).toString(); }
    bool IsNull(int Column) const { return Q.isNull(Column); }
    int RowsAffected() const { return Q.numRowsAffected(); }

private:
    void Run();
    QString FilePath;
    QSqlQuery Q;
    QString Statement;
    QVariantList Values;
    bool Prepared = false;
};

// How SQLite holds a column's value in the current row.
enum class TDbType { Integer, Float, Text, Blob, Null };

// One statement that returns rows, stepped through SQLite itself: for reading
// many rows, each value read where SQLite keeps it and only when asked for,
// where TQuery copies every column of every row into a QVariant first.  The
// accessors convert exactly as TQuery's do (Qt SQL's rules), so that both
// read the same rows alike.  It takes no bound values.  Failures throw
// EDbError as TQuery's do.  It is used on its connection's thread, and the
// connection outlives it.
//   TRowReader r(conn, "select regionID, regionName from regions");
//   while (r.Next()) use(r.Int(0), r.Text(1));
class TRowReader {
public:
    TRowReader(TDbConnection& Connection, const QString& Sql); // prepares the statement
    ~TRowReader();
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    // The next row; false after the last.  Throws EDbError when reading
    // stops on an error (a damaged page), never a silent end of the rows.
    bool Next();

    TDbType Type(int Column) const;
    bool IsNull(int Column) const { return Type(Column) == TDbType::Null; }
    int Int(int Column) const;
    qint64 Int64(int Column) const;
    double Double(int Column) const;
    QString Text(int Column) const;
    // The value as TQuery::Value gives it.
    QVariant Value(int Column) const;

private:
    QString FilePath;
    QString Statement;
    sqlite3_stmt* Stmt = nullptr;
};

template <class F>
void TDbConnection::InTransaction(F&& Work)
{
    Begin();
    try {
        Work();
    } catch (...) {
        Rollback();
        throw;
    }
    Commit();
}
