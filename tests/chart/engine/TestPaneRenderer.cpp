// The pane renderer on the recording canvas: layout, value axis, candles, directives, crosshair, date axis.
#include "DrawnObjects.h"
#include "EngineTest.h"
#include "RecordingCanvas.h"
#include "TChartBars.h"
#include "TCommaNumbers.h"

#include <cmath>

namespace {

constexpr TColor Black = 0x000000, Red = 0x0000FF, Lime = 0x00FF00, Blue = 0xFF0000, Cyan = 0xFFFF00, Silver = 0xC0C0C0,
                 White = 0xFFFFFF, LightRed = 0x5050FF, Green = 0x00FF00;

struct TBar
{
    double Open, High, Low, Close;
};

class TPaneRendererTest : public ::testing::Test
{
protected:
    TPaneRendererTest() { Engine.FsMode = false; }

    // The price pane of a chart: title, right axis, date axis.
    void PricePane(const std::vector<TBar>& Bars)
    {
        Engine.PricePane = true;
        Engine.SetAxes(true, true, false, true);
        Engine.Digits = 2;
        Engine.ZhouQi = wsDay;
        TestSupport::TChartBars series;
        for (std::size_t i = 0; i < Bars.size(); ++i) {
            series.Add({ 20240101 + double(i), 0, Bars[i].Open, Bars[i].High, Bars[i].Low, Bars[i].Close });
        }
        EXPECT_TRUE(series.AppendTo(Engine));
    }

    // An indicator pane of 200 x 130 without axes: T = 14, B = 7, L = 0, Wp = 200.
    void IndicatorPane(std::vector<std::string> DrawList)
    {
        Engine.SetAxes(true, false, false, false);
        Engine.Digits = 2;
        Engine.DrawList = std::move(DrawList);
    }

    void Feed(std::string_view Name, const std::vector<double>& Values)
    {
        ASSERT_NE(Engine.AppendData(Name, Values.data(), int(Values.size())), nullptr);
    }

    TRecordingCanvas Paint(int W, int H, int First = 0, double BarW = 10, int CursorX = -1, int CursorY = -1)
    {
        TRecordingCanvas canvas(W, H, Black);
        Engine.Draw(canvas, First, BarW, CursorX, CursorY);
        return canvas;
    }

    // The row of a value as the pane maps it, for a pane of height H with margins T and B.
    static int Row(double V, double Max, double Min, int H, int T, int B)
    {
        const double ppu = double(H - T - B) / (Max - Min);
        return H - (int(std::trunc((V - Min) * ppu)) + B);
    }

    TGS Engine;
};

const std::vector<TBar> ThreeBars = {
    { 100, 110, 95, 105 }, // rising: hollow
    { 105, 108, 90, 92 }, // falling: filled
    { 92, 100, 91, 92 }, // unchanged: filled, one pixel high
};

TEST_F(TPaneRendererTest, CandlesOfThePricePaneAreLaidOutOnTheValueRange)
{
    PricePane(ThreeBars);
    const TRecordingCanvas c = Paint(400, 300);

    // lh 14, T 14, B 18, L 0, R 55: the plot and the range written back.
    EXPECT_EQ(Engine.PlotRect.Left, 0);
    EXPECT_EQ(Engine.PlotRect.Top, 14);
    EXPECT_EQ(Engine.PlotRect.Right, 346);
    EXPECT_EQ(Engine.PlotRect.Bottom, 281);
    EXPECT_FLOAT_EQ(Engine.Max, float(110 * 1.002));
    EXPECT_FLOAT_EQ(Engine.Min, 90);
    EXPECT_FLOAT_EQ(Engine.BarWidth, 10);
    EXPECT_EQ(Engine.FirstBar, 0);
    ASSERT_FALSE(Engine.DrawList.empty());
    EXPECT_EQ(Engine.DrawList.front(), "drawkline=high,low,open,close");

    // Rows: 110 -> 17, 108 -> 44, 105 -> 84, 100 -> 150, 95 -> 216, 92 -> 256, 91 -> 269, 90 -> 282.
    const auto wick = [&](int X, int Y1, int Y2, TColor Colour) {
        const auto found = c.FindLines({ X, Y1 }, { X, Y2 });
        ASSERT_EQ(found.size(), 1u) << X;
        EXPECT_EQ(found[0]->State.PenColor, Colour);
    };
    wick(4, 17, 216, LightRed);
    wick(14, 44, 282, Cyan);
    wick(24, 150, 269, Cyan);

    const auto rects = c.Of(TOpKind::Rectangle);
    const auto hollow
        = std::find_if(rects.begin(), rects.end(), [](const TCanvasOp& Op) { return Op.State.PenColor == LightRed; });
    ASSERT_NE(hollow, rects.end());
    EXPECT_EQ(hollow->Rect, (TCanvasRect { 0, 84, 8, 150 }));
    EXPECT_EQ(hollow->State.BrushColor, Black); // the background: a hollow body
    EXPECT_TRUE(hollow->State.BrushSolid);

    std::vector<TCanvasRect> filled;
    for (const TCanvasOp& op : c.Of(TOpKind::FillRect)) {
        if (op.State.BrushColor == Cyan) {
            filled.push_back(op.Rect);
        }
    }
    EXPECT_EQ(filled, (std::vector<TCanvasRect> { { 10, 84, 18, 256 }, { 20, 256, 28, 257 } }));
    // Each wick lies under the body of its colour.
    EXPECT_LT(c.IndexOf(TOpKind::Line, LightRed), c.IndexOf(TOpKind::Rectangle, LightRed));

    // High mark at the first bar's wick top, low mark at the second bar's wick bottom.
    EXPECT_EQ(c.FindLines({ 4, 17 }, { 19, 37 }).size(), 1u);
    EXPECT_EQ(c.FindLines({ 19, 37 }, { 64, 37 }).size(), 1u);
    EXPECT_EQ(c.FindLines({ 14, 282 }, { 74, 282 }).size(), 1u);
    const TCanvasOp* high = c.FindText("110");
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->Points[0], (TCanvasPoint { 21, 22 }));
    EXPECT_EQ(high->State.FontColor, Cyan);
    EXPECT_EQ(high->State.BrushColor, Black);
    const TCanvasOp* low = c.FindText("90");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->Points[0], (TCanvasPoint { 16, 267 }));
}

TEST_F(TPaneRendererTest, AnOutputNamedAfterAnInputDrawsWhatItComputedOverTheCandlesOfTheBars)
{
    PricePane(ThreeBars);
    ASSERT_TRUE(Engine.CompileText("H:HHV(HIGH,3);"));
    const TRecordingCanvas c = Paint(400, 300);
    // HHV of the highs 110, 108, 100 is 110 at every bar: row 17, as in the candles' layout.
    const auto polys = c.Of(TOpKind::Polyline);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Points, (std::vector<TCanvasPoint> { { 5, 17 }, { 15, 17 }, { 25, 17 } }));
    EXPECT_NE(c.FindText("H:110.00"), nullptr);
    // The candles keep the highs as loaded, and so does the input.
    EXPECT_EQ(c.FindLines({ 14, 44 }, { 14, 282 }).size(), 1u);
    EXPECT_EQ(Engine.FindVar("high")->Values[1], 108);
}

TEST_F(TPaneRendererTest, ValueAxisHasDottedRowsAndLabelsRightOfItsTicks)
{
    PricePane(ThreeBars);
    const TRecordingCanvas c = Paint(400, 300);

    // g = 268 div 40 = 6 rows apart by 44.67 pixels.
    const std::vector<int> rows = { 14, 58, 103, 148, 192, 237, 282 };
    const std::vector<std::string> labels = { "110.22", "106.85", "103.48", "100.11", "96.74", "93.37", "90.00" };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The last row is also the base line of the date axis, drawn solid later.
        const auto dotted = c.FindLines({ 0, rows[k] }, { 345, rows[k] });
        ASSERT_EQ(dotted.size(), k + 1 == rows.size() ? 2u : 1u) << rows[k];
        EXPECT_EQ(dotted[0]->State.PenStyle, TPenStyle::Dot);
        EXPECT_EQ(dotted[0]->State.PenColor, 0x000080u);
        const auto tick = c.FindLines({ 345, rows[k] }, { 353, rows[k] });
        ASSERT_EQ(tick.size(), 1u);
        EXPECT_EQ(tick[0]->State.PenStyle, TPenStyle::Solid);
        const TCanvasOp* label = c.FindText(labels[k]);
        ASSERT_NE(label, nullptr) << labels[k];
        EXPECT_EQ(label->Points[0], (TCanvasPoint { 354, rows[k] - 6 }));
        EXPECT_EQ(label->State.FontColor, 0x000080u);
        EXPECT_FALSE(label->State.BrushSolid);
    }
    // The right axis strip (only the right axis is shown).
    const auto rects = c.Of(TOpKind::Rectangle);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].Rect, (TCanvasRect { 345, 0, 400, 300 }));
    EXPECT_EQ(rects[0].State.BrushColor, Black);
}

TEST_F(TPaneRendererTest, LastPriceLineAndItsBlueTag)
{
    PricePane(ThreeBars);
    const TRecordingCanvas c = Paint(400, 300);
    const auto line = c.FindLines({ 0, 256 }, { 345, 256 });
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->State.PenColor, Silver);
    const auto fills = c.Of(TOpKind::FillRect);
    const auto tag
        = std::find_if(fills.begin(), fills.end(), [](const TCanvasOp& Op) { return Op.State.BrushColor == Blue; });
    ASSERT_NE(tag, fills.end());
    EXPECT_EQ(tag->Rect, (TCanvasRect { 345, 252, 388, 264 }));
    const TCanvasOp* text = c.FindText("92.00");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Points[0], (TCanvasPoint { 351, 252 }));
    EXPECT_EQ(text->State.FontColor, Silver);
    EXPECT_EQ(text->State.BrushColor, Blue);
}

// A Qt program hands the user's locale to the C library: under one with a decimal comma the pane still writes
// its values, its last price, its high and low marks and its drawings' levels with a point.
TEST_F(TPaneRendererTest, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    PricePane({ { 1.0847, 1.0861, 1.0839, 1.0851 }, { 1.0851, 1.0866, 1.0843, 1.0855 } });
    Engine.Digits = 5;
    Feed("ma1", { 1.0849, 1.0853 });
    Engine.DrawList = { "syline=ma1::colorwhite," };
    auto levels = std::make_unique<XXLine>();
    levels->Kind = 11;
    levels->Bars = { 0, 1, 0 };
    levels->Prices = { 1.0845f, 1.0862f, 0 };
    Engine.Drawings.push_back(std::move(levels));
    const std::vector<std::string> plain = Paint(400, 300).Texts();
    ASSERT_NE(std::find(plain.begin(), plain.end(), "MA1:1.08530"), plain.end());
    ASSERT_NE(std::find(plain.begin(), plain.end(), "1.0866"), plain.end());

    const TestSupport::TCommaNumbers comma;
    ASSERT_TRUE(comma.Ok);
    EXPECT_EQ(Paint(400, 300).Texts(), plain);
}

TEST_F(TPaneRendererTest, BarsStyleMarksCloseOnTheLeftAndOpenOnTheRight)
{
    PricePane(ThreeBars);
    Engine.KStyle = ksAmericia;
    const TRecordingCanvas c = Paint(400, 300);
    EXPECT_EQ(c.FindLines({ 0, 84 }, { 4, 84 }).size(), 1u); // close 105
    EXPECT_EQ(c.FindLines({ 4, 150 }, { 8, 150 }).size(), 1u); // open 100
    EXPECT_TRUE(c.Of(TOpKind::Rectangle).size() == 1u); // only the axis strip
}

TEST_F(TPaneRendererTest, TitleCarriesPeriodAdjustmentAndIndicatorName)
{
    PricePane(ThreeBars);
    Engine.StkLabel = "EURUSD";
    Engine.Week = G(u8"日线");
    Engine.QuanStyle = qsBefore;
    Engine.TECHNAME = "ma";
    Engine.Focused = true;
    const TRecordingCanvas c = Paint(400, 300);
    const std::string title = "EURUSD(" + G(u8"日线") + G(u8".前复权") + ") MA ";
    const TCanvasOp* op = c.FindText(title);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Points[0], (TCanvasPoint { 2, 2 }));
    EXPECT_EQ(op->State.FontColor, White); // the inverse of the black background
    EXPECT_EQ(op->State.BrushColor, 0x800040u);
    EXPECT_TRUE(op->State.BrushSolid);
}

struct TFormatCase
{
    std::vector<double> Values;
    std::string TopLabel;
    std::string BottomLabel;
    std::u8string Tag; // empty: no tag
};

TEST_F(TPaneRendererTest, ValueFormatDividesLargeRangesAndTagsTheDivisor)
{
    const std::vector<TFormatCase> cases = {
        // Spans this large need no decimals.
        { { 1000, 12345678 }, "1237037", "    100", u8"×10" },
        { { 1000, 123456789012 }, "1237037", "      0", u8"×10万" },
        // The range starts from -1e10 .. 1e10, so a pane above 1e10 reaches down to 1e10; the labels are
        // divided until they fit.
        { { 1e13, 1e13 }, "1002000", "1000", u8"×1000万" },
        { { -5, -20 }, "-5.01", "-20.00", u8"" },
        // Min is -0.001: a label that rounds to zero carries no sign.
        { { 0, 0 }, "0.00", "0.00", u8"" },
    };
    for (const TFormatCase& fc : cases) {
        TGS engine;
        engine.FsMode = false;
        engine.Digits = 2;
        engine.SetAxes(true, false, false, true);
        std::vector<double> date(fc.Values.size(), 20240101);
        engine.AppendData("date", date.data(), int(date.size()));
        engine.AppendData("x", fc.Values.data(), int(fc.Values.size()));
        engine.DrawList = { "syline=x::colorwhite," };
        TRecordingCanvas c(300, 200);
        engine.Draw(c, 0, 10, -1, -1);
        const std::vector<std::string> texts = c.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), fc.TopLabel), texts.end()) << fc.TopLabel;
        EXPECT_NE(std::find(texts.begin(), texts.end(), fc.BottomLabel), texts.end()) << fc.BottomLabel;
        const bool tagged
            = std::any_of(texts.begin(), texts.end(), [](const std::string& T) { return T.starts_with(G(u8"×")); });
        if (fc.Tag.empty()) {
            EXPECT_FALSE(tagged) << fc.TopLabel;
        } else {
            const TCanvasOp* tag = c.FindText(G(fc.Tag));
            ASSERT_NE(tag, nullptr) << fc.TopLabel;
            EXPECT_EQ(tag->Points[0], (TCanvasPoint { 246, 200 - 14 }));
            EXPECT_EQ(tag->State.FontColor, Red);
            const auto rects = c.Of(TOpKind::Rectangle);
            ASSERT_EQ(rects.size(), 2u);
            EXPECT_EQ(rects[1].Rect, (TCanvasRect { 1, 200 - 16, 0, 199 }));
            EXPECT_EQ(rects[1].State.PenColor, Red);
        }
    }
    // An all-zero pane: Max 0, Min -0.001.
    TGS zero;
    zero.FsMode = false;
    const double v[2] = { 0, 0 };
    zero.AppendData("x", v, 2);
    zero.DrawList = { "syline=x::" };
    TRecordingCanvas c(300, 200);
    zero.Draw(c, 0, 10, -1, -1);
    EXPECT_FLOAT_EQ(zero.Max, 0);
    EXPECT_FLOAT_EQ(zero.Min, -0.001f);
}

struct TAxisCase
{
    bool PricePane;
    int Digits;
    std::vector<double> Values;
    std::vector<std::string> Labels; // top to bottom
    std::string SeriesLabel;
};

TEST_F(TPaneRendererTest, AxisLabelsFitRightOfTheTicksWithTheirSignsAtTheDecimalsThePaneNeeds)
{
    // 300 x 200, right axis from 245: T = 14, B = 7, four rows 44.75 pixels apart. A label has room for
    // 45 pixels (7 glyphs) right of the ticks.
    const std::vector<TAxisCase> cases = {
        // MACD: five decimals, less the one "-0.00120" has no room for.
        { false, 5, { 0.0006, -0.0012 }, { "0.0006", "0.0002", "-0.0003", "-0.0007", "-0.0012" }, "X:-0.00120" },
        // RSI: four significant digits of its span, not the product's five decimals.
        { false, 5, { 20, 90.88821 }, { "91.07", "73.30", "55.53", "37.77", "20.00" }, "X:90.89" },
        // Prices keep the product's digits.
        { true, 5, { 1.081, 1.1 }, { "1.10220", "1.09690", "1.09160", "1.08630", "1.08100" }, "X:1.10000" },
    };
    const std::vector<int> rows = { 14, 58, 103, 148, 193 };
    for (const TAxisCase& ac : cases) {
        TGS engine;
        engine.FsMode = false;
        engine.PricePane = ac.PricePane;
        engine.DRAWK = 0;
        engine.Digits = ac.Digits;
        engine.SetAxes(true, false, false, true);
        engine.ShowCursor = true;
        engine.AppendData("x", ac.Values.data(), int(ac.Values.size()));
        engine.DrawList = { "syline=x::colorwhite," };
        TRecordingCanvas c(300, 200);
        // The crosshair on the lowest row but one.
        engine.Draw(c, 0, 10, 20, 180);
        std::vector<std::string> labels;
        for (const TCanvasOp& op : c.Of(TOpKind::Text)) {
            if (op.Points[0].X >= 245 && !op.State.BrushSolid) {
                labels.push_back(op.Text);
                // Clear of the tick (245 .. 252) and inside the strip's outline (its right edge is 299).
                EXPECT_GE(op.Points[0].X, 254) << op.Text;
                EXPECT_LE(op.Points[0].X + int(op.Text.size()) * 6, 299) << op.Text;
                EXPECT_EQ(op.Points[0].Y, rows[labels.size() - 1] - 6) << op.Text;
            }
        }
        EXPECT_EQ(labels, ac.Labels);
        EXPECT_NE(c.FindText(ac.SeriesLabel), nullptr) << ac.SeriesLabel;
        // The crosshair's tag reads in the axis's format, with its sign.
        const auto tags = c.Of(TOpKind::Text);
        const auto tag = std::find_if(tags.begin(), tags.end(), [](const TCanvasOp& Op) {
            return Op.State.BrushSolid && Op.State.BrushColor == Blue;
        });
        ASSERT_NE(tag, tags.end());
        EXPECT_EQ(tag->Text.size(), ac.Labels.back().size()) << tag->Text;
        EXPECT_EQ(tag->Text[0] == '-', ac.Labels.back()[0] == '-') << tag->Text;
    }
}

TEST_F(TPaneRendererTest, DirectivesDrawTheirSeriesInTheirColours)
{
    // Range: the series a (max 4) and b; Min -0.001 by the zero rule of "stick,".
    IndicatorPane({ "stickline=a,b,colorred,colorgreen::stick,x" });
    Feed("date", { 20240101, 20240102 });
    Feed("a", { 4, 1 });
    Feed("b", { 2, 3 });
    const TRecordingCanvas c = Paint(200, 130);
    const double max = 4 * 1.002, min = 0 - 0.001;
    const auto y = [&](double V) { return Row(V, max, min, 130, 14, 7); };
    EXPECT_FLOAT_EQ(Engine.Min, float(min));
    const auto up = c.FindLines({ 4, y(4) }, { 4, y(2) });
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->State.PenColor, Red);
    const auto down = c.FindLines({ 14, y(1) }, { 14, y(3) });
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0]->State.PenColor, Green);
    // The label reads the last bar, in the colour the directive left.
    const TCanvasOp* label = c.FindText("A:1.00");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Points[0], (TCanvasPoint { 2, 2 }));
    EXPECT_EQ(label->State.FontColor, Green);
}

TEST_F(TPaneRendererTest, SeriesLabelsFollowTheTitleAndEachOther)
{
    IndicatorPane({ "syline=a::colorred,", "syline=b::coloryellow,", "syline=7::colorwhite," });
    Engine.StkLabel = "XAU";
    Feed("date", { 20240101, 20240102 });
    Feed("a", { 4, 1 });
    Feed("b", { 2, 3 });
    const TRecordingCanvas c = Paint(200, 130);
    const TCanvasOp* a = c.FindText("A:1.00");
    const TCanvasOp* b = c.FindText("B:3.00");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Points[0], (TCanvasPoint { 2 + 18, 2 }));
    EXPECT_EQ(b->Points[0], (TCanvasPoint { 2 + 18 + 36 + 3, 2 }));
    EXPECT_EQ(a->State.FontColor, Red);
    EXPECT_EQ(b->State.FontColor, 0x00FFFFu);
    // A constant is a horizontal line (here above the range, which only series make) and gets no label.
    const auto y = [](double V) { return Row(V, 4 * 1.002, 1, 130, 14, 7); };
    EXPECT_EQ(c.FindText("7:7.00"), nullptr);
    EXPECT_EQ(c.FindLines({ 0, y(7) }, { 200, y(7) }).size(), 1u);
    // The series are polylines through the bar centres.
    const auto polys = c.Of(TOpKind::Polyline);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].Points, (std::vector<TCanvasPoint> { { 5, y(4) }, { 15, y(1) } }));
    EXPECT_EQ(polys[0].State.PenColor, Red);
}

TEST_F(TPaneRendererTest, VolumeColourAndPartLines)
{
    IndicatorPane({ "volstick=v,o,c,colorred,colorgreen::", "partline=c,colorred,colorgreen::",
                    "colorstick=d,colorred,colorgreen::" });
    Feed("date", { 1, 2, 3 });
    Feed("v", { 10, 5, 8 });
    Feed("o", { 1, 3, 2 });
    Feed("c", { 2, 1, 3 });
    Feed("d", { -2, 0, 3 });
    const TRecordingCanvas c = Paint(200, 130);
    const double max = 10 * 1.002, min = -2;
    const auto y = [&](double V) { return Row(V, max, min, 130, 14, 7); };
    const auto rects = c.Of(TOpKind::Rectangle);
    ASSERT_EQ(rects.size(), 3u);
    // Rising volume bars are hollow in the up colour, falling ones filled in the down colour.
    EXPECT_EQ(rects[0].Rect, (TCanvasRect { 0, y(10), 8, 123 }));
    EXPECT_EQ(rects[0].State.PenColor, Red);
    EXPECT_EQ(rects[0].State.BrushColor, Black);
    EXPECT_EQ(rects[1].Rect, (TCanvasRect { 20, y(8), 28, 123 }));
    EXPECT_EQ(rects[2].Rect, (TCanvasRect { 10, y(5), 18, 123 }));
    EXPECT_EQ(rects[2].State.PenColor, Green);
    EXPECT_EQ(rects[2].State.BrushColor, Green);
    // Part line: falling into bar 1 is green, rising into bar 2 red.
    const auto falling = c.FindLines({ 5, y(2) }, { 15, y(1) });
    ASSERT_EQ(falling.size(), 1u);
    EXPECT_EQ(falling[0]->State.PenColor, Green);
    const auto rising = c.FindLines({ 15, y(1) }, { 25, y(3) });
    ASSERT_EQ(rising.size(), 1u);
    EXPECT_EQ(rising[0]->State.PenColor, Red);
    // Colour sticks stand on a white zero line.
    const auto zero = c.FindLines({ 0, y(0) }, { 200, y(0) });
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0]->State.PenColor, White);
    EXPECT_EQ(c.FindLines({ 24, y(3) }, { 24, y(0) }).at(0)->State.PenColor, Red);
    EXPECT_EQ(c.FindLines({ 4, y(-2) }, { 4, y(0) }).at(0)->State.PenColor, Green);
}

TEST_F(TPaneRendererTest, IconsAndTextsStandAtBarsWhoseConditionIsOne)
{
    IndicatorPane({ "drawicon=k,p,3::", "drawtext=k,p,'up'::colorred", "drawicon=k,p,22::", "ployline=k,p::" });
    Feed("date", { 1, 2, 3, 4 });
    Feed("k", { 1, 0.5, 0, 1 });
    Feed("p", { 2, 4, 6, 8 });
    const TRecordingCanvas c = Paint(200, 130);
    const double max = 8 * 1.002, min = 2;
    const auto y = [&](double V) { return Row(V, max, min, 130, 14, 7); };
    const auto icons = c.Of(TOpKind::Icon);
    ASSERT_EQ(icons.size(), 2u); // icon 22 does not exist
    EXPECT_EQ(icons[0].Points[0], (TCanvasPoint { 0, y(2) }));
    EXPECT_EQ(icons[1].Points[0], (TCanvasPoint { 30, y(8) }));
    EXPECT_EQ(icons[0].Icon, 3);
    const TCanvasOp* text = c.FindText("'up'");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->State.FontColor, Red);
    EXPECT_FALSE(text->State.BrushSolid);
    // The polyline joins the bars whose condition is not 0, in white.
    const auto polys = c.Of(TOpKind::Polyline);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Points, (std::vector<TCanvasPoint> { { 5, y(2) }, { 15, y(4) }, { 35, y(8) } }));
    EXPECT_EQ(polys[0].State.PenColor, White);
}

TEST_F(TPaneRendererTest, PolylineStartsAtTheLastConditionBarBeforeTheFirstVisibleBar)
{
    IndicatorPane({ "ployline=k,p::" });
    Feed("date", { 1, 2, 3, 4, 5 });
    Feed("k", { 1, 0, 0, 0, 1 });
    Feed("p", { 2, 4, 6, 8, 10 });
    const TRecordingCanvas c = Paint(200, 130, 2);
    const auto polys = c.Of(TOpKind::Polyline);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].Points.size(), 2u);
    EXPECT_EQ(polys[0].Points[0].X, -15); // bar 0, left of the plot
    EXPECT_EQ(polys[0].Points[1].X, 25);
}

TEST_F(TPaneRendererTest, TowerBodiesStartWhereEnoughBarsExist)
{
    IndicatorPane({ "btx=v::", "twr=w::" });
    Feed("date", { 1, 2, 3, 4, 5 });
    Feed("v", { 1, 2, 3, 4, 5 });
    Feed("w", { 3, 3, 3, 3, 3 });
    const TRecordingCanvas c = Paint(200, 130);
    std::vector<TCanvasOp> btx, twr;
    for (const TCanvasOp& op : c.Of(TOpKind::FillRect)) {
        (op.State.BrushColor == 0x0221F7u ? btx : twr).push_back(op);
    }
    // Rising tower: only bar 4 has four bars before it: test 1 (a is the highest).
    ASSERT_EQ(btx.size(), 1u);
    EXPECT_EQ(btx[0].Rect.Left, 40);
    // Equal values: one-pixel red bodies from the second visible bar on.
    const double max = 5 * 1.002, min = 1;
    const int row = Row(3, max, min, 130, 14, 7);
    ASSERT_EQ(twr.size(), 4u);
    EXPECT_EQ(twr[0].Rect, (TCanvasRect { 10, row - 1, 18, row }));
    EXPECT_EQ(twr[0].State.BrushColor, Red);
}

TEST_F(TPaneRendererTest, AMissingSeriesOfAnIconIsReportedOncePerProgramOutsideThePaint)
{
    IndicatorPane({ "drawicon=k,nothing,1::", "syline=k::" });
    Feed("date", { 1, 2 });
    Feed("k", { 1, 1 });
    Paint(200, 130);
    Paint(200, 130);
    const std::vector<std::string> messages = Engine.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], G(u8"变量名: nothing 没有定义!"));
    EXPECT_TRUE(Engine.TakeMessages().empty());
    // A new program may report it again.
    ASSERT_TRUE(Engine.CompileText("X:C;"));
    Engine.DrawList = { "drawicon=k,nothing,1::" };
    Paint(200, 130);
    EXPECT_EQ(Engine.TakeMessages().size(), 1u);
}

// What a base drawing reports, as the chart frame draws a pane (DrawBase alone, whole or from a column on): the
// series its directives miss, in the order of the directives (the pane's own, then its overlays'), after what the
// run reported and each text once per program; nothing of the bars when the pane shows none.
TEST_F(TPaneRendererTest, ABaseDrawingReportsTheSeriesItsDirectivesMissOncePerProgram)
{
    using TLines = std::vector<std::string>;
    PricePane(ThreeBars);
    ASSERT_TRUE(
        Engine.CompileOverlays({ "Y:C;\nDRAWTEXT(C>O,NOWHERE,'UP');\nDRAWICON(C>O,NOTHING,1);\nPLOYLINE(C>O,ABSENT);",
                                 "DRAWICON(C>O,NOTHING,2);\nDRAWICON(C<O,ELSEWHERE,2);\nX:=-5;" }));
    Engine.StkName = "EURUSD";
    const auto drawBase = [&](int H, int FromX = INT_MIN) {
        TRecordingCanvas canvas(400, H, Black);
        Engine.DrawBase(canvas, 0, 10, FromX);
        return Engine.TakeMessages();
    };
    const auto missing = [](const char* Name) { return G(u8"变量名: ") + Name + " " + G(u8"没有定义!"); };
    EXPECT_EQ(drawBase(20), TLines { "EURUSD:\r\n" + G(u8"第5行发现错误:") + "X:=-5" }) << "only the run's error";
    // A polyline's missing series is not reported; one missing from both overlays is told once.
    EXPECT_EQ(drawBase(300), (TLines { missing("nowhere"), missing("nothing"), missing("elsewhere") }));
    EXPECT_EQ(drawBase(300), TLines {});
    EXPECT_EQ(drawBase(300, 380), TLines {});
    // A program compiled again tells them again, after its run's error, drawn from a column on as well.
    ASSERT_TRUE(Engine.CompileText("Y:C;\nDRAWICON(C>O,NOTHING,1);\nX:=-5;"));
    Engine.StkName = "EURUSD";
    EXPECT_EQ(drawBase(300, 200), (TLines { "EURUSD:\r\n" + G(u8"第4行发现错误:") + "X:=-5", missing("nothing") }));
    EXPECT_EQ(drawBase(300), TLines {});
}

TEST_F(TPaneRendererTest, MouseCrosshairReadsValueAndDate)
{
    PricePane(ThreeBars);
    Engine.ShowCursor = true;
    const TRecordingCanvas c = Paint(400, 300, 0, 10, 15, 150);
    EXPECT_EQ(Engine.CursorBar, 1);
    const auto horizontal = c.FindLines({ 0, 150 }, { 345, 150 });
    ASSERT_EQ(horizontal.size(), 1u);
    EXPECT_EQ(horizontal[0]->State.PenColor, Silver);
    const auto vertical = c.FindLines({ 15, 14 }, { 15, 300 });
    ASSERT_EQ(vertical.size(), 1u);
    EXPECT_EQ(vertical[0]->State.PenColor, White);
    // Value of row 150: Max - 136 / ppu, absolute, on blue.
    const double ppu = 268 / (110 * 1.002 - 90);
    char value[32];
    std::snprintf(value, sizeof value, "%3.2f", 110 * 1.002 - 136 / ppu);
    const TCanvasOp* tag = c.FindText(value);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Points[0], (TCanvasPoint { 351, 146 }));
    EXPECT_EQ(tag->State.BrushColor, Blue);
    // Date of bar 1, centred on x 15 but kept inside the plot: h = 3 * 14 + 3... text "20240102 00:00".
    const TCanvasOp* date = c.FindText("20240102 00:00");
    ASSERT_NE(date, nullptr);
    const int h = 14 * 6 / 2 + 3;
    EXPECT_EQ(date->Points[0], (TCanvasPoint { 0 + h + 1 - h + 3, 300 - 18 + 8 }));
    EXPECT_EQ(date->State.FontColor, Black);
    EXPECT_EQ(date->State.BrushColor, White);
    // The series labels read the bar under the crosshair.
    Engine.DrawList.push_back("syline=close::colorred,");
    const TRecordingCanvas again = Paint(400, 300, 0, 10, 15, 150);
    EXPECT_NE(again.FindText("CLOSE:92.00"), nullptr);
}

TEST_F(TPaneRendererTest, KeyboardCrosshairClampsToTheVisibleBarsAndFollowsTheClose)
{
    PricePane(ThreeBars);
    const TRecordingCanvas c = Paint(400, 300, 0, 10, 7, -2);
    // Bar 7 is clamped to the last bar 2: cx = 20 + 5 - 1.
    EXPECT_EQ(Engine.CursorBar, 2);
    EXPECT_EQ(c.FindLines({ 24, 14 }, { 24, 300 }).size(), 1u);
    EXPECT_EQ(c.FindLines({ 0, 256 }, { 345, 256 }).size(), 2u); // the last price and the crosshair at close
}

struct TDateCase
{
    TWeekStyle Period;
    std::string Label;
};

TEST_F(TPaneRendererTest, DateAxisLabelsEveryEighthBarByPeriod)
{
    const std::vector<TDateCase> cases
        = { { wsDay, "2024.01.01" }, { wsWeek, "2024.01.01" }, { wsMonth, "2024.01" }, { wsMin5, "09:05" } };
    for (const TDateCase& dc : cases) {
        TGS engine;
        engine.FsMode = false;
        engine.SetAxes(true, true, false, false);
        engine.ZhouQi = dc.Period;
        std::vector<double> date(17, 20240101), time(17, 905), x(17, 1);
        engine.AppendData("date", date.data(), 17);
        engine.AppendData("time", time.data(), 17);
        engine.AppendData("x", x.data(), 17);
        engine.DrawList = { "syline=x::" };
        TRecordingCanvas c(300, 200);
        engine.Draw(c, 0, 10, -1, -1);
        int labels = 0;
        for (const TCanvasOp& op : c.Of(TOpKind::Text)) {
            if (op.Text == dc.Label) {
                EXPECT_EQ(op.Points[0].Y, 200 - 18 + 6);
                EXPECT_EQ(op.State.FontSize, 7);
                ++labels;
            }
        }
        EXPECT_EQ(labels, 3) << dc.Label; // bars 0, 8 and 16
        EXPECT_EQ(c.FindLines({ 85, 182 }, { 85, 187 }).size(), 1u); // bar 8: long tick
        EXPECT_EQ(c.FindLines({ 45, 182 }, { 45, 185 }).size(), 1u); // bar 4: short tick
    }
}

TEST_F(TPaneRendererTest, DateAxisLabelsNeverOverlapWhenZoomedOut)
{
    for (const double barWidth : { 1.0, 2.0, 4.0, 10.0 }) {
        TGS engine;
        engine.FsMode = false;
        engine.SetAxes(true, true, false, false);
        engine.ZhouQi = wsDay;
        std::vector<double> date(400), time(400, 0), x(400, 1);
        for (int i = 0; i < 400; ++i) {
            date[std::size_t(i)] = 20240101 + i % 28;
        }
        engine.AppendData("date", date.data(), 400);
        engine.AppendData("time", time.data(), 400);
        engine.AppendData("x", x.data(), 400);
        engine.DrawList = { "syline=x::" };
        TRecordingCanvas c(400, 200);
        engine.Draw(c, 0, barWidth, -1, -1);
        std::vector<std::pair<int, int>> spans;
        for (const TCanvasOp& op : c.Of(TOpKind::Text)) {
            if (op.Points[0].Y == 200 - 18 + 6) {
                spans.emplace_back(op.Points[0].X, op.Points[0].X + c.TextWidth(op.Text));
            }
        }
        ASSERT_GE(spans.size(), 2u) << barWidth;
        EXPECT_EQ(spans[0].first, int(barWidth / 2) - 2) << "the first bar keeps its label";
        for (std::size_t k = 1; k < spans.size(); ++k) {
            EXPECT_GT(spans[k].first, spans[k - 1].second) << barWidth << " label " << k;
        }
        // Eight bars of 10 pixels hold a date: every eighth bar is labelled.
        if (barWidth == 10.0) {
            EXPECT_EQ(spans.size(), 5u);
        }
    }
}

struct TStyleCase
{
    std::string Style;
    TPenStyle Pen;
    int Width;
    TColor Colour;
};

TEST_F(TPaneRendererTest, StyleWordsSetPenAndFont)
{
    const std::vector<TStyleCase> cases = {
        { "", TPenStyle::Solid, 1, White },
        { "linedash", TPenStyle::Dash, 1, White },
        { "linedot,colorred", TPenStyle::Dot, 1, Red },
        { "linedashdot", TPenStyle::DashDot, 1, White },
        { "linedashdotdot", TPenStyle::DashDotDot, 1, White },
        { "linethick3 colorblue", TPenStyle::Solid, 3, Blue },
        { "linethick0", TPenStyle::Solid, 1, White },
        { ",linedot,colorred", TPenStyle::Solid, 1, White }, // a leading comma applies nothing
        { "colorred,,linedot", TPenStyle::Solid, 1, Red }, // the first empty word ends the list
        { "LINEDOT", TPenStyle::Solid, 1, White }, // case-sensitive
        { "stick", TPenStyle::Solid, 1, White },
    };
    for (const TStyleCase& sc : cases) {
        TRecordingCanvas c(10, 10);
        c.SetPenWidth(5);
        c.SetBrushColor(Lime);
        Engine.ApplyLineStyle(c, sc.Style);
        EXPECT_EQ(c.State().PenStyle, sc.Pen) << sc.Style;
        EXPECT_EQ(c.State().PenWidth, sc.Width) << sc.Style;
        EXPECT_EQ(c.State().PenColor, sc.Colour) << sc.Style;
        EXPECT_FALSE(c.State().BrushSolid) << sc.Style;
    }
}

TEST_F(TPaneRendererTest, PanesWithoutAVisibleBarGetOnlyTitleAndStrip)
{
    // Narrower than one bar, a bar wider than the plot, the first bar beyond the bars, too low a pane.
    struct TCase
    {
        int W, H, First;
        double BarW;
    };
    for (const TCase& tc : { TCase { 50, 300, 0, 10 }, TCase { 400, 300, 0, 500 }, TCase { 400, 300, 5, 10 },
                             TCase { 400, 36, 0, 10 } }) {
        TGS engine;
        engine.FsMode = false;
        engine.PricePane = true;
        engine.ShowCursor = true;
        engine.SetAxes(true, true, false, true);
        const double v[3] = { 1, 2, 3 };
        for (const char* name : { "date", "time", "open", "high", "low", "close" }) {
            engine.AppendData(name, v, 3);
        }
        engine.Max = 42;
        TRecordingCanvas c(tc.W, tc.H);
        engine.Draw(c, tc.First, tc.BarW, 10, 10);
        EXPECT_EQ(c.Of(TOpKind::Rectangle).size(), 1u) << tc.W << " " << tc.BarW;
        EXPECT_TRUE(c.Of(TOpKind::Line).empty());
        EXPECT_FLOAT_EQ(engine.Max, 42); // no range was computed
    }
}

TEST_F(TPaneRendererTest, HugeValuesAreClippedWithoutWrapping)
{
    // "No value" (-1e7) stays out of the range, so it maps a billion pixels below the pane.
    IndicatorPane({ "syline=a::" });
    Engine.SetAxes(true, false, false, false);
    Feed("date", { 1, 2, 3 });
    Feed("a", { 1, -1e7, 2 });
    const TRecordingCanvas c = Paint(200, 130);
    for (const TCanvasOp& op : c.Ops) {
        for (const TCanvasPoint& p : op.Points) {
            EXPECT_LT(std::abs(p.X), 1 << 23);
            EXPECT_LT(std::abs(p.Y), 1 << 23);
        }
    }
    // The segments to and from the huge value are cut to the bitmap: both ends lie just around it.
    std::size_t cut = 0;
    for (const TCanvasOp& op : c.Of(TOpKind::Line)) {
        if (op.State.PenColor == White) {
            for (const TCanvasPoint& p : op.Points) {
                EXPECT_GE(p.Y, -2);
                EXPECT_LE(p.Y, 132);
            }
            ++cut;
        }
    }
    EXPECT_EQ(cut, 2u);
}

} // namespace
