// The colour table (colors.cfg): any file loads, every colour name gives a
// colour, and a table written back loads with the same colours.
#include "fuzzfiles.h"
#include "model/colors.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const QString path = ScratchFile("colors.cfg");
    WriteScratch(path, QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));

    TColorObj first;
    first.LoadColors(path);
    FUZZ_CHECK(first.LoadError().isEmpty());
    first.SetColor(QStringLiteral("Fuzz"), 0x123456);
    first.SaveColors();
    const QStringList names = first.ColorNames();

    TColorObj second;
    second.LoadColors(path);
    FUZZ_CHECK(second.ColorNames() == names);
    for (const QString& name : names)
        FUZZ_CHECK(second.GetColor(name) == first.GetColor(name));
    FUZZ_CHECK(second.GetColor(QStringLiteral("Fuzz")) == 0x123456);
    return 0;
}
