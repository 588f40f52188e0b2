// The initialisation-file reader and writer (corvane.cfg, layout.cfg). Read
// → write → read gives the same values: the file as read is changed by one
// key and written back, and every value is also written into a fresh file.
// Both must read back exactly as written.
#include "fuzzfiles.h"
#include "library/errors.h"
#include "library/inifile.h"

#include <QFile>

#include <cstdint>
#include <map>
#include <utility>

namespace {

using TValues = std::map<std::pair<QString, QString>, QString>;

// Every readable value, by lower-cased section and key.
TValues Values(const TIniFile& Ini)
{
    TValues values;
    for (const QString& section : Ini.Sections())
        for (const QString& key : Ini.ReadSection(section))
            values[{section.toLower(), key.toLower()}] = Ini.ReadString(section, key, QString());
    return values;
}

// Both sets of values on stderr, for a finding.
bool Equal(const TValues& Read, const TValues& Expected)
{
    if (Read == Expected)
        return true;
    for (const auto& [label, values] : {std::pair{"read", &Read}, std::pair{"expected", &Expected}})
        for (const auto& [where, value] : *values)
            fprintf(stderr, "%s: [%s] %s = %s\n", label, qUtf8Printable(where.first),
                    qUtf8Printable(where.second), qUtf8Printable(value));
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const QString path = ScratchFile("corvane.cfg");
    static const QString fresh = ScratchFile("layout.cfg");
    WriteScratch(path, QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));

    TValues before;
    {
        TIniFile ini(path);
        FUZZ_CHECK(ini.ReadError().isEmpty());
        before = Values(ini);
        for (const QString& line : ini.IgnoredLines())
            FUZZ_CHECK(line.size() < 200);
        ini.WriteString(QStringLiteral("fuzz"), QStringLiteral("Written"), QStringLiteral(" a b "));
        before[{QStringLiteral("fuzz"), QStringLiteral("written")}] = QStringLiteral(" a b ");
        ini.UpdateFile();
    }
    FUZZ_CHECK(Equal(Values(TIniFile(path)), before));

    QFile::remove(fresh);
    TValues written;
    {
        TIniFile ini(fresh);
        for (const auto& [where, value] : before) {
            try {
                ini.WriteString(where.first, where.second, value);
                written[where] = value;
            } catch (const ECorvaneError&) {
                // A name that could not be read back is refused.
            }
        }
        ini.UpdateFile();
    }
    FUZZ_CHECK(Equal(Values(TIniFile(fresh)), written));
    return 0;
}
