// The game-log parser over whole files: the input is a log as the game
// writes it (UTF-8, or re-encoded as UTF-16 little-endian with its byte
// order mark), read through the header and the backward tail reader with
// small and large blocks. The answer must not depend on the block size.
#include "fuzzfiles.h"
#include "tracking/logparser.h"

#include <cstdint>

namespace {

bool Same(const TLogParseResult& A, const TLogParseResult& B)
{
    return A.Kind == B.Kind && A.Name == B.Name && A.Target == B.Target && A.Error == B.Error;
}

bool KnownSystem(const QString& Name)
{
    return Name == QLatin1String("Jita") || Name == QLatin1String("Old Man Star") ||
           Name == QLatin1String("Ex-1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 2)
        return 0;
    // Two leading bytes choose the encoding, the small block size and
    // whether system names are known.
    const bool utf16 = Data[0] & 1;
    const bool names = Data[0] & 2;
    const qint64 smallBlock = 1 + Data[1] % 97;
    const QByteArray raw(reinterpret_cast<const char*>(Data + 2), qsizetype(Size - 2));
    QByteArray content = raw;
    if (utf16) {
        const QString text = QString::fromUtf8(raw);
        content = QByteArray("\xFF\xFE", 2) +
                  QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    static const QString path = ScratchFile("gamelog.txt");
    WriteScratch(path, content);

    TLogParser large;
    TLogParser small;
    small.BlockSize = smallBlock;
    small.HeaderBytes = 1 + Data[1] % 200;
    large.HeaderBytes = small.HeaderBytes;
    if (names)
        large.IsSystemName = small.IsSystemName = KnownSystem;
    const TLogParseResult a = large.ParseFile(path);
    const TLogParseResult b = small.ParseFile(path);
    FUZZ_CHECK(a.Error.isEmpty());
    FUZZ_CHECK(Same(a, b));

    // Every line on its own never throws and never names a target for an
    // unrecognised line.
    const TLogLine line = large.ParseLine(QString::fromUtf8(raw.left(4096)));
    FUZZ_CHECK(line.Kind != TLogLineKind::Unrecognised || line.Target.isEmpty());
    large.ParseText(QString::fromUtf8(raw));
    return 0;
}
