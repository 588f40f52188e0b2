#include "library/applog.h"

#include "library/errors.h"
#include "library/textlines.h"

#include <QDateTime>
#include <QMutexLocker>

TAppLog::TAppLog(QString FileName) : FFileName(std::move(FileName))
{}

void TAppLog::Log(const QString& Text)
{
    QMutexLocker locker(&FLock);
    // Stamped under the lock so that lines from several threads stay in time order.
    FLines.prepend(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")) +
                   QLatin1Char(' ') + Text);
    TTextLines content;
    content.Lines.reserve(FLines.size());
    for (const QString& each : FLines)
        content.Lines.append(each.toUtf8());
    try {
        WriteTextLines(FFileName, content);
    } catch (const ECorvaneError&) {
        // Logging must never stop the operation that logs.
    }
}

QStringList TAppLog::Lines() const
{
    QMutexLocker locker(&FLock);
    return FLines;
}
