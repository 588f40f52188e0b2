#pragma once
// Where the refresh tokens of signed-in characters are kept: the desktop's
// secret store (through QtKeychain, service "Corvane", one entry per
// character id), shared by the desktop program and corvane-cli.  When no
// secret store answers, a token lives in this object only, for the session,
// and SessionOnly() says so; it is never written to a file or a log.
// Main thread; every answer comes later, through the callback.
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class TTokenStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Service = "Corvane";

    // UseSecretStore false: keep every token for the session only (tests of
    // that path; a store that must not touch the user's keyring).
    explicit TTokenStore(bool UseSecretStore = true, QObject* Parent = nullptr);

    // Token empty and Error set when there is none.
    using TReadDone = std::function<void(const QString& Token, const QString& Error)>;
    // Kept: true when the secret store holds it, false when it lives for
    // this session only (Warning says why).
    using TWriteDone = std::function<void(bool Kept, const QString& Warning)>;

    void Read(qint64 CharacterId, TReadDone Done);
    void Write(qint64 CharacterId, const QString& Token, TWriteDone Done);
    void Remove(qint64 CharacterId, std::function<void()> Done = {});

    // True once the secret store failed to answer (or was not used).
    bool SessionOnly() const { return FSessionOnly; }

private:
    bool FUseSecretStore;
    bool FSessionOnly = false;
    QHash<qint64, QString> FSession;
};
