// Test fixture: one engine with helpers to feed bars and read series.
#pragma once

#include "FormulaText.h"
#include "ParamName.h"
#include "gongsi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Turns a UTF-8 literal into the engine's text form with FromUtf8.
inline std::string G(std::u8string_view Text)
{
    return FromUtf8(Text);
}

class TEngineTest : public ::testing::Test
{
protected:
    void Feed(std::string_view Name, const std::vector<double>& Values)
    {
        // AppendData gives null when the series is not added.
        ASSERT_NE(Engine.AppendData(Name, Values.data(), int(Values.size())), nullptr);
    }

    // Five small bars; close first, so it sets the bar count.
    void FeedSmall()
    {
        Feed("Close", { 1, 3, 2, 5, 4 });
        Feed("Open", { 2, 2, 3, 4, 5 });
        Feed("High", { 2, 4, 3, 6, 6 });
        Feed("Low", { 0, 2, 1, 4, 4 });
        Feed("Vol", { 10, 20, 30, 40, 50 });
        // Dates are yyyymmdd numbers and times hhmm numbers.
        Feed("Date", { 20120101, 20120102, 20120103, 20120104, 20120105 });
        Feed("Time", { 930, 1000, 1130, 1300, 1505 });
    }

    std::vector<double> Values(std::string_view Name)
    {
        std::vector<double> out;
        // An unknown name gives an empty vector; otherwise the values are cut to GetDataCount, the
        // number of bars fed.
        if (const Tbian* series = Engine.GetVar(Name)) {
            out.assign(series->Values.begin(), series->Values.begin() + Engine.GetDataCount());
        }
        return out;
    }

    static std::vector<std::string> Lines(const std::string& Text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Splits on LF only, so CRs stay at the line ends; "a\nb\n" gives "a", "b" and a final
        // empty line, and empty text gives one empty line.
        for (std::size_t p = Text.find('\n');; p = Text.find('\n', start)) {
            lines.push_back(Text.substr(start, p == std::string::npos ? std::string::npos : p - start));
            if (p == std::string::npos) {
                return lines;
            }
            start = p + 1;
        }
    }

    std::vector<std::string> Compiled(const std::string& Text)
    {
        std::vector<std::string> program;
        // A failed compile is reported with the text and ErrorText, and whatever program was
        // produced is still returned.
        EXPECT_TRUE(Engine.Compile(Lines(Text), program)) << Text << ": " << Engine.ErrorText;
        return program;
    }

    // What the engine gave the user to see since the last call.
    std::vector<std::string> Messages() { return Engine.TakeMessages(); }

    TGS Engine;
};

// Element-wise comparison with a relative tolerance.
inline void ExpectSeries(const std::vector<double>& Actual, const std::vector<double>& Expected,
                         const std::string& What, double Tolerance = 1e-9)
{
    ASSERT_EQ(Actual.size(), Expected.size()) << What;
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        // The tolerance is absolute for values up to 1 in size and relative above: an expected
        // 1000 allows 1e-6.
        const double scale = std::max(1.0, std::fabs(Expected[i]));
        ASSERT_NEAR(Actual[i], Expected[i], Tolerance * scale) << What << " at bar " << i;
    }
}
