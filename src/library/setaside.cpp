#include "library/setaside.h"

#include "library/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SetAsideBinaryFile(const QString& Path)
{
    // The first megabyte tells; a settings file is far smaller.
    QByteArray bytes;
    QString error;
    const TFileReadResult read = ReadRegularFileStart(Path, 1 << 20, bytes, &error);
    if (read == TFileReadResult::Missing)
        return {};
    // A pipe or a device is never waited on nor moved: the name is the
    // user's to sort out, and settings start from their defaults.
    if (read == TFileReadResult::Unreadable)
        return QStringLiteral("%1 not read (%2): settings start from their defaults")
            .arg(QFileInfo(Path).fileName(), error);
    // Text has no NUL bytes and few control bytes; a settings file written by
    // hand may hold a stray one, so only a tenth counts as binary.
    qsizetype control = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            control = bytes.size(); // binary whatever the rest holds
        else if (b < 32 && b != '\t' && b != '\r' && b != '\n')
            ++control;
    }
    if (bytes.isEmpty() || control * 10 < bytes.size())
        return {};
    const QString name = QFileInfo(Path).fileName();
    const QString bad = Path + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(Path, bad))
        return QStringLiteral("%1 is not a text file and could not be moved aside (%2): "
                              "settings start from their defaults")
            .arg(name, QDir::toNativeSeparators(Path));
    return QStringLiteral("%1 is not a text file: kept as %2, a clean one is written at exit")
        .arg(name, QFileInfo(bad).fileName());
}
