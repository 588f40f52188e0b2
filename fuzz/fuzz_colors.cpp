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
    QList<TColor> colors;
    for (const QString& name : first.ColorNames())
        colors << first.GetColor(name);
    first.SetColor(QStringLiteral("Fuzz"), 0x123456);
    first.SaveColors();

    TColorObj second;
    second.LoadColors(path);
    FUZZ_CHECK(second.ColorNames() == first.ColorNames());
    for (qsizetype i = 0; i < colors.size(); ++i)
        FUZZ_CHECK(second.GetColor(first.ColorNames().at(i)) ==
                   first.GetColor(first.ColorNames().at(i)));
    FUZZ_CHECK(second.GetColor(QStringLiteral("Fuzz")) == 0x123456);
    return 0;
}
