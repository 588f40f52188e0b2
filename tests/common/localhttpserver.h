#pragma once
// A small HTTP server on 127.0.0.1 for tests of the online services: it
// serves a few fixed paths (answers, errors, redirects, a body over any cap,
// a server that never answers) and whatever answers a test sets, and records
// every request target it was asked for.  It runs on the test's main thread.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class TLocalHTTPServer : public QObject {
public:
    TLocalHTTPServer()
    {
        if (!Server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen on 127.0.0.1");
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                Held << socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
        // Path -> full answer (status line, headers, body).
        Answers["/ok"] = Answer(200, "OK", "hello");
        Answers["/redirect"] = "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n";
        Answers["/loop"] = "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
        Answers["/404"] = Answer(404, "Not Found", "no such page");
        Answers["/503"] = Answer(503, "Service Unavailable", "later");
        // Declares a body far over any cap a test sets; sends only the start.
        Answers["/big"] =
            "HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n" + QByteArray(4096, 'x');
    }

    static QByteArray Answer(int Code, const QByteArray& Reason, const QByteArray& Body)
    {
        return "HTTP/1.1 " + QByteArray::number(Code) + " " + Reason +
               "\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body;
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Server.serverPort()); }
    QString URL(const QString& Path) const { return Base() + Path; }

    // Paths that get their answer only after DelayMs.
    QHash<QByteArray, int> DelayMs;
    QHash<QByteArray, QByteArray> Answers;
    QList<QByteArray> Requests; // request targets (path and query), in order

private:
    void Read(QTcpSocket* Socket)
    {
        QByteArray& buffer = Buffers[Socket];
        buffer += Socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0 || Served.contains(Socket))
            return;
        Served << Socket;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QByteArray target = requestLine.value(1);
        Requests << target;
        const QByteArray path =
            target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        if (path == "/hang")
            return; // holds the connection and never answers
        if (path == "/stream") {
            Stream(Socket); // no length: sends until the client gives up
            return;
        }
        const QByteArray answer = Answers.value(path, Answer(404, "Not Found", ""));
        QPointer<QTcpSocket> socket(Socket);
        QTimer::singleShot(DelayMs.value(path, 0), this, [socket, answer] {
            if (socket) {
                socket->write(answer);
                socket->disconnectFromHost();
            }
        });
    }

    void Stream(QTcpSocket* Socket)
    {
        Socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        QPointer<QTcpSocket> socket(Socket);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [socket, timer] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                timer->deleteLater();
                return;
            }
            if (socket->bytesToWrite() < 256 * 1024)
                socket->write(QByteArray(64 * 1024, 'y'));
        });
        timer->start(1);
    }

    QTcpServer Server;
    QList<QTcpSocket*> Held;
    QList<QTcpSocket*> Served;
    QHash<QTcpSocket*, QByteArray> Buffers;
};
