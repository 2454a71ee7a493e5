/*
 * Declares every fuzz target function and gathers them into one constant table of name and
 * function pairs. A caller walks the table and calls Run on each input. A target's body reports a
 * broken check by aborting the process, not through its return value.
 */
#pragma once
// Every fuzz target by name, for the test that replays the saved findings (tests/data/fuzz/<Name>/).

#include <cstddef>
#include <cstdint>

// These names match what TARNVALE_FUZZ_TARGET expands to without TARNVALE_FUZZER_ENTRY; in the
// fuzzer build they are never defined, because each body becomes LLVMFuzzerTestOneInput.
int FuzzFrameSplitter(const uint8_t* Data, size_t Size);
int FuzzStreamPacker(const uint8_t* Data, size_t Size);
int FuzzTradingPushes(const uint8_t* Data, size_t Size);
int FuzzSoftDistribution(const uint8_t* Data, size_t Size);
int FuzzUpdateItems(const uint8_t* Data, size_t Size);
int FuzzSYSResources(const uint8_t* Data, size_t Size);
int FuzzIniFile(const uint8_t* Data, size_t Size);
int FuzzRtfReader(const uint8_t* Data, size_t Size);
int FuzzFormula(const uint8_t* Data, size_t Size);
int FuzzChartHistory(const uint8_t* Data, size_t Size);
int FuzzXmlTree(const uint8_t* Data, size_t Size);
int FuzzOrderRules(const uint8_t* Data, size_t Size);
int FuzzIndicatorTemplate(const uint8_t* Data, size_t Size);
int FuzzReportTemplate(const uint8_t* Data, size_t Size);
int FuzzFontNames(const uint8_t* Data, size_t Size);
int FuzzGPFrame(const uint8_t* Data, size_t Size);
int FuzzDeskDealing(const uint8_t* Data, size_t Size);

// One row of the table: Name is the string without the Fuzz prefix, Run the target itself.
struct TFuzzTarget
{
    const char* Name;
    int (*Run)(const uint8_t* Data, size_t Size);
};

// Each of the 17 declared functions appears exactly once, so a new target needs both a declaration
// above and a row here.
inline constexpr TFuzzTarget FuzzTargets[] = {
    { "FrameSplitter", FuzzFrameSplitter },
    { "StreamPacker", FuzzStreamPacker },
    { "TradingPushes", FuzzTradingPushes },
    { "SoftDistribution", FuzzSoftDistribution },
    { "UpdateItems", FuzzUpdateItems },
    { "SYSResources", FuzzSYSResources },
    { "IniFile", FuzzIniFile },
    { "RtfReader", FuzzRtfReader },
    { "Formula", FuzzFormula },
    { "ChartHistory", FuzzChartHistory },
    { "XmlTree", FuzzXmlTree },
    { "OrderRules", FuzzOrderRules },
    { "IndicatorTemplate", FuzzIndicatorTemplate },
    { "ReportTemplate", FuzzReportTemplate },
    { "FontNames", FuzzFontNames },
    { "GPFrame", FuzzGPFrame },
    { "DeskDealing", FuzzDeskDealing },
};
