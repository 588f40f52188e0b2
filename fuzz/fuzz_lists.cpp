// The list files (eveclient.cfg, ignorechar.cfg): any file reads as a list
// of trimmed entries, each once and of a sane length, that reads back the
// same after it is written.
#include "fuzzfiles.h"
#include "library/textlines.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const QString path = ScratchFile("eveclient.cfg");
    WriteScratch(path, QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));

    const auto key = [](const QString& entry) { return entry.toCaseFolded(); };
    const QStringList list = ReadTextList(path, key);
    QSet<QString> keys;
    for (const QString& entry : list) {
        FUZZ_CHECK(!entry.isEmpty() && entry == entry.trimmed());
        FUZZ_CHECK(entry.toUtf8().size() <= MaxTextLineLength);
        FUZZ_CHECK(!keys.contains(key(entry)));
        keys.insert(key(entry));
    }
    WriteTextList(path, list);
    FUZZ_CHECK(ReadTextList(path, key) == list);
    return 0;
}
