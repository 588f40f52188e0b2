#pragma once
// The parsers read files: each input is written to a scratch file first.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A file name in a scratch folder of this process (under TMPDIR), which is
// removed at exit.
inline QString ScratchFile(const char* Name)
{
    struct TFolder {
        QString Path = QDir::temp().filePath(QStringLiteral("corvane-fuzz-%1").arg(getpid()));
        TFolder() { QDir().mkpath(Path); }
        ~TFolder() { QDir(Path).removeRecursively(); }
    };
    static const TFolder folder;
    return folder.Path + QLatin1Char('/') + QLatin1String(Name);
}

inline void WriteScratch(const QString& Path, const QByteArray& Data)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Data) != Data.size())
        std::abort();
}

// A finding: the message goes to stderr and libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
