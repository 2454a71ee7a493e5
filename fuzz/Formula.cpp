// The formula compiler and its interpreter on five small bars: any text compiles or fails with a text, and a
// run never leaves a value that is not a finite number.

#include "gongsi.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>

namespace {

void Feed(TGS& Engine, std::string_view Name, std::initializer_list<double> Values)
{
    const std::vector<double> V(Values);
    Engine.AppendData(Name, V.data(), static_cast<int>(V.size()));
}

} // namespace

TARNVALE_FUZZ_TARGET(Formula)
{
    if (Size > 4096)
        return 0; // a formula is a few lines; longer texts only slow the search
    TGS Engine;
    Feed(Engine, "Close", { 1, 3, 2, 5, 4 });
    Feed(Engine, "Open", { 2, 2, 3, 4, 5 });
    Feed(Engine, "High", { 2, 4, 3, 6, 6 });
    Feed(Engine, "Low", { 0, 2, 1, 4, 4 });
    Feed(Engine, "Vol", { 10, 20, 30, 40, 50 });
    Feed(Engine, "Date", { 20120101, 20120102, 20120103, 20120104, 20120105 });
    Feed(Engine, "Time", { 930, 1000, 1130, 1300, 1505 });
    const std::string Text(FuzzSupport::Text(Data, Size));
    if (!Engine.CompileText(Text)) {
        if (Engine.ErrorText.empty())
            std::abort();
        return 0;
    }
    const int Stop = Engine.Execute();
    if (Stop < -1 || Stop > static_cast<int>(Engine.Program.size()))
        std::abort();
    for (int K = 0; K < Engine.Vars.Count(); ++K) {
        const Tbian* Series = Engine.Vars.Item(K);
        for (int I = 0; I < Engine.GetDataCount() && I < static_cast<int>(Series->Values.size()); ++I)
            if (!std::isfinite(Series->Values[static_cast<size_t>(I)]))
                std::abort();
    }
    return 0;
}
