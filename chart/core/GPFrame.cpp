/*
 * Keeps a chart control's panes as two images. FBase holds each pane's bars as its engine draws
 * them, and FImage is FBase with each pane's overlay drawn on top. Render draws everything and
 * records, for each pane, its programs' draw lists and parameters, the series values it read and
 * its overlay areas. MoveCursor and Update compare fresh state against these records to find small
 * regions, restore them from FBase and draw the overlay again clipped to them. Panes are
 * horizontal bands of both images, reached through Band. A step that cannot draw exactly falls
 * back to Render.
 */
#include "GPFrame.h"

#include "ImageCanvas.h"
#include "PaneMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pen widths up to 9 and the candle bodies reach this far left of a bar's own column (and wide pens as far
// right of it).
constexpr int ColumnMargin = 6;

bool SameValue(double A, double B)
{
    // NaN equals NaN here, so a bar whose value stays missing does not count as changed.
    return A == B || (std::isnan(A) && std::isnan(B));
}

void Prime(TImageCanvas& Canvas, const TFramePanes& In)
{
    // Every canvas starts from this state. FillRect in DrawBase relies on the background brush set
    // here to clear a band.
    Canvas.SetFontSize(In.FontSize);
    Canvas.SetPenStyle(TPenStyle::Solid);
    Canvas.SetPenWidth(1);
    Canvas.SetPenColor(In.Back);
    Canvas.SetBrushColor(In.Back);
}

QRegion Region(const std::vector<TCanvasRect>& Rects)
{
    QRegion out;
    for (const TCanvasRect& r : Rects) {
        // A glyph may stand a pixel beyond its text's cell.
        out += QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)).normalized().adjusted(-2, -2, 2, 2);
    }
    return out;
}

void Copy(const QImage& From, QImage& To, const QRegion& Area)
{
    for (const QRect& r : Area) {
        // The rectangle is clipped to both images, so no row or column outside either is
        // addressed.
        const QRect c = r.intersected(To.rect()).intersected(From.rect());
        for (int y = c.top(); y <= c.bottom(); ++y) {
            // This copies 4 bytes per pixel; Resize makes both layers Format_RGB32 at the same
            // size.
            std::memcpy(To.scanLine(y) + std::size_t(c.left()) * 4, From.constScanLine(y) + std::size_t(c.left()) * 4,
                        std::size_t(c.width()) * 4);
        }
    }
}

} // namespace

bool TGPFrame::Resize(QSize Size, TColor Back)
{
    if (FImage.size() == Size) {
        return false;
    }
    FImage = QImage(Size, QImage::Format_RGB32);
    FImage.fill(ToQRgb(Back));
    // With FDrawn false, SameView fails, so the next MoveCursor or Update renders everything.
    FBase = FImage.copy();
    FDrawn = false;
    return true;
}

void TGPFrame::Release()
{
    FImage = QImage();
    FBase = QImage();
    FDrawn = false;
}

int TGPFrame::Top(int Pane) const
{
    int top = 0;
    for (int k = 0; k < Pane; ++k) {
        // With heights {300, 100}, pane 1 starts at row 300.
        top += FIn.Heights[std::size_t(k)];
    }
    return top;
}

QImage TGPFrame::Band(QImage& Layer, int Pane) const
{
    const int top = Top(Pane);
    // The last pane is cut at the image's bottom, and a pane starting at or below it gives a null
    // band, which callers skip.
    const int height = std::min(FIn.Heights[std::size_t(Pane)], Layer.height() - top);
    if (height <= 0) {
        return {};
    }
    // The pane paints straight into its band of the layer.
    return QImage(Layer.bits() + std::size_t(top) * std::size_t(Layer.bytesPerLine()), FIn.ChartWidth, height,
                  Layer.bytesPerLine(), Layer.format());
}

int TGPFrame::PaneCursorY(int Pane) const
{
    const int top = Top(Pane);
    // -2 passes through for the keyboard crosshair. Otherwise the row becomes relative to the
    // pane's top, or -1 at or above that top: with heights {300, 100} and CursorY 350, pane 1 gets
    // 50.
    return FIn.CursorY == -2 ? -2 : (FIn.CursorY > top ? FIn.CursorY - top : -1);
}

QRegion TGPFrame::Whole() const
{
    // The board right of ChartWidth is never part of a returned area.
    return QRegion(0, 0, FIn.ChartWidth, FImage.height());
}

TGPFrame::TOverlayAreas TGPFrame::Extents(int Pane)
{
    QImage band = Band(FImage, Pane);
    if (band.isNull()) {
        return {};
    }
    // The canvas is primed exactly as it is for drawing, so the measured extents come from the
    // same font and pen.
    TImageCanvas canvas(band);
    Prime(canvas, FIn);
    const TOverlayExtents extents
        = FIn.Engines[std::size_t(Pane)]->OverlayExtents(canvas, FIn.CursorX, PaneCursorY(Pane));
    // The widened areas stop at the pane's edges: the board lies right of it.
    const QRegion pane(band.rect());
    return { Region(extents.Labels) & pane, Region(extents.Cursor) & pane, extents.LabelTexts };
}

bool TGPFrame::SameView(const TFramePanes& In) const
{
    // This compares everything that places the bars except the crosshair, and a frame that has
    // never been drawn matches nothing.
    return FDrawn && In.Engines == FIn.Engines && In.Heights == FIn.Heights && In.ChartWidth == FIn.ChartWidth
        && In.FirstBar == FIn.FirstBar && In.Scale == FIn.Scale && In.FontSize == FIn.FontSize && In.Back == FIn.Back;
}

void TGPFrame::DrawBase(int Pane, const QRegion* Clip, int FromX, const TPaneFrame* Measured)
{
    TGS& engine = *FIn.Engines[std::size_t(Pane)];
    QImage band = Band(FBase, Pane);
    // PlotRect takes the pane's top in control rows even when the band is empty and nothing is
    // drawn.
    engine.PlotRect = { 0, Top(Pane), 0, 0 };
    if (band.isNull()) {
        return;
    }
    TImageCanvas canvas(band);
    Prime(canvas, FIn);
    if (Clip) {
        canvas.SetClip(*Clip);
    }
    // The band is cleared with Prime's background brush, only inside Clip when one is given.
    canvas.FillRect({ 0, 0, band.width(), band.height() });
    if (Measured) {
        engine.DrawMeasured(canvas, *Measured, FromX);
    } else {
        engine.DrawBase(canvas, FIn.FirstBar, double(FIn.Scale), FromX);
    }
    // The retry passes no clip and INT_MIN as FromX, so it draws every bar and cannot recurse
    // again.
    if (Clip && canvas.Inexact()) {
        // A wide pen crossed the area: the pane is drawn whole instead.
        DrawBase(Pane, nullptr, INT_MIN, Measured);
    }
}

std::vector<TGS*> TGPFrame::Programs(TGS& Engine)
{
    // Index 0 is the pane's own program and index k is overlay k - 1, the numbering that
    // TSeriesCopy::Program and Source use.
    std::vector<TGS*> out { &Engine };
    for (const auto& overlay : Engine.Overlays()) {
        out.push_back(overlay.get());
    }
    return out;
}

const Tbian* TGPFrame::Source(TGS& Engine, const TSeriesCopy& Copy)
{
    const auto& overlays = Engine.Overlays();
    // An overlay number past the current overlays gives no series. Keep then drops that copy, and
    // FirstChanged treats it as a change of every bar.
    if (Copy.Program > int(overlays.size())) {
        return nullptr;
    }
    TGS& program = Copy.Program == 0 ? Engine : *overlays[std::size_t(Copy.Program) - 1];
    return Copy.Raw ? program.GetVar(Copy.Name) : program.DrawVar(Copy.Name);
}

void TGPFrame::Keep(int Pane)
{
    TGS& engine = *FIn.Engines[std::size_t(Pane)];
    TPane& kept = FPanes[std::size_t(Pane)];
    const std::vector<TGS*> programs = Programs(engine);
    // Lists and parameters are recorded even with no value range, so TickArea can tell when a
    // program's directives or constants changed.
    kept.DrawLists.clear();
    kept.Params.clear();
    for (const TGS* program : programs) {
        kept.DrawLists.push_back(program->DrawList);
        kept.Params.push_back(program->Params);
    }
    kept.Series.clear();
    const TPaneFrame& f = engine.Frame;
    // Without a value range no series are kept, and FirstChanged then finds no change.
    if (!f.Ranged) {
        return;
    }
    // Every directive's series as the renderer reads it (the pane's own candles and its dates as loaded).
    std::vector<TSeriesCopy> copies = { { 0, "date", true, {} }, { 0, "time", true, {} } };
    for (std::size_t k = 0; k < programs.size(); ++k) {
        for (const std::string& line : programs[k]->DrawList) {
            // The comma-separated argument names are cut out of the directive line with GetField,
            // and the loop below stops at the first empty one.
            const std::string args = TGS::GetField(TGS::GetField(line, "::", 1), "=", 2);
            for (int n = 1;; ++n) {
                const std::string arg = TGS::GetField(args, ",", n);
                if (arg.empty()) {
                    break;
                }
                // The loaded series only where the program draws another one under its name.
                for (const bool raw : { false, true }) {
                    const TSeriesCopy copy { int(k), arg, raw, {} };
                    // A raw copy is made only for the pane's own program, and only where GetVar
                    // and DrawVar give different series. Any program, name and raw triple already
                    // listed is skipped, including the seeded date and time.
                    if ((raw && (k != 0 || engine.GetVar(arg) == engine.DrawVar(arg)))
                        || std::any_of(copies.begin(), copies.end(), [&](const TSeriesCopy& C) {
                               return C.Program == copy.Program && C.Name == copy.Name && C.Raw == copy.Raw;
                           })) {
                        continue;
                    }
                    copies.push_back(copy);
                }
            }
        }
    }
    for (TSeriesCopy& copy : copies) {
        if (const Tbian* series = Source(engine, copy)) {
            // Only the bars in view that the series has are copied: with First 100, Last 150 and
            // 140 values, bars 100 to 139 are kept, and a series ending at or before First is kept
            // empty.
            const int end = std::min(series->Count, f.Last);
            if (end > f.First) {
                copy.Values.assign(series->Values.begin() + f.First, series->Values.begin() + end);
            }
            kept.Series.push_back(std::move(copy));
        }
    }
}

int TGPFrame::FirstChanged(int Pane) const
{
    TGS& engine = *FIn.Engines[std::size_t(Pane)];
    const TPane& kept = FPanes[std::size_t(Pane)];
    const TPaneFrame& f = engine.Frame;
    // The scan starts at Last, which means no change. Each copy is then checked only left of the
    // earliest change found so far, so the result is the minimum over all copies.
    int first = f.Last;
    for (const TSeriesCopy& copy : kept.Series) {
        const Tbian* series = Source(engine, copy);
        // A missing series, or one whose length in view differs from the kept copy, counts as a
        // change of every bar in view.
        if (!series || std::min(series->Count, f.Last) - f.First != int(copy.Values.size())) {
            return f.First;
        }
        for (int i = f.First; i < std::min(first, f.Last); ++i) {
            if (!SameValue(series->Values[std::size_t(i)], copy.Values[std::size_t(i - f.First)])) {
                first = i;
                break;
            }
        }
    }
    return first;
}

TGPFrame::TTickArea TGPFrame::TickArea(int Pane, const TPaneFrame& Old, const TPaneFrame& New) const
{
    TGS& engine = *FIn.Engines[std::size_t(Pane)];
    TTickArea area;
    const std::vector<TGS*> programs = Programs(engine);
    const auto any = [&](auto Directive) {
        return std::any_of(programs.begin(), programs.end(), [&](const TGS* Program) {
            return std::any_of(Program->DrawList.begin(), Program->DrawList.end(), Directive);
        });
    };
    const TPane& kept = FPanes[std::size_t(Pane)];
    // This needs the same number of programs, with their draw lists and parameters equal, in
    // order, to those Keep recorded.
    const bool sameLists = kept.DrawLists.size() == programs.size() && kept.Params.size() == programs.size()
        && std::equal(programs.begin(), programs.end(), kept.DrawLists.begin(),
                      [](const TGS* Program, const std::vector<std::string>& List) {
                          return List == Program->DrawList;
                      })
        && std::equal(programs.begin(), programs.end(), kept.Params.begin(),
                      [](const TGS* Program, const std::vector<std::string>& List) { return List == Program->Params; });
    // A polyline through chosen bars joins a changed bar to one far left of it.
    if (!New.SameView(Old) || !sameLists
        || any([](const std::string& Line) { return Line.starts_with("ployline="); })) {
        area.Whole = true;
        return area;
    }
    if (!New.Ranged) {
        return area;
    }
    const QRegion pane(0, 0, New.W, New.H);
    const int changed = FirstChanged(Pane);
    if (changed < New.Last) {
        // The segments into a changed bar start at the bar before it; texts and marks run to the right.
        const int bar = std::max(changed - 1, New.First);
        // This is the bar's column edge less the margin: with First 100, changed 120, BarW 6 and L
        // 40, bar 119 gives 19 * 6 + 40 - 6 = 148.
        const int fromX = PaneMath::Trunc((bar - New.First) * New.BarW) + New.L - ColumnMargin;
        // Nothing right of the last bar's column changes, nor the value axis while the range holds; only texts
        // and icons at a bar may run on to the pane's edge.
        const bool marks = any(
            [](const std::string& Line) { return Line.starts_with("drawtext=") || Line.starts_with("drawicon="); });
        const int lastEnd = PaneMath::Trunc((New.Last - New.First) * New.BarW) + New.L + ColumnMargin;
        // Text or icon directives push the area to the pane's right edge. Otherwise it stops at Wp
        // or at the last bar's column plus the margin, whichever is nearer.
        const int right = marks ? New.W : std::min(New.Wp, lastEnd);
        area.Columns = QRegion(fromX, 0, right - fromX, New.H) & pane;
    }
    // Both layouts are added, so the old line and tags are cleared and the new ones are drawn.
    for (const TPaneFrame* f : { &Old, &New }) {
        // INT_MIN marks a layout with no last-price line.
        if (f->LastPriceRow == INT_MIN) {
            continue;
        }
        // The line across the pane only when it moved; its tags beside either axis when their text changed.
        if (Old.LastPriceRow != New.LastPriceRow) {
            area.Rest += QRect(f->L, f->LastPriceRow, f->Wp - f->L, 1);
        }
        if (Old.LastPriceRow != New.LastPriceRow || Old.LastPriceText != New.LastPriceText) {
            // The tag's box and its text, from a row above the box to one below the taller of the two.
            const int top = f->LastPriceTag - 8;
            const int bottom = std::max(f->LastPriceTag - 6 + f->Lh + 2, f->LastPriceTag - 4 + f->LastPriceTextHeight);
            if (f->L > 0) {
                // The left tag strip covers columns 0 to L, and the right one covers R columns
                // from Wp.
                area.Rest += QRect(0, top, f->L + 1, bottom - top + 2);
            }
            if (f->R > 0) {
                area.Rest += QRect(f->Wp, top, f->R, bottom - top + 2);
            }
        }
    }
    // Rest is cut to the pane and loses whatever Columns covers, so the two never overlap.
    area.Rest = (area.Rest & pane) - area.Columns;
    return area;
}

bool TGPFrame::Overlay(const std::vector<QRegion>& Areas)
{
    for (std::size_t k = 0; k < FIn.Engines.size(); ++k) {
        // Areas holds one region per engine, and an empty region leaves that pane's image
        // untouched.
        const QRegion& area = Areas[k];
        if (area.isEmpty()) {
            continue;
        }
        // The kept frame's pixels are restored first, with the area moved to control rows by the
        // pane's top. Then the overlay is drawn again inside that same area only.
        Copy(FBase, FImage, area.translated(0, Top(int(k))));
        QImage band = Band(FImage, int(k));
        if (band.isNull()) {
            continue;
        }
        TImageCanvas canvas(band);
        Prime(canvas, FIn);
        canvas.SetClip(area);
        FIn.Engines[k]->DrawOverlay(canvas, FIn.CursorX, PaneCursorY(int(k)));
        // Drawing stops at the first inexact pane and leaves later panes undone; Repaint then
        // renders everything.
        if (canvas.Inexact()) {
            return false;
        }
    }
    return true;
}

bool TGPFrame::TakeCursor(const TFramePanes& In)
{
    if (!SameView(In)) {
        // A changed view cannot be patched, so everything is rendered with In and the callers
        // return Whole.
        Render(In);
        return false;
    }
    // Only the crosshair is taken; the rest of In already matches FIn.
    FIn.CursorX = In.CursorX;
    FIn.CursorY = In.CursorY;
    return true;
}

QRegion TGPFrame::Repaint(const std::vector<QRegion>& Areas)
{
    if (!Overlay(Areas)) {
        Render(FIn);
        return Whole();
    }
    QRegion dirty;
    for (std::size_t k = 0; k < Areas.size(); ++k) {
        // Pane areas move to control rows: in pane 1 at top 300, (0, 0, 10, 10) becomes (0, 300,
        // 10, 10).
        dirty += Areas[k].translated(0, Top(int(k)));
    }
    return dirty;
}

void TGPFrame::Render(const TFramePanes& In)
{
    FIn = In;
    // Every pane record is dropped, so each Keep and Extents below starts fresh.
    FPanes.assign(In.Engines.size(), {});
    for (std::size_t k = 0; k < In.Engines.size(); ++k) {
        DrawBase(int(k), nullptr);
        Keep(int(k));
    }
    FDrawn = true;
    // The image starts as a full copy of the finished base and then gets each pane's overlay,
    // unclipped.
    Copy(FBase, FImage, Whole());
    for (std::size_t k = 0; k < In.Engines.size(); ++k) {
        QImage band = Band(FImage, int(k));
        if (band.isNull()) {
            continue;
        }
        // The overlay areas are measured before drawing and kept, so the next MoveCursor or Update
        // can compare against them.
        FPanes[k].Overlay = Extents(int(k));
        TImageCanvas canvas(band);
        Prime(canvas, FIn);
        In.Engines[k]->DrawOverlay(canvas, In.CursorX, PaneCursorY(int(k)));
    }
}

QRegion TGPFrame::MoveCursor(const TFramePanes& In)
{
    // An unchanged view and crosshair give an empty area and touch nothing.
    if (SameView(In) && In.CursorX == FIn.CursorX && In.CursorY == FIn.CursorY) {
        return {};
    }
    if (!TakeCursor(In)) {
        return Whole();
    }
    std::vector<QRegion> areas(In.Engines.size());
    for (std::size_t k = 0; k < In.Engines.size(); ++k) {
        const TOverlayAreas now = Extents(int(k));
        const TOverlayAreas& was = FPanes[k].Overlay;
        // The old areas clear the previous crosshair and labels, and the new areas take the
        // redrawn ones.
        areas[k] = was.Labels | was.Cursor | now.Labels | now.Cursor;
        FPanes[k].Overlay = now;
    }
    return Repaint(areas);
}

QRegion TGPFrame::Update(const TFramePanes& In)
{
    if (!TakeCursor(In)) {
        return Whole();
    }
    std::vector<QRegion> areas(In.Engines.size());
    for (std::size_t k = 0; k < In.Engines.size(); ++k) {
        QImage base = Band(FBase, int(k));
        if (base.isNull()) {
            continue;
        }
        TGS& engine = *In.Engines[k];
        TPaneFrame next;
        {
            TImageCanvas canvas(base);
            Prime(canvas, FIn);
            // The layout is measured on a canvas over the base band, and that canvas ends with
            // this scope before DrawBase opens another over the same band.
            next = engine.MeasureBase(canvas, FIn.FirstBar, double(FIn.Scale));
        }
        // engine.Frame is the layout the base was last drawn with, and it is compared with the one
        // just measured.
        const TTickArea tick = TickArea(int(k), engine.Frame, next);
        QRegion area;
        if (tick.Whole) {
            DrawBase(int(k), nullptr, INT_MIN, &next);
            area = QRegion(0, 0, next.W, next.H);
        } else {
            // Only the bars that may reach the area's left edge are drawn: the columns from the first changed
            // bar on and the tags beside the value axis need a few, a moved line across the pane needs all.
            area = tick.Columns | tick.Rest;
            if (!area.isEmpty()) {
                // Clipped drawing starts at the area's left column, so bars that end before that
                // column are not drawn.
                DrawBase(int(k), &area, area.boundingRect().left(), &next);
            }
        }
        if (!area.isEmpty()) {
            // The copies are taken again only after something was drawn; when nothing was drawn,
            // the kept copies still match.
            Keep(int(k));
        }
        // Over the bars that stayed, the labels and the crosshair are the same unless their texts changed or
        // it moved (the keyboard crosshair follows the close).
        TOverlayAreas now = Extents(int(k));
        const TOverlayAreas& was = FPanes[k].Overlay;
        areas[k] = area;
        // Labels are drawn again when their texts or areas changed, and the crosshair only when
        // its area moved.
        if (now.LabelTexts != was.LabelTexts || now.Labels != was.Labels) {
            areas[k] |= was.Labels | now.Labels;
        }
        if (now.Cursor != was.Cursor) {
            areas[k] |= was.Cursor | now.Cursor;
        }
        FPanes[k].Overlay = std::move(now);
    }
    return Repaint(areas);
}
