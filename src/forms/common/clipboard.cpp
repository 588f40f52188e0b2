/*
 * Puts text on the clipboard and builds the status-bar note that reports it: the number of lines
 * when there are several, and the first non-empty line, trimmed and shortened.
 */
#include "forms/common/clipboard.h"

#include "map/galaxy.h"

#include <QClipboard>
#include <QGuiApplication>

QString CopiedText(const QString& Text)
{
    constexpr int Shown = 60;
    const QStringList lines = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString first = lines.value(0).trimmed();
    if (first.size() > Shown)
        first = first.left(Shown - 1) + QChar(0x2026);
    if (lines.size() > 1)
        return QStringLiteral("copied to the clipboard: %1 lines, from %2")
            .arg(lines.size())
            .arg(first);
    return QStringLiteral("copied to the clipboard: %1").arg(first);
}

void CopyToClipboard(const QString& Text, TGalaxy* Galaxy)
{
    QGuiApplication::clipboard()->setText(Text);
    if (Galaxy && Galaxy->Host())
        Galaxy->Host()->SetStatusText(CopiedText(Text), false);
}
