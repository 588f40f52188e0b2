// Jump bridge text, pasted or imported: any text is read without a crash,
// a hang or a memory blow-up; the bridges found join two known systems,
// each once; lines quoted back are cut short; and the bridges written out
// read back the same.
#include "fuzzfiles.h"

#include "model/bridges.h"
#include "model/universe.h"

#include <QHash>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A few systems, names with a space and a hyphen among them.
struct TNames {
    std::vector<std::unique_ptr<TSystem>> Systems;
    QHash<QString, TSystem*> ByName;
    TNames()
    {
        const char* const names[] = {"Jita", "Amarr", "New Caldari", "1DQ1-A", "J100001", "a"};
        int32_t id = FirstSystemID;
        for (const char* name : names) {
            auto system = std::make_unique<TSystem>(nullptr);
            system->Name = QString::fromLatin1(name);
            system->SystemID = id++;
            ByName.insert(system->Name.toLower(), system.get());
            Systems.push_back(std::move(system));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const TNames names;
    const auto lookup = [](const QString& Name) { return names.ByName.value(Name.toLower()); };
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    // The first bridge is known already: repeats of it count as duplicates.
    const std::vector<TJumpBridge> known{
        {names.Systems[0].get(), names.Systems[1].get(), true, QString()}};
    const TBridgeText parsed = ParseBridgeText(text, lookup, known);

    FUZZ_CHECK(parsed.Refused.isEmpty()); // inputs stay far below the bound
    for (const TJumpBridge& b : parsed.Bridges) {
        FUZZ_CHECK(b.From && b.To && b.From != b.To);
        for (const TJumpBridge& k : known)
            FUZZ_CHECK(!SameBridge(b, k));
    }
    for (size_t i = 0; i < parsed.Bridges.size(); ++i)
        for (size_t j = i + 1; j < parsed.Bridges.size() && j < i + 64; ++j)
            FUZZ_CHECK(!CoversBridge(parsed.Bridges[i], parsed.Bridges[j]) &&
                       !CoversBridge(parsed.Bridges[j], parsed.Bridges[i]));
    for (const QString& line : parsed.BadLines)
        FUZZ_CHECK(line.size() <= MaxBridgeLineLength + 40);
    for (const QString& name : parsed.UnknownNames)
        FUZZ_CHECK(!lookup(name));

    // What BridgeLine writes reads back as the same bridges.
    QStringList lines;
    for (const TJumpBridge& b : parsed.Bridges)
        lines << BridgeLine(b);
    const TBridgeText again = ParseBridgeText(lines.join(QLatin1Char('\n')), lookup);
    FUZZ_CHECK(again.Ok());
    FUZZ_CHECK(again.Bridges.size() == parsed.Bridges.size());
    for (size_t i = 0; i < again.Bridges.size(); ++i)
        FUZZ_CHECK(SameBridge(again.Bridges[i], parsed.Bridges[i]));
    return 0;
}
