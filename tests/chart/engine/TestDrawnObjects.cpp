// The drawn objects on the recording canvas, and the ray clipper.
#include "DrawnObjects.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

// Bars 10 pixels wide (body 8), one pixel per price unit: x = 10 * bar + 4, y = 282 - price.
TPaneGeometry Pane()
{
    // T and H - B bound the plot between rows 14 and 282: the tests see a ray stop at row 14 and a
    // vertical reach row 282. PR 346 is where horizontal levels and rays end on the right.
    TPaneGeometry p;
    p.First = 0;
    p.BarW = 10;
    p.BodyW = 8;
    p.L = 0;
    p.T = 14;
    p.B = 18;
    p.H = 300;
    p.Min = 0;
    p.Ppu = 1;
    p.StoredMax = 268;
    p.StoredMin = 0;
    p.PL = 0;
    p.PR = 346;
    return p;
}

// The third bar and price are left at zero; the colour set here is the one the trend-line test
// reads back as the pen colour.
XXLine Object(int Kind, int Bar1, float Price1, int Bar2, float Price2)
{
    XXLine line;
    line.Kind = Kind;
    line.Colour = 0xC0C0C0;
    line.Bars = { Bar1, Bar2, 0 };
    line.Prices = { Price1, Price2, 0 };
    return line;
}

// Every primitive drawn for the object is recorded, so the tests read the exact geometry from the
// returned canvas.
TRecordingCanvas Paint(const XXLine& Line)
{
    TRecordingCanvas canvas(400, 300);
    PaintDrawnObject(canvas, Pane(), Line);
    return canvas;
}

// A ray from (X1, Y1) through (X2, Y2), whether it should leave the rectangle, and, if it should,
// the exit point.
struct TRayCase
{
    int X1, Y1, X2, Y2;
    bool Result;
    int X, Y;
};

TEST(ExtendLineToRect, TheRayLeavesTheRectangleThroughTheSideItPoints)
{
    const TCanvasRect rect { 0, 0, 100, 50 };
    // Worked cases: (0,0) through (10,20) climbs 2 rows per column and meets y 50 at x 25; (50,10)
    // through (40,12) goes left with a slope of -0.2 and meets x 0 at y 20.
    const std::vector<TRayCase> cases = {
        { 0, 0, 10, 10, true, 50, 50 }, // down to the bottom
        { 0, 0, 10, 20, true, 25, 50 },    { 50, 50, 40, 40, true, 0, 0 }, // up to the top
        { 10, 40, 20, 39, true, 100, 30 }, // flat: out through the right side (32-bit slope)
        { 50, 10, 40, 12, true, 0, 20 }, // out through the left side
        { 5, 5, 5, 40, false, 0, 0 }, // vertical
        { 5, 5, 40, 5, false, 0, 0 }, // horizontal
    };
    for (const TRayCase& c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(ExtendLineToRect(c.X1, c.Y1, c.X2, c.Y2, rect, x, y), c.Result) << c.X1 << "," << c.Y1;
        // The exit point is compared only when a result is expected; vertical and horizontal rays
        // give false.
        if (c.Result) {
            EXPECT_EQ(x, c.X) << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2;
            EXPECT_EQ(y, c.Y) << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2;
        }
    }
}

// Kind 2 runs the line through both points to the plot's edges, top first. The line y = -2x + 210
// meets row 14 at x 98 and column 0 at y 210.
TEST(DrawnObjects, ATrendLineCrossesThePlotWhicheverWayItWasDrawn)
{
    // (14, 182) and (34, 142): k = -2, b = 210.
    for (const XXLine& line : { Object(2, 1, 100, 3, 140), Object(2, 3, 140, 1, 100) }) {
        const TRecordingCanvas c = Paint(line);
        const auto lines = c.Of(TOpKind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Points[0], (TCanvasPoint { 98, 14 }));
        EXPECT_EQ(lines[0].Points[1], (TCanvasPoint { 0, 210 }));
        EXPECT_EQ(lines[0].State.PenColor, 0xC0C0C0u);
        EXPECT_FALSE(lines[0].State.BrushSolid);
    }
    // Equal prices or a single bar column make the slope zero or undefined, and then nothing at
    // all is drawn.
    EXPECT_TRUE(Paint(Object(2, 1, 100, 3, 100)).Ops.empty()); // horizontal
    EXPECT_TRUE(Paint(Object(2, 2, 100, 2, 140)).Ops.empty()); // one bar column
}

// The fan starts at point 1 (14, 182). A vertical goes up to row 14, a horizontal runs right to
// 346, and the solid ray through point 2 reaches row 14 at x 98. Eight dotted ratio rays follow,
// each labelled, 3 + 8 lines in all.
TEST(DrawnObjects, GannFanDraggedUpwardsReachesTheTop)
{
    const TRecordingCanvas c = Paint(Object(20, 1, 100, 3, 140));
    const auto lines = c.Of(TOpKind::Line);
    ASSERT_EQ(lines.size(), 3u + 8u);
    EXPECT_EQ(lines[0].Points, (std::vector<TCanvasPoint> { { 14, 182 }, { 14, 14 } }));
    EXPECT_EQ(lines[1].Points, (std::vector<TCanvasPoint> { { 14, 182 }, { 346, 182 } }));
    EXPECT_EQ(lines[2].Points, (std::vector<TCanvasPoint> { { 14, 182 }, { 98, 14 } }));
    EXPECT_EQ(lines[2].State.PenStyle, TPenStyle::Solid);
    // 2:1 at (34, 162): the ray through it has k = -1.
    EXPECT_EQ(lines[3].Points, (std::vector<TCanvasPoint> { { 14, 182 }, { 182, 14 } }));
    EXPECT_EQ(lines[3].State.PenStyle, TPenStyle::Dot);
    const std::vector<std::string> texts = c.Texts();
    // Two sets of four ratio labels, one set for each side of the main ray.
    EXPECT_EQ(texts, (std::vector<std::string> { "2:1", "3:1", "4:1", "8:1", "2:1", "3:1", "4:1", "8:1" }));
    EXPECT_EQ(c.FindText("2:1")->Points[0], (TCanvasPoint { 34, 162 }));
    EXPECT_EQ(c.Of(TOpKind::Text)[4].Points[0], (TCanvasPoint { 24, 142 })); // x1 + 20 div 2
    // Dragged down, the vertical runs to the bottom of the plot; to the left nothing is drawn.
    EXPECT_EQ(Paint(Object(20, 1, 140, 3, 100)).Of(TOpKind::Line)[0].Points[1], (TCanvasPoint { 14, 282 }));
    // With point 2 left of point 1 the fan draws nothing.
    EXPECT_TRUE(Paint(Object(20, 3, 100, 1, 140)).Ops.empty());
}

// Kind 19 splits the 40-unit rise into thirds of -13 rows, truncated. The labels at point 2's
// column x 34 fall on rows 182 - 13 = 169 and 182 - 26 = 156. Two dotted rays come first, then the
// solid main ray.
TEST(DrawnObjects, SpeedLinesDivideTheRiseInThirds)
{
    const TRecordingCanvas c = Paint(Object(19, 1, 100, 3, 140));
    // h = -40 div 3 = -13.
    EXPECT_EQ(c.FindText("3:1")->Points[0], (TCanvasPoint { 34, 169 }));
    EXPECT_EQ(c.FindText("3:2")->Points[0], (TCanvasPoint { 34, 156 }));
    const auto lines = c.Of(TOpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].State.PenStyle, TPenStyle::Dot);
    EXPECT_EQ(lines[2].State.PenStyle, TPenStyle::Solid);
    EXPECT_EQ(lines[2].Points[1], (TCanvasPoint { 98, 14 }));
    EXPECT_TRUE(Paint(Object(19, 3, 100, 1, 140)).Ops.empty());
}

TEST(DrawnObjects, PercentageLevelsLabelBaseFullAndThreeLevels)
{
    // The labels come in the order base, 100%, then 25%, 33.3% and 50%. The 33.3% price 113.320
    // equals 100 + 40 × 0.333. The rows go 182, 142, then 172, 168 and 162.
    const TRecordingCanvas c = Paint(Object(11, 1, 100, 3, 140));
    EXPECT_EQ(c.Texts(),
              (std::vector<std::string> { "  Base 100.000", "100.0% 140.000", " 25.0% 110.000", " 33.3% 113.320",
                                          " 50.0% 120.000" }));
    // The label sits at x 2 and at 182 - 12 - 1 = 169, one glyph height plus one pixel above its
    // line.
    EXPECT_EQ(c.FindText("  Base 100.000")->Points[0], (TCanvasPoint { 2, 169 }));
    const auto lines = c.Of(TOpKind::Line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Points, (std::vector<TCanvasPoint> { { 0, 182 }, { 346, 182 } }));
    EXPECT_EQ(lines[2].Points, (std::vector<TCanvasPoint> { { 0, 172 }, { 346, 172 } }));
    EXPECT_EQ(lines[2].State.PenStyle, TPenStyle::Dot);
    EXPECT_EQ(lines[3].Points[0].Y, 168);
    EXPECT_EQ(lines[4].Points[0].Y, 162);
    // Two equal prices: every level falls on one row.
    const TRecordingCanvas flat = Paint(Object(11, 1, 100, 3, 100));
    for (const TCanvasOp& op : flat.Of(TOpKind::Line)) {
        EXPECT_EQ(op.Points[0].Y, 182);
    }
}

// Close levels crowd their labels at the plot's left edge: each label still stands just above its own line,
// and none covers another or runs past the plot's right edge.
TEST(DrawnObjects, LevelLabelsNeverCoverEachOther)
{
    // The labels expected for each case: 5 for the percentage levels, 12 for the golden section,
    // and only 3 when the levels crowd together.
    const struct
    {
        XXLine Line;
        std::size_t Labels;
    } Cases[] = {
        { Object(11, 1, 100, 3, 140), 5 },
        { Object(10, 1, 100, 3, 140), 12 },
        // All five within a label's height: as many as fit beside each other, the first ones.
        { Object(11, 1, 100, 3, 104), 3 },
        { Object(11, 1, 100, 3, 100), 3 }, // two equal prices: every level on one row
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line.Kind);
        SCOPED_TRACE(C.Line.Prices[1]);
        const TRecordingCanvas c = Paint(C.Line);
        EXPECT_EQ(c.OverlappingTexts(), std::vector<std::string> {});
        const auto texts = c.Of(TOpKind::Text);
        EXPECT_EQ(texts.size(), C.Labels);
        ASSERT_FALSE(texts.empty());
        // The text's height of 12 plus a one-pixel gap puts the base label at row 169 above its
        // row-182 line.
        EXPECT_EQ(texts[0].Points[0], (TCanvasPoint { 2, 182 - 12 - 1 })); // the base label keeps its place
        for (const TCanvasOp& text : texts) {
            const TCanvasPoint at = text.Points[0];
            EXPECT_GE(at.X, 2) << text.Text;
            EXPECT_LE(at.X + int(text.Text.size()) * TRecordingCanvas::GlyphWidth, 346) << text.Text;
            // The label's own level line is found 13 rows below it, running the full width from 0
            // to 346.
            EXPECT_FALSE(c.FindLines({ 0, at.Y + 13 }, { 346, at.Y + 13 }).empty()) << text.Text; // its line
        }
    }
}

TEST(DrawnObjects, GoldenSectionDrawsItsLinesBeforeItsTextsAndTenLevels)
{
    // Kind 10 opens with two lines before its first text; ten of its level lines are dotted.
    const TRecordingCanvas c = Paint(Object(10, 1, 100, 3, 140));
    ASSERT_GE(c.Ops.size(), 4u);
    EXPECT_EQ(c.Ops[0].Kind, TOpKind::Line);
    EXPECT_EQ(c.Ops[1].Kind, TOpKind::Line);
    EXPECT_EQ(c.Ops[2].Kind, TOpKind::Text);
    std::size_t dotted = 0;
    for (const TCanvasOp& op : c.Of(TOpKind::Line)) {
        dotted += op.State.PenStyle == TPenStyle::Dot;
    }
    EXPECT_EQ(dotted, 10u);
    // 100 + 2.618 × 40 = 204.72, a level above point 2's price of 140.
    EXPECT_NE(c.FindText("261.8% 204.720"), nullptr); // beyond point 2
}

TEST(DrawnObjects, ArcsAreHalfEllipsesFromPointOne)
{
    struct TCase
    {
        XXLine Line;
        TCanvasRect Box;
        TCanvasPoint Start, End;
    };
    // Corners of the drag: (14, 142), (34, 182), (14, 182), (34, 142); dx 20, dy 40.
    const std::vector<TCase> cases = {
        { Object(7, 3, 140, 1, 100), { 14, 142, 54, 222 }, { 34, 142 }, { 34, 222 } }, // left half
        { Object(7, 1, 140, 3, 100), { 14, 182, 54, 102 }, { 14, 142 }, { 54, 142 } }, // lower half
        { Object(7, 3, 100, 1, 140), { -6, 142, 34, 222 }, { 34, 182 }, { -6, 182 } }, // upper half
        { Object(7, 1, 100, 3, 140), { 34, 182, -6, 102 }, { 14, 182 }, { 14, 102 } }, // right half
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const TRecordingCanvas c = Paint(cases[k].Line);
        const auto arcs = c.Of(TOpKind::Arc);
        ASSERT_EQ(arcs.size(), 1u) << k;
        EXPECT_EQ(arcs[0].Rect, cases[k].Box) << k;
        EXPECT_EQ(arcs[0].Points, (std::vector<TCanvasPoint> { cases[k].Start, cases[k].End })) << k;
    }
}

TEST(DrawnObjects, TextStandsAtPointOneAndUnknownKindsDrawNothing)
{
    // Kind 24 draws its Text at point 1: bar 2 maps to x 24, and price 50 maps to y 282 - 50 =
    // 232. The second point is not used.
    XXLine text = Object(24, 2, 50, 0, 0);
    text.Text = "note";
    text.Colour = 0x0000FF;
    const TRecordingCanvas c = Paint(text);
    ASSERT_NE(c.FindText("note"), nullptr);
    EXPECT_EQ(c.FindText("note")->Points[0], (TCanvasPoint { 24, 232 }));
    EXPECT_EQ(c.FindText("note")->State.FontColor, 0x0000FFu);
    // None of these kinds draws anything, whatever its points.
    for (int kind : { 0, 1, 3, 17, 25 }) {
        EXPECT_TRUE(Paint(Object(kind, 1, 100, 3, 140)).Ops.empty()) << kind;
    }
}

// A pane with one three-value series and one text drawing. After Draw the drawing is painted last
// and HotDrawing is set back to null. With ShowDrawings false the drawing is skipped, and
// ClearDrawings empties the list.
TEST(DrawnObjects, ThePaneDrawsItsObjectsLastAndClearsTheHotObject)
{
    TGS engine;
    engine.FsMode = false;
    engine.SetAxes(true, false, false, false);
    const double v[3] = { 1, 2, 3 };
    engine.AppendData("x", v, 3);
    engine.DrawList = { "syline=x::" };
    engine.Drawings.push_back(std::make_unique<XXLine>(Object(24, 1, 2, 0, 0)));
    engine.Drawings.back()->Text = "mark";
    engine.HotDrawing = engine.Drawings.back().get();
    TRecordingCanvas c(200, 130);
    engine.Draw(c, 0, 10, -1, -1);
    EXPECT_EQ(engine.HotDrawing, nullptr);
    ASSERT_FALSE(c.Ops.empty());
    EXPECT_EQ(c.Ops.back().Text, "mark");
    engine.ShowDrawings = false;
    TRecordingCanvas hidden(200, 130);
    engine.Draw(hidden, 0, 10, -1, -1);
    EXPECT_EQ(hidden.FindText("mark"), nullptr);
    engine.ClearDrawings();
    EXPECT_TRUE(engine.Drawings.empty());
}

} // namespace
