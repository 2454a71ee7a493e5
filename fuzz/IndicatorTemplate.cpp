// The indicator template chartind.dat as a chart loads it: any bytes give at least one name, each trimmed and on
// a line of its own; the chart keeps each name once, upper-cased; saved and read again they stay the same; and
// the windows planned from them never pass the limit.

#include "FuncStr.h"
#include "GPIndicators.h"
#include "SysUtils.h"
#include "UDbcs.h"

#include "FuzzSupport.h"

#include <cstdlib>

namespace {

const TIndicators& Library()
{
    static TIndicators* Lib = [] {
        auto* L = new TIndicators;
        L->AddIndicator("MA", "TECHWIN:=0;\r\nX:MA(C,5);");
        L->AddIndicator("MACD", "X:EMA(C,12)-EMA(C,26);");
        L->AddIndicator("KDJ", "X:LLV(L,9);");
        return L;
    }();
    return *Lib;
}

void Check(bool Holds)
{
    if (!Holds)
        std::abort();
}

} // namespace

TARNVALE_FUZZ_TARGET(IndicatorTemplate)
{
    if (Size > 65536)
        return 0; // a template is a few lines
    FuzzSupport::EnsureApp();
    const std::vector<std::string> Read
        = ReadIndicatorTemplate(FuzzSupport::WriteInput(IndicatorTemplateName, Data, Size));
    Check(!Read.empty());
    for (const std::string& Name : Read) {
        Check(!Name.empty() && Name == Trim(Name) && Name.find('\n') == std::string::npos);
    }

    TGPIndicators Set;
    Set.SetLibrary(&Library());
    for (const std::string& Name : Read)
        Set.Add(Name, 1); // the template loader adds before the windows change
    const std::vector<std::string>& Names = Set.Names();
    Check(!Names.empty());
    for (std::size_t I = 0; I < Names.size(); ++I) {
        Check(Names[I] == AnsiUpperCase(Names[I]));
        for (std::size_t J = 0; J < I; ++J)
            Check(!SameText(Names[I], Names[J]));
    }

    const std::string Saved = FuzzSupport::WorkFolder() + "/saved.dat";
    std::string Error;
    Check(SaveIndicatorTemplate(Saved, Names, Error));
    Check(ReadIndicatorTemplate(Saved) == Names);

    constexpr int Limit = 10;
    const TIndicatorPlan Plan = Set.Plan(Limit);
    Check(Plan.Windows >= 1 && Plan.Windows <= Limit);
    Check(Plan.PaneTexts.size() == static_cast<std::size_t>(Plan.Windows - 1));
    return 0;
}
