/*
 * Draws a stock chart widget: a main K-line pane plus further indicator windows stacked below it,
 * or, in time-share mode, a price pane over a volume pane, with an optional quote board on the
 * right. Data enters through SetSeries and SetValue, which store it in the main pane and re-run
 * each window's formulas; drawing happens into an off-screen frame, either fully by Render or
 * partly by Flush, which acts on stale flags set by MarkStale and is driven by an event filter on
 * the top-level window. paintEvent only copies that frame to the screen. HitTest sorts a point
 * into a zone (FWeiStyle, FCurPane), and the mouse handlers use it to select panes, drag
 * splitters, scroll, trade from the board and place drawing tools. A drawing tool is armed by
 * BeginDrawTool, started by ToolPress, previewed by ToolMove and stored as an XXLine in the pane
 * by ToolRelease.
 */
#include "GP.h"

#include "AddString.h"
#include "GPMenu.h"
#include "GPToolPreview.h"
#include "ImageCanvas.h"
#include "PaneMath.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UChartObjs.h"
#include "UGuardedSlot.h"
#include "UTextCodec.h"

#include <QContextMenuEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>

using PaneMath::Trunc;
using PaneMath::TruncInt;

namespace {

// The band at the bottom that the hit test keeps for a tab strip.
constexpr int TabHeight = 18;
// Width that each shown side axis takes from a pane.
constexpr int Axis = ChartAxisWidth;

// The rectangle is half-open: Right and Bottom are outside, so Inside(10, 5, 0, 0, 10, 10) is
// false.
bool Inside(int X, int Y, int Left, int Top, int Right, int Bottom)
{
    return X >= Left && X < Right && Y >= Top && Y < Bottom;
}

// Window k maps to the k-th zone after wsGS1; mousePressEvent turns a zone back into an index by
// subtracting wsGS1.
TWeiStyle KWindowZone(int K)
{
    return TWeiStyle(int(TWeiStyle::wsGS1) + K);
}

// A pixel-sized font is converted at 96 dpi, so 16 px gives 12 pt; the result is never below 1.
int PointSize(const QFont& Font)
{
    if (Font.pointSize() > 0) {
        return Font.pointSize();
    }
    return std::max(1, int(std::lround(Font.pixelSize() * 72.0 / 96.0)));
}

// D is read as yyyymmdd and T as hhmm, so T 930 gives hour 9, minute 30; February 29 passes the
// table and is then accepted only in a leap year, where a century year must also divide by 400.
bool ValidDateTime(int D, int T)
{
    const int y = D / 10000, m = D % 10000 / 100, d = D % 100, h = T / 100, n = T % 100;
    static constexpr int Days[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > Days[m - 1] || h < 0 || h > 23 || n < 0 || n > 59) {
        return false;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

// Copies Area of Image a few rows at a time: the raster painter hands a taller copy to its thread pool, which
// costs more than it saves for the thin strips that a crosshair or a tick repaints.
void PaintBands(QPainter& Painter, const QImage& Image, const QRect& Area)
{
    // An area 40 rows tall is copied as bands of 16, 16 and 8 rows.
    constexpr int Rows = 16;
    for (int y = Area.top(); y <= Area.bottom(); y += Rows) {
        const QRect band(Area.left(), y, Area.width(), std::min(Rows, Area.bottom() + 1 - y));
        Painter.drawImage(band.topLeft(), Image, band);
    }
}

double ValueAt(const Tbian* Series, int Index)
{
    // A null series, or an index at or past its Count, reads as 0.0.
    return Series && Index < Series->Count ? Series->Values[std::size_t(Index)] : 0.0;
}

} // namespace

TGP::TGP(QWidget* Parent)
    : QWidget(Parent)
    , FPopup(new TGPMenu(this))
    , FInfoStr(FromUtf8("分笔"))
{
    FPopupMenu = FPopup;
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Windows 1 and up are built over window 0, and the volume pane over the time-share price
    // pane.
    FWindows[0] = std::make_unique<TGS>();
    for (std::size_t k = 1; k < FWindows.size(); ++k) {
        FWindows[k] = std::make_unique<TGS>(FWindows[0].get());
    }
    FFsPricePane = std::make_unique<TGS>();
    FFsVolumePane = std::make_unique<TGS>(FFsPricePane.get());
    // Every engine, time-share panes included, starts with no cursor, no previous close and the
    // chart's digits.
    ForEachEngine([this](TGS& E) {
        E.ShowCursor = false;
        E.PrevClose = TGS::NoPrevClose;
        E.Digits = FDigits;
    });
    for (std::size_t k = 0; k < FWindows.size(); ++k) {
        TGS& w = *FWindows[k];
        w.ZhouQi = wsDay;
        w.FsMode = false;
        w.SetAxes(true, false, false, true);
    }
    TGS& main = *FWindows[0];
    main.CurrentPane = true;
    main.PricePane = true;
    main.Bar3d = true;
    TGS& price = *FFsPricePane;
    price.SetAxes(true, false, true, true);
    price.FsMode = true;
    price.CurrentPane = true;
    price.PricePane = true;
    TGS& volume = *FFsVolumePane;
    volume.SetAxes(false, true, true, true);
    volume.FsMode = true;
    // Only the main pane and the time-share price pane are given the quote, finance and index
    // data.
    for (TGS* e : { &main, &price }) {
        e->DynaInfoData = FDynaInfo;
        e->FinanceData = FFinance;
        e->IndexData = FIndexData;
    }
    // Only the last window in use shows the bottom axis; SetTechWindows moves it when the count
    // changes.
    FWindows[std::size_t(FTechWindows - 1)]->ShowBottom = true;
    FBoardFont = font();
    FOldWidth = width();
}

TGP::~TGP() = default;

// --- data ---

void TGP::SetSeries(const std::string& Name, const double* Values, int Count, bool Recalc)
{
    // With Recalc false the data is only stored, so several series can be loaded before one
    // recalculating call.
    MainPane().AppendData(Name, Values, Count);
    if (!Recalc) {
        return;
    }
    // FLeftBar 0 means no view yet (Clear sets it); the first recalculating load starts it one
    // past the last bar, as every recalculating tick in SetValue does.
    if (FLeftBar == 0) {
        FLeftBar = MainPane().GetDataCount() + 1;
    }
    for (int k = 0; k < FTechWindows; ++k) {
        FWindows[std::size_t(k)]->Execute();
    }
    // In time-share mode the K-line windows are not shown, so only their data changes.
    if (!FShowFs) {
        Redraw();
    }
}

void TGP::SetValue(const std::string& Name, bool Append, double Value, bool Recalc)
{
    MainPane().AddValue(Name, Append, Value);
    if (!Recalc) {
        return;
    }
    // Every recalculating tick brings the newest bars into view; the paint clamps the first bar.
    FLeftBar = MainPane().GetDataCount() + 1;
    for (int k = 0; k < FTechWindows; ++k) {
        FWindows[std::size_t(k)]->Execute();
    }
    // A burst of ticks between two frames is drawn once, by the next paint.
    if (!FShowFs) {
        MarkStale(StaleData);
    }
}

void TGP::Clear()
{
    // The quote, finance and index arrays are zeroed rather than resized.
    FDynaInfo.fill(0);
    FFinance.fill(0);
    FIndexData.fill(0);
    FStkName.clear();
    FStkLabel.clear();
    FWeek.clear();
    FLeftBar = 0;
    ForEachEngine([](TGS& E) {
        E.ClearAll();
        E.PrevClose = TGS::NoPrevClose;
    });
    for (auto& w : FWindows) {
        w->CurrentPane = false;
    }
    // The current window is reset to window 1, not the main pane.
    FCurWindow = 1;
    FWindows[1]->CurrentPane = true;
    // Recording the scale as the old one lets the next view fit see no scale change.
    FOldScale = FScale;
    Redraw();
}

void TGP::ClearLines()
{
    ForEachEngine([](TGS& E) { E.ClearDrawings(); });
    Redraw();
}

void TGP::SetIndicators(const TIndicators* Library)
{
    // Once a library is set later calls return early, so only the first non-null library is kept
    // and added to the popup menu.
    if (FIndicatorSet.Library()) {
        return;
    }
    FIndicatorSet.SetLibrary(Library);
    if (Library) {
        FPopup->AddIndicatorEntries(*Library);
    }
}

void TGP::AddIndicator(const std::string& Name, bool Rebuild)
{
    FIndicatorSet.Add(Name, FTechWindows);
    if (Rebuild) {
        RebuildIndicators();
    }
}

void TGP::RebuildIndicators()
{
    // FUpdating is held true so that SetTechWindows and the compiles cannot render halfway, and
    // restored afterwards so an update already in progress stays in effect.
    const TIndicatorPlan plan = FIndicatorSet.Plan(MaxChartWindows);
    const bool updating = FUpdating;
    FUpdating = true;
    SetTechWindows(plan.Windows);
    for (std::size_t k = 0; k < plan.PaneTexts.size(); ++k) {
        // Pane program k goes to window k + 1; window 0 takes only the overlay programs.
        TGS& window = *FWindows[k + 1];
        // A program that fails to compile must not leave the previous indicator drawn under the new name.
        window.ClearVars();
        window.CompileText(plan.PaneTexts[k]);
    }
    // The main pane's variables are cleared even without overlays, so removed overlays disappear.
    MainPane().ClearVars();
    if (!plan.OverlayTexts.empty()) {
        MainPane().CompileOverlays(plan.OverlayTexts);
    }
    FUpdating = updating;
    if (isVisible()) {
        Redraw();
    }
}

void TGP::ShowObjectsDialog()
{
    TfrmChartObjs dialog(this);
    dialog.SetLibrary(FIndicatorSet.Library());
    // The indicators are rebuilt only when the dialog is confirmed.
    if (dialog.Execute(FIndicatorSet.Names())) {
        RebuildIndicators();
    }
}

void TGP::SaveTemplate()
{
    std::string error;
    // The template is written into the application directory; a failure shows the error text in a
    // message box.
    if (!SaveIndicatorTemplate(JoinPath({ GetAppDir(), IndicatorTemplateName }), FIndicatorSet.Names(), error)) {
        ShowMessage(this, FromUtf8("模板保存失败: " + error));
    }
}

void TGP::ZoomIn()
{
    // Zooming in doubles the scale only while the chart area exceeds six times the current scale:
    // with 400 pixels, 32 becomes 64, 64 becomes 128 (400 > 384), and 128 stays.
    if (width() - (FShowBoard ? FBoradWidth : 0) > 6 * FScale && !FShowFs) {
        SetScale(2 * FScale);
    }
}

void TGP::ZoomOut()
{
    if (FScale > 1 && !FShowFs) {
        // The setter refuses 1, which zooming out may reach.
        FScale = std::max(FScale / 2, 1);
        Redraw();
    }
}

void TGP::EndUpdate()
{
    // Clears the flag unconditionally, even when RebuildIndicators-style nesting kept it set.
    FUpdating = false;
    Redraw();
}

// --- properties ---

void TGP::SetQuanStyle(TQuanStyle Value)
{
    MainPane().SetAdjustMode(Value);
    // Every window is re-executed, including ones not in use, because the adjustment changes the
    // main data they all read.
    for (auto& w : FWindows) {
        w->Execute();
    }
    if (FShowFs) {
        // Leaving time-share mode redraws, so no second Redraw is needed.
        SetShowFs(false);
    } else {
        Redraw();
    }
}

void TGP::SetLeftBar(int Value)
{
    // Values outside 0 to count-1 are ignored without a redraw.
    if (Value >= 0 && Value < MainPane().GetDataCount()) {
        FLeftBar = Value;
        Redraw();
    }
}

void TGP::SetScale(int Value)
{
    // Only scales above 1 are accepted.
    if (Value > 1) {
        FScale = Value;
        Redraw();
    }
}

void TGP::SetTechWindows(int Value)
{
    if (Value < 1 || Value > MaxChartWindows || Value == FTechWindows) {
        return;
    }
    // The current and bottom-axis flags come off the old windows before the count changes.
    FWindows[std::size_t(FCurWindow)]->CurrentPane = false;
    FWindows[std::size_t(FTechWindows - 1)]->ShowBottom = false;
    // Only the windows being added are executed, so they have results before the first paint;
    // going from 2 to 4 executes windows 2 and 3.
    for (int k = FTechWindows; k < Value; ++k) {
        FWindows[std::size_t(k)]->Execute();
    }
    FTechWindows = Value;
    FWindows[std::size_t(Value - 1)]->ShowBottom = FShowBottom;
    // A current window beyond the new count moves to the last one: 3 becomes 1 when the count
    // drops to 2.
    FCurWindow = std::min(FCurWindow, Value - 1);
    FWindows[std::size_t(FCurWindow)]->CurrentPane = true;
    // The default layout replaces any heights the user dragged.
    ApplyLayout(DefaultPaneLayout(height(), Value));
    Redraw();
}

void TGP::SetDigits(int Value)
{
    // Every window labels its values with the product's digits.
    FDigits = Value;
    // Nothing is redrawn here; the next render shows the new digits.
    SetInEngines(&TGS::Digits, Value);
}

void TGP::SetShowFs(bool Value)
{
    FShowFs = Value;
    // The cursor shape is cleared since the splitter zones differ between the two modes.
    unsetCursor();
    Redraw();
}

void TGP::SetShowCursor(bool Value)
{
    SetInEngines(&TGS::ShowCursor, Value);
    // Turning the cursor off also forgets its position (-1 means none).
    if (!Value) {
        FCursorX = -1;
        FCursorY = -1;
    }
    Redraw();
}

void TGP::SetShowTab(bool Value)
{
    FShowTab = Value;
    ApplyLayout(RescalePaneLayout(FLayout, height(), FTechWindows, true));
    Redraw();
}

void TGP::SetShowBottom(bool Value)
{
    FShowBottom = Value;
    // The bottom axis belongs to the last window in use and to the volume pane only.
    FWindows[std::size_t(FTechWindows - 1)]->ShowBottom = Value;
    FFsVolumePane->ShowBottom = Value;
    Redraw();
}

void TGP::SetShowTop(bool Value)
{
    FShowTop = Value;
    FFsPricePane->ShowTop = Value;
    MainPane().ShowTop = Value;
    Redraw();
}

void TGP::SetShowLeft(bool Value)
{
    FShowLeft = Value;
    // Left and right axes are set on the time-share panes only; FShowLeft is also the hit test's
    // left margin.
    FFsPricePane->ShowLeft = Value;
    FFsVolumePane->ShowLeft = Value;
    Redraw();
}

void TGP::SetShowRight(bool Value)
{
    FShowRight = Value;
    FFsPricePane->ShowRight = Value;
    FFsVolumePane->ShowRight = Value;
    Redraw();
}

void TGP::SetFsRow(int Value)
{
    FFsPricePane->FsRow = Value;
    FFsVolumePane->FsRow = Value;
    Redraw();
}

void TGP::SetFsCol(int Value)
{
    FFsPricePane->FsCol = Value;
    FFsVolumePane->FsCol = Value;
    Redraw();
}

void TGP::SetZhouQi(TWeekStyle Value)
{
    SetInEngines(&TGS::ZhouQi, Value);
    // The period's caption is kept in FWeek and copied into the main pane by PrepareView.
    FWeek = WeekStyleCaption(Value);
    Redraw();
}

// --- paint ---

void TGP::ApplyLayout(const TPaneLayout& Layout)
{
    FLayout = Layout;
}

void TGP::Redraw()
{
    // When the render is skipped (hidden, updating or too small) no repaint is requested either.
    if (Render()) {
        update();
    }
}

bool TGP::NeedsRender() const
{
    // True when any value PrepareView copies into the main pane has changed, or a tool preview is
    // showing: cases Flush's partial update cannot draw.
    const TGS& main = *FWindows[0];
    return main.StkName != FStkName || main.StkLabel != FStkLabel || main.Week != FWeek || main.Digits != FDigits
        || main.Focused != hasFocus() || (FToolActive && FCurPane && FToolPoints > 0);
}

void TGP::Flush()
{
    if (!FStale) {
        return;
    }
    // StaleAll, or any change NeedsRender detects, falls back to a full redraw.
    if ((FStale & StaleAll) || NeedsRender()) {
        Redraw();
        return;
    }
    const unsigned stale = FStale;
    int chartW = 0;
    if (!PrepareView(chartW)) {
        return;
    }
    // The flags are cleared only once the view is ready, so a skipped flush keeps them for later.
    FStale = 0;
    const TFramePanes panes = Panes(chartW);
    QRegion dirty;
    // The view steps above may have cleared the crosshair, whatever the change was.
    dirty = stale & StaleData ? FFrame.Update(panes) : FFrame.MoveCursor(panes);
    // A board that was painted again adds its rectangle to the region to repaint.
    if (FinishRender(chartW)) {
        dirty += FBoardRect;
    }
    update(dirty);
}

const QImage& TGP::Image()
{
    // Flushing first makes the image match every change marked so far.
    Flush();
    return FFrame.Image();
}

int TGP::LeftBar()
{
    // The view fit during the flush may move the first bar, so it is flushed before being read.
    Flush();
    return FLeftBar;
}

void TGP::MarkStale(unsigned Kind)
{
    // Kinds accumulate until a flush or render clears them all.
    FStale |= Kind;
    // The window's next update request renders what changed and adds it to that paint.
    QWidget* top = window();
    // The filter follows the widget to its current top-level window, so reparenting moves it.
    if (top != FFilteredWindow) {
        if (FFilteredWindow) {
            FFilteredWindow->removeEventFilter(this);
        }
        top->installEventFilter(this);
        FFilteredWindow = top;
    }
    // A one-pixel update makes the window post an UpdateRequest that the filter sees; Flush then
    // adds the real dirty region to that same paint.
    update(0, 0, 1, 1);
}

bool TGP::eventFilter(QObject* Watched, QEvent* Event)
{
    // The event is passed on unchanged; only pending flags trigger a flush.
    if (Event->type() == QEvent::UpdateRequest && FStale) {
        RunGuarded([&] { Flush(); });
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TGP::PrepareView(int& ChartW)
{
    // Hidden or updating charts do no view work and return false, leaving every field untouched.
    if (!isVisible() || FUpdating) {
        return false;
    }
    const int w = width(), h = height();
    const int chartW = w - (FShowBoard ? FBoradWidth : 0);
    // FCursorY -2 marks a keyboard cursor whose FCursorX is a bar index, not a pixel, so the pixel
    // checks skip it; a mouse crosshair over the board is dropped.
    if (FCursorY != -2 && FCursorX > chartW) {
        FCursorX = -1;
        FCursorY = -1;
    }
    // A chart area below 10 pixels or a zero height is not drawn.
    if (chartW < 10 || h <= 0) {
        return false;
    }
    // A resized frame has lost the board's pixels, so the board cache is reset.
    if (FFrame.Resize(size(), FColor)) {
        FBoardShown.reset();
    }
    // A zero price height means no layout has been set yet.
    if (FLayout.FsPriceHeight == 0) {
        ApplyLayout(DefaultPaneLayout(h, FTechWindows));
    }
    TGS& main = MainPane();
    main.StkName = FStkName;
    main.StkLabel = FStkLabel;
    main.Week = FWeek;
    main.Digits = FDigits;
    main.Focused = hasFocus();
    const int L = main.ShowLeft ? Axis : 0, R = main.ShowRight ? Axis : 0;
    // A mouse crosshair over either side axis is dropped too.
    if (FCursorY != -2 && (FCursorX < L || FCursorX > chartW - R)) {
        FCursorX = -1;
        FCursorY = -1;
    }
    TViewInput in;
    in.ChartWidth = chartW;
    in.L = L;
    in.R = R;
    in.Count = main.GetDataCount();
    in.Scale = FScale;
    in.LeftBar = FLeftBar;
    in.OldLeftBar = FOldLeftBar;
    in.OldWidth = FOldWidth;
    in.OldScale = FOldScale;
    // FitView clamps the scale and first bar to the data and width, and its results become the
    // stored view.
    const TView view = FitView(in);
    FScale = view.Scale;
    FLeftBar = view.LeftBar;
    FOldWidth = view.OldWidth;
    FOldScale = view.OldScale;
    ChartW = chartW;
    return true;
}

TFramePanes TGP::Panes(int ChartW)
{
    TFramePanes panes;
    int top = 0;
    // Only the windows in use are passed, top to bottom, with their layout heights.
    for (int k = 0; k < FTechWindows; ++k) {
        const int paneH = FLayout.WinHeights[std::size_t(k)];
        panes.Engines.push_back(FWindows[std::size_t(k)].get());
        panes.Heights.push_back(paneH);
        top += paneH;
    }
    panes.ChartWidth = ChartW;
    panes.FirstBar = FLeftBar;
    panes.Scale = FScale;
    panes.FontSize = PointSize(font());
    panes.Back = FColor;
    panes.CursorX = FCursorX;
    panes.CursorY = FCursorY;
    return panes;
}

bool TGP::Render()
{
    int chartW = 0;
    if (!PrepareView(chartW)) {
        return false;
    }
    // A full render clears every stale flag, and the board is reset so it is painted over the new
    // frame.
    FStale = 0;
    FFrame.Render(Panes(chartW));
    FBoardShown.reset();
    FinishRender(chartW);
    return true;
}

bool TGP::FinishRender(int ChartW)
{
    for (int k = 0; k < FTechWindows; ++k) {
        PassMessages(*FWindows[std::size_t(k)]);
    }
    // The first bar drawn is kept as the old one for the next view fit.
    FOldLeftBar = FLeftBar;
    // The board is painted only when shown and its content changed; the result tells Flush to
    // repaint its rectangle.
    const bool board = FShowBoard && RenderBoard(ChartW);
    FireShowKLine();
    if (FToolActive && FCurPane && FToolPoints > 0) {
        // The tool preview is drawn straight onto the frame image in the current pane's plot.
        TImageCanvas canvas(FFrame.Image());
        canvas.SetFontSize(PointSize(font()));
        DrawToolPreview(canvas, FToolLine, FCurPane->PlotRect, FCurPane->Max, FCurPane->Min);
        // The preview may reach over the board.
        FBoardShown.reset();
    }
    return board;
}

void TGP::PassMessages(TGS& Engine)
{
    // Shown once the paint is over: a modal box inside it would paint, and run the next tick's formulas, within.
    for (std::string& text : Engine.TakeMessages()) {
        FMessages.push_back(std::move(text));
    }
    // FMessagesPosted keeps a single queued call pending however many renders add messages.
    if (!FMessages.empty() && !FMessagesPosted) {
        FMessagesPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { ShowMessages(); }, Qt::QueuedConnection);
    }
}

void TGP::ShowMessages()
{
    // Cleared first so a message arriving during a callback can queue another call.
    FMessagesPosted = false;
    // A box's own event loop may bring more: this loop shows them, one box after the other, never one inside another.
    if (FShowingMessages) {
        return;
    }
    // A callback may destroy the widget; the pointer lets the loop return without touching
    // members.
    QPointer<TGP> self(this);
    FShowingMessages = true;
    while (!FMessages.empty()) {
        const std::string text = std::move(FMessages.front());
        FMessages.pop_front();
        if (OnFormulaMessage) {
            RunGuarded([&] { OnFormulaMessage(text); });
        }
        if (!self) {
            return;
        }
    }
    FShowingMessages = false;
}

bool TGP::RenderBoard(int ChartW)
{
    const int w = width(), h = height();
    // The board spans from the chart's right edge to the widget's last column, over the full
    // height.
    FBoardRect = QRect(QPoint(ChartW, 0), QPoint(w - 1, h - 1));
    TBoardInput in;
    in.Left = ChartW;
    in.Width = FBoradWidth;
    in.Back = FColor;
    in.LineColor = FLineColor;
    in.FontSize = PointSize(FBoardFont);
    in.StkName = FStkName;
    in.ZiXuan = FZiXuan;
    in.FormatStr = FFormatStr;
    in.Quote = &FBoardQuote;
    if (FHasPointer) {
        // The pointer is given relative to the board's left edge.
        in.Pointer = TCanvasPoint { FPointer.x() - ChartW, FPointer.y() };
    }
    in.Readout = FShowFs ? FFsPricePane.get() : FWindows[0].get();
    TBoardContent content = BoardContent(in, h, FBoardBoxes);
    // Content equal to what is already shown is not painted again.
    if (FBoardShown == content) {
        return false;
    }
    FBoardBoxes = PaintBoard(FFrame.Image(), in);
    FBoardShown = std::move(content);
    const TBoardBoxes& boxes = FBoardBoxes;
    // The boxes' bottoms are exclusive, hence the -1, since a QRect built from two points includes
    // both; both rectangles reach the widget's right edge.
    FSellRect = QRect(QPoint(ChartW + boxes.Sell.Left, boxes.Sell.Top), QPoint(w - 1, boxes.Sell.Bottom - 1));
    FBuyRect = QRect(QPoint(ChartW + boxes.Buy.Left, boxes.Buy.Top), QPoint(w - 1, boxes.Buy.Bottom - 1));
    FBoardTableTop = 2;
    return true;
}

void TGP::FireShowKLine()
{
    if (!OnShowKLineEvent) {
        return;
    }
    TGS& main = MainPane();
    const int idx = main.CursorBar;
    // Only a cursor bar inside the data, with date and time series covering it, is reported.
    if (idx < 0 || idx >= main.GetDataCount()) {
        return;
    }
    const Tbian* date = main.GetVar("date");
    const Tbian* time = main.GetVar("time");
    if (!date || !time || idx >= date->Count || idx >= time->Count) {
        return;
    }
    const int d = TruncInt(date->Values[std::size_t(idx)]), t = TruncInt(time->Values[std::size_t(idx)]);
    // A bar whose date or time is no calendar value is not reported.
    if (!ValidDateTime(d, t)) {
        return;
    }
    // T 1430 gives hour 14, minute 30; missing open, high, low or close series are reported as
    // 0.0.
    const TDateTime dt = EncodeDateTime(d / 10000, d % 10000 / 100, d % 100, t / 100, t % 100, 0);
    OnShowKLineEvent(this, ValueAt(main.FindVar("open"), idx), ValueAt(main.FindVar("high"), idx),
                     ValueAt(main.FindVar("low"), idx), ValueAt(main.FindVar("close"), idx), dt);
}

void TGP::paintEvent(QPaintEvent* Event)
{
    RunGuarded([&] {
        Flush();
        // A frame of another size, such as one released on hide, is rendered afresh before
        // copying.
        if (FFrame.Image().size() != size()) {
            Render();
        }
        QPainter painter(this);
        // Only the requested region is copied; the widget is opaque, so nothing else is drawn
        // under it.
        for (const QRect& area : Event->region()) {
            PaintBands(painter, FFrame.Image(), area);
        }
    });
}

void TGP::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    RunGuarded([&] {
        // Pane heights follow the new height before the redraw.
        ApplyLayout(RescalePaneLayout(FLayout, height(), FTechWindows));
        Redraw();
    });
}

// --- hit test ---

TWeiStyle TGP::HitTest(int X, int Y)
{
    // Later matches override earlier ones, so the order of the tests sets each zone's priority.
    FWeiStyle = TWeiStyle::wsNone;
    FCurPane = nullptr;
    const int L = FShowLeft ? Axis : 0, H = height();
    int W = width();
    const auto hit = [&](int Left, int Top, int Right, int Bottom) { return Inside(X, Y, Left, Top, Right, Bottom); };
    if (FShowBoard) {
        const int B = FBoradWidth;
        // On the board the table overrides the info zone, the tab strip the table, and the
        // two-pixel splitter at the board's left edge everything.
        if (hit(W - B, 0, W, H)) {
            FWeiStyle = TWeiStyle::wsInfo;
            FCursorX = FCursorY = -1;
        }
        if (hit(W - B, FBoardTableTop, W, H - TabHeight)) {
            FWeiStyle = TWeiStyle::wsFenJia;
            FCursorX = FCursorY = -1;
        }
        if (hit(W - B, H - TabHeight, W, H)) {
            FWeiStyle = TWeiStyle::wsBTab;
        }
        if (hit(W - B - 1, 0, W - B + 1, H)) {
            FWeiStyle = TWeiStyle::wsBSize;
        }
        // The chart tests then use only the width left of the board and its two-pixel gap, so they
        // never overlap board zones.
        W = W - B - 2;
    }
    if (FShowFs) {
        const int R = FFsPricePane->ShowRight ? Axis : 0, ph = FLayout.FsPriceHeight;
        if (hit(L, 0, W - R, ph)) {
            FWeiStyle = TWeiStyle::wsFS;
            FCurPane = FFsPricePane.get();
        }
        if (hit(L, ph, W - R, H)) {
            FWeiStyle = TWeiStyle::wsVol;
            FCurPane = FFsVolumePane.get();
        }
        // The time-share splitter is a two-pixel band across the pane boundary and wins over both
        // panes.
        if (hit(0, ph - 1, W, ph + 1)) {
            FWeiStyle = TWeiStyle::wsFSize;
        }
    } else if (FTechWindows == 1) {
        // The one window is everything left of the board.
        if (FWeiStyle == TWeiStyle::wsNone) {
            FWeiStyle = TWeiStyle::wsGS1;
            FCurPane = FWindows[0].get();
        }
        // The bottom band is the main pane's: its menu works there too.
        if (hit(L, H - TabHeight, W, H)) {
            FWeiStyle = TWeiStyle::wsTab;
        }
    } else if (hit(L, H - TabHeight, W, H)) {
        FWeiStyle = TWeiStyle::wsTab;
    } else {
        bool found = false;
        int y = 0;
        for (int k = 0; k < FTechWindows && !found; ++k) {
            const int h = FLayout.WinHeights[std::size_t(k)];
            const int R = FWindows[std::size_t(k)]->ShowRight ? Axis : 0;
            // Each window's zone leaves out its first and last row; with heights 300 and 100,
            // window 0 is rows 1 to 298 and window 1 rows 301 to 398.
            if (hit(0, y + 1, W - R, y + h - 1)) {
                FWeiStyle = KWindowZone(k);
                FCurPane = FWindows[std::size_t(k)].get();
                found = true;
            }
            y += h;
        }
        // The splitter loop runs only when no window matched, so it finds the left-out rows: 299
        // and 300 in that example.
        y = FLayout.WinHeights[0];
        for (int k = 1; k < FTechWindows && !found; ++k) {
            const int R = FWindows[std::size_t(k)]->ShowRight ? Axis : 0;
            if (hit(L, y - 1, W - R, y + 1)) {
                FWeiStyle = TWeiStyle::wsKSize;
                found = true;
            }
            y += FLayout.WinHeights[std::size_t(k)];
        }
    }
    switch (FWeiStyle) {
    case TWeiStyle::wsFSize:
    case TWeiStyle::wsKSize:
        setCursor(Qt::SplitVCursor);
        break;
    case TWeiStyle::wsBSize:
        setCursor(Qt::SplitHCursor);
        break;
    default:
        unsetCursor();
        break;
    }
    return FWeiStyle;
}

// --- mouse ---

void TGP::mousePressEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        const int X = Event->position().toPoint().x(), Y = Event->position().toPoint().y();
        // Focus is taken first because mouse moves track the crosshair and drags only while
        // focused.
        if (!hasFocus() && isVisible()) {
            setFocus(Qt::MouseFocusReason);
        }
        // The press point starts a drag: mouseMoveEvent drags while FDownX is above -1.
        FDownX = X;
        FDownY = Y;
        HitTest(X, Y);
        // Only the left button places a tool; the right one opens the menu and leaves the tool armed.
        if (FToolActive && FWeiStyle == TWeiStyle::wsGS1 && Event->button() == Qt::LeftButton) {
            ToolPress(X, Y);
            return;
        }
        // Tab strip presses select no pane and trade nothing.
        if (FWeiStyle == TWeiStyle::wsBTab || FWeiStyle == TWeiStyle::wsTab) {
            return;
        }
        if (FWeiStyle == TWeiStyle::wsFS || FWeiStyle == TWeiStyle::wsVol) {
            const bool price = FWeiStyle == TWeiStyle::wsFS;
            FFsPricePane->CurrentPane = price;
            FFsVolumePane->CurrentPane = !price;
            Redraw();
        } else if (FWeiStyle >= TWeiStyle::wsGS1 && FWeiStyle <= TWeiStyle::wsGS10) {
            const int k = int(FWeiStyle) - int(TWeiStyle::wsGS1);
            for (auto& w : FWindows) {
                w->CurrentPane = false;
            }
            FWindows[std::size_t(k)]->CurrentPane = true;
            FCurWindow = k;
            Redraw();
        }
        // Only the left button trades; the right one opens the menu.
        if (FShowBoard && OnTradeEvent && Event->button() == Qt::LeftButton) {
            if (FSellRect.contains(X, Y)) {
                OnTradeEvent(this, FStkLabel, true);
            } else if (FBuyRect.contains(X, Y)) {
                OnTradeEvent(this, FStkLabel, false);
            }
        }
    });
}

void TGP::mouseMoveEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        const int X = Event->position().toPoint().x(), Y = Event->position().toPoint().y();
        // The pointer is recorded even without focus, for the board's readout.
        FHasPointer = true;
        FPointer = QPoint(X, Y);
        if (!hasFocus()) {
            return;
        }
        FCursorX = X;
        FCursorY = Y;
        // Tool preview, then drag, then board hover, then the hit test: the first that applies
        // ends the move.
        if (FToolActive && FToolPoints >= 1) {
            ToolMove(X, Y);
            return;
        }
        if (FDownX > -1) {
            DragSplitter(X, Y);
            return;
        }
        // Over a trade box only the board is marked; the hit test and crosshair are left as they
        // were.
        if (FSellRect.contains(X, Y) || FBuyRect.contains(X, Y)) {
            MarkStale(StaleBoard);
            return;
        }
        HitTest(X, Y);
        // The crosshair is marked only when shown; the board is always marked.
        MarkStale(ShowCursor() ? StaleCursor | StaleBoard : StaleBoard);
    });
}

void TGP::DragSplitter(int X, int Y)
{
    const int w = width(), h = height();
    switch (FWeiStyle) {
    case TWeiStyle::wsBSize: {
        const int b = w - X;
        // With a width of 1000 the board accepts 151 to 799 pixels; the chart is redrawn even when
        // the width is refused.
        if (150 < b && b < w * 4 / 5) {
            FBoradWidth = b;
        }
        Redraw();
        break;
    }
    case TWeiStyle::wsFSize: {
        // FDownY advances only when the height is accepted, so a refused drag keeps measuring from
        // the last accepted point.
        const int ph = Y - FDownY + FLayout.FsPriceHeight;
        if (100 < ph && ph < h * 4 / 5) {
            FLayout.FsPriceHeight = ph;
            FLayout.FsVolumeHeight = h - ph;
            FDownY = Y;
            Redraw();
        }
        break;
    }
    case TWeiStyle::wsKSize: {
        int y = 0;
        for (int k = 0; k + 1 < FTechWindows; ++k) {
            auto& upper = FLayout.WinHeights[std::size_t(k)];
            auto& lower = FLayout.WinHeights[std::size_t(k + 1)];
            y += upper;
            const int R = FWindows[std::size_t(k + 1)]->ShowRight ? Axis : 0;
            // The boundary is the one the press lay on; FDownY follows each accepted step so the
            // same boundary keeps moving.
            if (Inside(FDownX, FDownY, 0, y - 1, w - R, y + 1)) {
                const int d = Y - FDownY;
                // Each window keeps at least 21 pixels.
                if (upper + d > 20 && lower - d > 20) {
                    // Heights 300 and 100 dragged by 50 become 350 and 50; a drag of 80 is refused
                    // since 20 is too small.
                    upper += d;
                    lower -= d;
                    FDownY = Y;
                    Redraw();
                }
                break;
            }
        }
        break;
    }
    default:
        // One bar per pixel, whatever the scale.
        FLeftBar = std::max(0, FLeftBar - (X - FDownX));
        FDownX = X;
        Redraw();
        break;
    }
}

void TGP::mouseReleaseEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        // The release ends any drag.
        FDownX = -1;
        FDownY = -1;
        if (FToolActive && Event->button() == Qt::LeftButton) {
            ToolRelease(Event->position().toPoint().x(), Event->position().toPoint().y());
        }
        // However the press ended, the pointer is free again.
        EndToolGrab();
    });
}

void TGP::mouseDoubleClickEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        // The second press of a double click is a press as well.
        mousePressEvent(Event);
        // The cursor toggles only in the main window or the time-share price zone, and only with
        // hints on.
        if (FShowHint && (FWeiStyle == TWeiStyle::wsGS1 || FWeiStyle == TWeiStyle::wsFS)) {
            SetShowCursor(!ShowCursor());
        }
        if (ONGPDBClick) {
            ONGPDBClick(this, FWeiStyle);
        }
    });
}

void TGP::wheelEvent(QWheelEvent* Event)
{
    RunGuarded([&] {
        // Wheel deltas accumulate, so small high-resolution steps add up: three deltas of 50 give
        // one step up with 30 left over.
        FWheel += Event->angleDelta().y();
        for (; FWheel >= 120; FWheel -= 120) {
            if (ONMouseWheelUp) {
                ONMouseWheelUp(this);
            }
        }
        for (; FWheel <= -120; FWheel += 120) {
            if (ONMouseWheelDown) {
                ONMouseWheelDown(this);
            }
        }
        Event->accept();
    });
}

void TGP::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    RunGuarded([&] {
        // Crosshair and drag are cleared, and the redraw shows the pane without focus.
        FCursorX = FCursorY = FDownX = FDownY = -1;
        Redraw();
    });
}

void TGP::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    // Only the board's pointer readout is dropped; nothing is redrawn here.
    FHasPointer = false;
}

void TGP::contextMenuEvent(QContextMenuEvent* Event)
{
    RunGuarded([&] {
        // The menu takes the release of the button: no drag may outlive its press, and a drawing half placed
        // goes back to armed, as a right click without a held button leaves the tool.
        FDownX = FDownY = -1;
        EndToolGrab();
        if (FToolActive && FToolPoints > 0) {
            FToolPoints = 0;
            Redraw();
        }
        if (FShowMenu && FPopupMenu) {
            FPopupMenu->popup(Event->globalPos());
        }
        Event->accept();
    });
}

// --- keys ---

bool TGP::HandlesKey(const QKeyEvent* Event) const
{
    // These are the keys HandleKey acts on, plus Tab, and Alt with a digit.
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
        return true;
    default:
        return (Event->modifiers() & Qt::AltModifier) && Event->key() >= Qt::Key_0 && Event->key() <= Qt::Key_9;
    }
}

bool TGP::event(QEvent* Event)
{
    // The chart's own keys never reach a window's shortcuts.
    if (Event->type() == QEvent::ShortcutOverride && HandlesKey(static_cast<QKeyEvent*>(Event))) {
        // Accepting the override has the key delivered to the chart as a key press.
        Event->accept();
        return true;
    }
    return QWidget::event(Event);
}

void TGP::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    RunGuarded([&] { Redraw(); });
}

void TGP::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    // A hidden chart (a tab in the background) keeps no screen-sized image; it renders afresh when shown.
    if (!Event->spontaneous()) {
        FFrame.Release();
        FBoardShown.reset();
    }
}

bool TGP::focusNextPrevChild(bool /*Next*/)
{
    // Tab and Backtab stay in the chart instead of moving focus.
    return false;
}

void TGP::keyPressEvent(QKeyEvent* Event)
{
    RunGuarded([&] { HandleKey(Event); });
}

void TGP::HandleKey(QKeyEvent* Event)
{
    const int key = Event->key();
    if ((Event->modifiers() & Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Alt+1 to Alt+9 set that many windows and Alt+0 ten; SetTechWindows refuses counts above
        // MaxChartWindows.
        SetTechWindows(key == Qt::Key_0 ? 10 : key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ShowCursor() && !FShowFs) {
            TGS& main = MainPane();
            const int i = main.CursorBar;
            const Tbian* date = main.FindVar("date");
            const Tbian* close = main.FindVar("close");
            // Needs i above 0 because the close of the bar before the cursor is reported with the
            // cursor bar's date.
            if (0 < i && i < main.GetDataCount() && date && close && OnGPDate) {
                OnGPDate(this, TruncInt(ValueAt(date, i)), float(ValueAt(close, i - 1)));
            }
        }
        return;
    case Qt::Key_F5:
        SetShowFs(!FShowFs);
        return;
    case Qt::Key_Up:
        ZoomIn();
        return;
    case Qt::Key_Down:
        ZoomOut();
        return;
    case Qt::Key_Left:
        if (FShowHint) {
            KeyLeft();
        }
        return;
    case Qt::Key_Right:
        if (FShowHint) {
            KeyRight();
        }
        return;
    default:
        QWidget::keyPressEvent(Event);
        return;
    }
}

void TGP::KeyLeft()
{
    TGS& p = FShowFs ? *FFsPricePane : MainPane();
    const int count = p.GetDataCount();
    const bool on = ShowCursor();
    // With the cursor off the step starts from the last point.
    int i = on ? p.CursorBar : count - 1;
    if (FShowFs) {
        // In time-share mode the index is capped at 239 before stepping; with the cursor off it
        // stays at the last point.
        i = std::min(i, 239);
        if (i > 0) {
            --i;
        }
        if (!on) {
            i = count - 1;
        }
    } else {
        if (count < i) {
            i = count - 1;
        }
        if (i > 0) {
            --i;
        }
        // Stepping before the first visible bar scrolls one bar left: first bar 10 and cursor 10
        // give cursor 9 and first bar 9; at the data's start the cursor stays at 0.
        if (i < FLeftBar) {
            if (FLeftBar > 0) {
                --FLeftBar;
            } else {
                i = 0;
            }
        }
    }
    // The keyboard cursor stores a bar index in FCursorX and marks it with FCursorY -2.
    FCursorX = i;
    FCursorY = -2;
    FCurPane = &p;
    SetShowCursor(true);
}

void TGP::KeyRight()
{
    TGS& p = FShowFs ? *FFsPricePane : MainPane();
    const int count = p.GetDataCount();
    const double w = p.BarWidth;
    // With the cursor off the step starts at 0 in time-share mode and at the first visible bar
    // otherwise.
    int i = ShowCursor() ? p.CursorBar : (FShowFs ? 0 : FLeftBar);
    if (FShowFs) {
        if (i < std::min(count, 240) - 1) {
            // At the last time-share point FCursorX is left as it was.
            FCursorX = i + 1;
        }
    } else {
        if (i < count - 1) {
            ++i;
        }
        // Right pixel edge of bar i: with bar width 8, first bar 0 and i 50 it is 408 plus the
        // left axis; past the chart area the view scrolls one bar right.
        const int x = Trunc((i - FLeftBar) * w + w) + (FShowLeft ? Axis : 0);
        if (x > width() - (FShowBoard ? FBoradWidth : 0) && i < count) {
            ++FLeftBar;
        }
        FCursorX = i;
    }
    FCursorY = -2;
    SetShowCursor(true);
}

// --- drawing tools ---

void TGP::BeginDrawTool(int Kind, TColor Colour)
{
    EndToolGrab();
    FToolActive = true;
    FToolLine.Kind = Kind;
    // A zero colour takes the chart's line colour.
    FToolLine.Colour = Colour != 0 ? Colour : FLineColor;
    FToolLine.Width = 1;
    FToolPoints = 0;
    // All points are reset; no point is placed until a left press in the main window.
    FToolLine.Bars = {};
    FToolLine.Prices = {};
}

void TGP::SetPoint(int Index, int X, int Y)
{
    // During placement Bars and Prices hold pixel x and y; StoreToolObject converts them to chart
    // values.
    FToolLine.Bars[std::size_t(Index)] = X;
    FToolLine.Prices[std::size_t(Index)] = float(Y);
}

QPoint TGP::ClampToPlot(int X, int Y) const
{
    // The pointer is not confined: the points are kept inside the main pane's plot instead.
    const TPlotRect& p = FWindows[0]->PlotRect;
    // A plot of Left 50 and Right 400 keeps x in 50 to 399; an empty plot collapses to its left or
    // top edge.
    return QPoint(std::clamp(X, p.Left, std::max(p.Left, p.Right - 1)),
                  std::clamp(Y, p.Top, std::max(p.Top, p.Bottom - 1)));
}

void TGP::EndToolGrab()
{
    if (FToolGrab) {
        FToolGrab = false;
        releaseMouse();
    }
}

void TGP::ToolPress(int X, int Y)
{
    // Only the first press of an armed tool places a point, and only with a pane found by the hit
    // test.
    if (FToolPoints != 0 || !FCurPane) {
        return;
    }
    const QPoint p = ClampToPlot(X, Y);
    SetPoint(0, p.x(), p.y());
    // Until the pointer moves the object is a point.
    SetPoint(1, p.x(), p.y());
    FToolPoints = 1;
    // The grab lets the release arrive even when it happens outside the widget.
    grabMouse();
    FToolGrab = true;
}

void TGP::ToolMove(int X, int Y)
{
    const QPoint p = ClampToPlot(X, Y);
    // With one point placed, moves update point 1, the end of the object.
    SetPoint(std::min(FToolPoints, 2), p.x(), p.y());
    Redraw();
}

void TGP::ToolRelease(int X, int Y)
{
    FCursorX = X;
    FCursorY = Y;
    // A release whose press did not start the tool (outside the main window) leaves it armed.
    if (!FCurPane || FToolPoints == 0) {
        return;
    }
    const QPoint p = ClampToPlot(X, Y);
    SetPoint(std::min(FToolPoints, 2), p.x(), p.y());
    // The release fixes point 1 and counts two points; the tool is disarmed after each object.
    FToolPoints = std::min(FToolPoints + 1, 3);
    Redraw();
    EndToolGrab();
    FToolActive = false;
    // For kind 24 the text dialog runs; a cancel keeps the previous text, size and colour and
    // still stores the object.
    if (FToolLine.Kind == 24) {
        std::string text = FToolLine.Text;
        int size = FToolLine.FontSize;
        TColor colour = FToolLine.Colour;
        const QPointer<TGP> alive(this);
        const bool confirmed = AskText(text, size, colour);
        if (!alive) {
            return; // closed while the dialog ran
        }
        if (confirmed) {
            FToolLine.Text = text;
            FToolLine.FontSize = size;
            FToolLine.Colour = colour;
        }
    }
    StoreToolObject();
    Redraw();
}

bool TGP::AskText(std::string& Text, int& Size, TColor& Colour)
{
    TAddStr dialog(this);
    // On cancel the outputs are left untouched.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    Text = dialog.Text();
    Size = dialog.Size();
    Colour = dialog.Colour();
    return true;
}

void TGP::StoreToolObject()
{
    TGS* pane = FCurPane;
    if (!pane) {
        return;
    }
    // The pane's plot, range and view are captured to turn pixels into bar and price values.
    TToolPane geometry;
    geometry.Plot = pane->PlotRect;
    geometry.Max = pane->Max;
    geometry.Min = pane->Min;
    geometry.Scale = FScale;
    geometry.LeftBar = FLeftBar;
    geometry.TimeShare = FShowFs;
    auto object = std::make_unique<XXLine>();
    object->Kind = FToolLine.Kind;
    object->Colour = FToolLine.Colour;
    object->PointsNeeded = 0;
    object->Style = FToolLine.Style;
    object->Width = FToolLine.Width;
    object->FontSize = FToolLine.FontSize;
    object->Text = FToolLine.Text;
    for (std::size_t k = 0; k < 3; ++k) {
        // The third point was never captured: it is converted from pixel (0, 0).
        const bool captured = int(k) < FToolPoints;
        const int x = captured ? FToolLine.Bars[k] : 0;
        const float y = captured ? FToolLine.Prices[k] : 0.0f;
        if (!ToolPointToChart(geometry, x, y, object->Bars[k], object->Prices[k])) {
            return; // a pane without a plot holds no object
        }
    }
    // The pane keeps the object and owns it from here.
    pane->Drawings.push_back(std::move(object));
}
