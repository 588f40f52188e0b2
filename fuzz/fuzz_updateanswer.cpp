// The update server's answer, as the worker hands it on (the body read as
// UTF-8): any answer gives a verdict without raising; "Newer" only for a
// version that really is newer, and only an http or https address may be
// opened.
#include "fuzzfiles.h"
#include "library/functions.h"
#include "net/httpworker.h"
#include "net/weblinks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString own = QStringLiteral("0.1.0");

    const TUpdateAnswer answer = ParseUpdateAnswer(text);
    for (const QString& value : {answer.LatestVersion, answer.Location}) {
        FUZZ_CHECK(value == value.trimmed());
        FUZZ_CHECK(!value.contains(QLatin1Char('\n')));
        FUZZ_CHECK(value.size() <= text.size());
    }

    const TUpdateVerdict verdict = EvaluateUpdateAnswer(200, text, own);
    FUZZ_CHECK(verdict.LatestVersion == answer.LatestVersion);
    if (verdict.Kind == TUpdateVerdict::Newer)
        FUZZ_CHECK(IsNewerVersion(verdict.LatestVersion, own));
    if (verdict.LocationAllowed) {
        // The address opens trimmed of blanks and control characters.
        QString address = verdict.Location;
        while (!address.isEmpty() && address.front().unicode() <= 0x20)
            address.remove(0, 1);
        FUZZ_CHECK(verdict.Kind == TUpdateVerdict::Newer);
        FUZZ_CHECK(address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    }
    // A failed request is never taken for an answer, whatever its text.
    FUZZ_CHECK(EvaluateUpdateAnswer(HTTPFailed, text, own).Kind == TUpdateVerdict::Failed);
    return 0;
}
