/*
 * Runs a small HTTP server on the loopback address that waits for one GET /callback request and
 * reports either its code through Answered or a failure through Failed. The constructor gives each
 * accepted socket its own buffer in FBuffers and a time limit, and Read collects bytes until the
 * headers end, then checks the request line, path, state and code, answering each socket through
 * Reply. Finish is reached from Stop, from the deadline and from every request that ends the
 * sign-in; it sets FDone, so requests still arriving on open sockets get 409. Listen starts each
 * wait and resets FState and FDone.
 */
#include "net/callbacklistener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

TCallbackListener::TCallbackListener(QObject* Parent) : QObject(Parent)
{
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, [this] {
        // Finish stops the timer, but a timeout already queued would otherwise signal Failed after
        // the sign-in had ended.
        if (FDone)
            return;
        Finish();
        emit Failed(tr("No answer came from the sign-in page in time; sign in again."));
    });
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal may stand for several.
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            // Not a child: an answer being written outlives the listener,
            // which goes as soon as the sign-in has its code.
            socket->setParent(nullptr);
            // A request may come in several readyRead chunks, so each socket collects its own
            // bytes here.
            FBuffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Drops the buffer when the socket goes, so FBuffers never keeps a pointer to a
            // deleted socket.
            connect(socket, &QObject::destroyed, this, [this, socket] { FBuffers.remove(socket); });
            // A client that says too little, too slowly, is dropped.
            QTimer::singleShot(RequestTimeoutMs, socket, [socket] {
                // The socket is the timer's context, so a socket deleted earlier cancels this;
                // otherwise it is cut off whether or not its answer was sent.
                socket->abort();
                socket->deleteLater();
            });
        }
    });
}

bool TCallbackListener::Listen(quint16 Port, const QByteArray& State, int WaitMs)
{
    FState = State;
    FDone = false;
    // Port 0 lets the system pick a free port, which Port() then tells.
    if (!FServer.listen(QHostAddress::LocalHost, Port)) {
        FError = tr("Cannot listen on 127.0.0.1 port %1: %2").arg(Port).arg(FServer.errorString());
        return false;
    }
    // The deadline runs only once the port is taken.
    FDeadline.start(WaitMs);
    return true;
}

void TCallbackListener::Stop()
{
    FDone = true;
    Finish();
}

void TCallbackListener::Finish()
{
    FDone = true;
    FDeadline.stop();
    FServer.close();
}

void TCallbackListener::Read(QTcpSocket* Socket)
{
    QByteArray& buffer = FBuffers[Socket];
    // Reads only up to one byte past the cap, so an oversized request is noticed without holding
    // more; with 8000 bytes buffered, at most 193 more are read.
    buffer += Socket->read(MaxRequestBytes + 1 - buffer.size());
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > MaxRequestBytes)
            Reply(Socket, 431, "Request Header Fields Too Large", tr("The request is too large."));
        return;
    }
    // From here this socket's further data is ignored: Read handles each request once, and a body
    // is never read.
    disconnect(Socket, &QTcpSocket::readyRead, this, nullptr);
    // A valid request line splits into exactly three parts, such as "GET /callback?code=…&state=…
    // HTTP/1.1".
    const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
    if (line.size() != 3 || line[0] != "GET" || !line[2].startsWith("HTTP/1.")) {
        Reply(Socket, 400, "Bad Request", tr("This address only takes the sign-in answer."));
        return;
    }
    const QUrl target(QString::fromLatin1(line[1]), QUrl::StrictMode);
    if (!target.isValid() || target.path() != QLatin1String("/callback")) {
        Reply(Socket, 404, "Not Found", tr("This address only takes the sign-in answer."));
        return;
    }
    if (FDone) {
        Reply(Socket, 409, "Conflict", tr("This sign-in has already been answered."));
        return;
    }
    const QUrlQuery query(target);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    // An error whose state is missing falls through to 400 below, and one with another state falls
    // through to the mismatch below.
    if (!error.isEmpty() && state.toLatin1() == FState) {
        const QString message = tr("The sign-in page refused: %1").arg(error.left(200));
        Reply(Socket, 200, "OK", message);
        Finish();
        emit Failed(message);
        return;
    }
    // Refused without ending the sign-in, so a stray request does not stop the wait.
    if (state.isEmpty() || (code.isEmpty() && error.isEmpty())) {
        Reply(Socket, 400, "Bad Request", tr("The answer has no code or state."));
        return;
    }
    if (state.toLatin1() != FState) {
        const QString message =
            tr("The sign-in answer does not belong to this sign-in (its state differs); "
               "nothing was accepted. Sign in again.");
        Reply(Socket, 400, "Bad Request", message);
        Finish();
        emit Failed(message);
        return;
    }
    // The reply is written before signalling; the socket has no parent, so it still sends even if
    // a receiver deletes the listener.
    Reply(Socket, 200, "OK", tr("Corvane has the answer; you may close this page."));
    Finish();
    emit Answered(code.toLatin1());
}

void TCallbackListener::Reply(QTcpSocket* Socket, int Code, const QByteArray& Reason,
                              const QString& Text)
{
    // Plain text: nothing from the request is echoed as markup.
    const QByteArray body = Text.toUtf8() + '\n';
    Socket->write("HTTP/1.1 " + QByteArray::number(Code) + ' ' + Reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Content-Length and "Connection: close" tell the browser where the answer ends; once
    // disconnected, the socket deletes itself.
    Socket->disconnectFromHost();
}
