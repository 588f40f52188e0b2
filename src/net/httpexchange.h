#pragma once
// One bounded HTTP request of any method, run on the calling thread's event
// loop (nothing blocks): the answer comes with its status code and headers,
// whatever the code, so that callers can read caching and rate-limit
// headers.  The bounds are those of the HTTP worker (THTTPLimits): a time-out
// for the whole request, a size cap on the body, only http and https
// addresses, redirects only for GET and never from https down to http.
#include "net/httpworker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QObject;

struct THTTPCall {
    QByteArray Method = "GET";
    QString URL;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray ContentType; // with a body
    QByteArray Body;
};

struct THTTPAnswer {
    int Code = 0; // the HTTP status; 0 when no answer came
    QByteArray Body;
    QHash<QByteArray, QByteArray> Headers; // names in lower case
    // Why no usable answer came (no connection, time-out, too large, not a
    // web address); empty when an answer of any code came within bounds.
    QString Error;
    QByteArray Header(const char* Name) const { return Headers.value(QByteArray(Name)); }
};

using THTTPDone = std::function<void(const THTTPAnswer& Answer)>;

// Starts Call through Manager; Done runs once, on Manager's thread, unless
// Context is destroyed first (the request is then abandoned and Done never
// runs).
void StartHTTPCall(QNetworkAccessManager& Manager, const THTTPCall& Call, const THTTPLimits& Limits,
                   QObject* Context, THTTPDone Done);

// application/x-www-form-urlencoded text of the pairs, every value
// percent-encoded.
QByteArray FormBody(const QList<QPair<QString, QString>>& Fields);
