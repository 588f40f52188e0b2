/*
 * Keeps refresh tokens in the desktop secret store, one entry per character id, with FSession as
 * an in-memory fallback when the store is off or a write to it fails. Read, Write and Remove
 * answer only through their callbacks: the session path posts the answer with a zero-delay timer,
 * and the keychain path answers from the job's finished signal. Read prefers a session copy over
 * the store, and a successful store write drops that copy so that later reads go to the store.
 */
#include "net/tokenstore.h"

#include <qt6keychain/keychain.h>

#include <QTimer>

namespace {

// The entry name of a character is its id in decimal: 90000001 gives "90000001".
QString Key(qint64 CharacterId)
{
    return QString::number(CharacterId);
}

// Configures a job: never the plain-text fallback some platforms offer.
template <typename TJob>
TJob* MakeJob(QObject* Parent, qint64 CharacterId)
{
    auto* job = new TJob(QString::fromLatin1(TTokenStore::Service), Parent);
    // The job deletes itself after finished, so it is touched only inside the finished handler.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(Key(CharacterId));
    return job;
}

} // namespace

TTokenStore::TTokenStore(bool UseSecretStore, QObject* Parent)
    : QObject(Parent), FUseSecretStore(UseSecretStore), FSessionOnly(!UseSecretStore)
{}

void TTokenStore::Read(qint64 CharacterId, TReadDone Done)
{
    const auto session = FSession.constFind(CharacterId);
    // A session copy answers even when the secret store is used, because after a failed write the
    // token lives only here.
    if (session != FSession.constEnd() || !FUseSecretStore) {
        const QString token = session != FSession.constEnd() ? *session : QString();
        // Posted rather than called, so Done never runs before Read returns, as on the keychain
        // path.
        QTimer::singleShot(0, this, [Done, token] {
            Done(token, token.isEmpty() ? tr("No sign-in is kept for this character.") : QString());
        });
        return;
    }
    auto* job = MakeJob<QKeychain::ReadPasswordJob>(this, CharacterId);
    connect(job, &QKeychain::Job::finished, this, [job, Done] {
        // A stored entry with empty text counts as no sign-in, the same as a missing entry.
        if (job->error() == QKeychain::NoError && !job->textData().isEmpty())
            Done(job->textData(), QString());
        else if (job->error() == QKeychain::EntryNotFound || job->error() == QKeychain::NoError)
            Done(QString(), tr("No sign-in is kept for this character."));
        else
            Done(QString(), tr("The secret store did not answer: %1").arg(job->errorString()));
    });
    job->start();
}

void TTokenStore::Write(qint64 CharacterId, const QString& Token, TWriteDone Done)
{
    if (!FUseSecretStore) {
        FSession.insert(CharacterId, Token);
        QTimer::singleShot(0, this, [Done] {
            Done(false, tr("No secret store is used: the sign-in lasts for this session only."));
        });
        return;
    }
    auto* job = MakeJob<QKeychain::WritePasswordJob>(this, CharacterId);
    job->setTextData(Token);
    connect(job, &QKeychain::Job::finished, this, [this, job, CharacterId, Token, Done] {
        if (job->error() == QKeychain::NoError) {
            FSession.remove(CharacterId);
            Done(true, QString());
            return;
        }
        // Never reset: once a write fails, SessionOnly stays true for this object even if a later
        // write succeeds.
        FSessionOnly = true;
        FSession.insert(CharacterId, Token);
        Done(false, tr("No secret store answers (%1): the sign-in lasts for this session only.")
                        .arg(job->errorString()));
    });
    job->start();
}

void TTokenStore::Remove(qint64 CharacterId, std::function<void()> Done)
{
    // Dropped at once, before the store delete finishes, so a Read in between finds no session
    // copy.
    FSession.remove(CharacterId);
    if (!FUseSecretStore) {
        if (Done)
            QTimer::singleShot(0, this, Done);
        return;
    }
    auto* job = MakeJob<QKeychain::DeletePasswordJob>(this, CharacterId);
    // Done runs whatever the delete's outcome; errors are not reported, a missing entry among
    // them.
    connect(job, &QKeychain::Job::finished, this, [Done] {
        if (Done)
            Done();
    });
    job->start();
}
