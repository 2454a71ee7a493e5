/*
 * Checks an indicator text: a fresh engine gets three six-value sample series named Close, Date
 * and Time, then compiles the text. The engine's collected messages are passed on whether or not
 * the compile succeeded, and only the compile result is returned.
 */
#include "UIndTestCompile.h"

#include "gongsi.h"

#include <array>

bool IndicatorTestCompile(const std::string& Text, const TOnFormulaMessage& OnMessage)
{
    static constexpr std::array<double, 6> Close = { 0.191, 0.382, 0.5, 0.618, 0.809, 1.0 };
    static constexpr std::array<double, 6> Date = { 20120101, 20120101, 20120102, 20120103, 20120104, 20120105 };
    static constexpr std::array<double, 6> Time = { 1010, 1011, 1012, 1013, 1014, 1015 };
    TGS Engine;
    Engine.AppendData("Close", Close.data(), int(Close.size()));
    Engine.AppendData("Date", Date.data(), int(Date.size()));
    Engine.AppendData("Time", Time.data(), int(Time.size()));
    const bool compiled = Engine.CompileText(Text);
    if (OnMessage) {
        for (const std::string& message : Engine.TakeMessages()) {
            OnMessage(message);
        }
    }
    return compiled;
}
