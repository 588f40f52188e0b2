// The agent and station criteria of corvane-cli: any values of --name,
// --level, --quality, --security and --standing are taken or refused with a
// message, never with another error; what is taken makes a statement with
// one bound value for each "?", every number finite.
#include "fuzzfiles.h"
#include "searchcriteria.h"

#include <cmath>
#include <cstdint>

namespace {

void CheckStatement(const std::optional<TSearchStatement>& Statement)
{
    if (!Statement)
        return;
    FUZZ_CHECK(Statement->Sql.count(QLatin1Char('?')) == Statement->Values.size());
    for (const QVariant& value : Statement->Values) {
        if (value.typeId() == QMetaType::Double)
            FUZZ_CHECK(std::isfinite(value.toDouble()));
        if (value.typeId() == QMetaType::QString)
            FUZZ_CHECK(value.toString().size() <= 2 * MaxNameLength + 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // One value a line, for the options in this order; an empty line leaves
    // its option out.
    static const char* const Options[] = {"--name", "--level", "--quality", "--security",
                                          "--standing"};
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size)).split('\n');
    TOptionValues values;
    for (qsizetype i = 0; i < lines.size() && i < 5; ++i)
        if (!lines[i].isEmpty())
            values.insert(QLatin1String(Options[i]), lines[i]);

    TAgentCriteria agent;
    try {
        ParseAgentValues(values, agent);
        FUZZ_CHECK(agent.Name.size() <= MaxNameLength);
        FUZZ_CHECK(std::isfinite(agent.Security) && std::isfinite(agent.Standing));
        CheckStatement(AgentStatement(agent));
    } catch (const TBadValue& bad) {
        FUZZ_CHECK(bad.Text.startsWith(QLatin1String("bad value for --")));
    }
    TStationCriteria station;
    try {
        ParseStationValues(values, station);
        FUZZ_CHECK(std::isfinite(station.Security));
        CheckStatement(StationStatement(station));
    } catch (const TBadValue& bad) {
        FUZZ_CHECK(bad.Text.startsWith(QLatin1String("bad value for --")));
    }
    return 0;
}
