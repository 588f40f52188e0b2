#pragma once
// The one-shot listener on 127.0.0.1 that takes the sign-in page's answer
// (the browser is sent to http://127.0.0.1:<port>/callback?code=…&state=…).
// It accepts one answer carrying the expected state and then stops
// listening; a request for another path or without a code is refused with
// 400/404 and the listener goes on waiting; an answer with another state, or
// the sign-in page's own refusal (?error=…), ends the sign-in with Failed.
// Every request is read with a size cap and a time limit; the whole wait has
// a limit too.  Main thread.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

class TCallbackListener : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRequestBytes = 8192;
    static constexpr int RequestTimeoutMs = 10000;

    explicit TCallbackListener(QObject* Parent = nullptr);

    // Listens on 127.0.0.1:Port for an answer carrying State, for at most
    // WaitMs.  False (with Error()) when the port cannot be taken.
    bool Listen(quint16 Port, const QByteArray& State, int WaitMs = 5 * 60 * 1000);
    quint16 Port() const { return FServer.serverPort(); }
    bool Listening() const { return FServer.isListening(); }
    const QString& Error() const { return FError; }
    // Stops listening; nothing more is signalled.
    void Stop();

Q_SIGNALS:
    // Once, with the authorisation code.
    void Answered(const QByteArray& Code);
    // Once, with what went wrong; the listener has stopped.
    void Failed(const QString& Message);

private:
    void Read(QTcpSocket* Socket);
    void Reply(QTcpSocket* Socket, int Code, const QByteArray& Reason, const QString& Text);
    void Finish(); // stops listening and drops every open connection but those answering

    QTcpServer FServer;
    QTimer FDeadline;
    QByteArray FState;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    bool FDone = false;
    QString FError;
};
