#include "library/textlines.h"

#include "library/errors.h"

#include <QFile>
#include <QSaveFile>

TTextLines SplitTextLines(const QByteArray& Content)
{
    TTextLines result;
    QByteArrayView rest(Content);
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    if (rest.startsWith(QByteArrayView(Bom, 3))) {
        result.ByteOrderMark = QByteArray(Bom, 3);
        rest = rest.sliced(3);
    }
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        result.Lines.append(line.toByteArray());
    }
    return result;
}

TTextReadResult ReadTextLines(const QString& FileName, TTextLines& Out, QString* ErrorText)
{
    Out = TTextLines();
    QFile file(FileName);
    if (!file.exists())
        return TTextReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (ErrorText != nullptr)
            *ErrorText = file.errorString();
        return TTextReadResult::Unreadable;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (ErrorText != nullptr)
            *ErrorText = file.errorString();
        return TTextReadResult::Unreadable;
    }
    Out = SplitTextLines(content);
    return TTextReadResult::Read;
}

void WriteTextLines(const QString& FileName, const TTextLines& Content)
{
    QByteArray data = Content.ByteOrderMark;
    for (const QByteArray& line : Content.Lines) {
        data += line;
        data += "\r\n";
    }
    QSaveFile file(FileName);
    // A writable file in a folder we may not create files in is still written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ECorvaneError(QStringLiteral("unable to write %1: %2")
                                .arg(FileName, file.errorString())
                                .toStdString());
}
