// The price chart control: up to ten panes of bars and indicator lines (each a formula engine), an optional
// information board on the right, the crosshair, splitters, drag scrolling, zoom and the drawing tools.
// Every change renders synchronously into an image that the paint only copies.
#pragma once

#include "GPBoard.h"
#include "GPFrame.h"
#include "GPIndicators.h"
#include "GPLayout.h"
#include "TDateTime.h"
#include "gongsi.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMenu>

// The zone under the mouse.
enum class TWeiStyle {
    wsNone,
    wsFS,
    wsVol,
    wsKx,
    wsGS1,
    wsGS2,
    wsGS3,
    wsGS4,
    wsGS5,
    wsGS6,
    wsGS7,
    wsGS8,
    wsGS9,
    wsGS10,
    wsFSize,
    wsKSize,
    wsInfo,
    wsFenJia,
    wsBTab,
    wsBSize,
    wsTab
};

using TOnTradeEvent = std::function<void(QObject* Sender, const std::string& Symbol, bool bSell)>;
using TOnShowKLineEvent
    = std::function<void(QObject* Sender, double iOpen, double iHigh, double iLow, double iClose, TDateTime dt)>;
using TGPDate = std::function<void(QObject* Sender, int Date, float Close)>;
using TDBClick = std::function<void(QObject* Sender, TWeiStyle Style)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TOnChartMessage = std::function<void(const std::string& Text)>;

class TGPMenu;

class TGP : public QWidget
{
    Q_OBJECT

public:
    explicit TGP(QWidget* Parent = nullptr);
    ~TGP() override;

    // --- engines ---
    TGS& MainPane() { return *FWindows[0]; }
    // Window 0 is the main pane; 1 .. 9 read its bars.
    TGS& Window(int Index) { return *FWindows[std::size_t(Index)]; }
    TGS& FsPricePane() { return *FFsPricePane; }
    TGS& FsVolumePane() { return *FFsVolumePane; }
    // The pane under the mouse at the last hit test; null outside the panes.
    TGS* CurPane() const { return FCurPane; }
    int CurWindow() const { return FCurWindow; }
    int WinHeight(int Index) const { return FLayout.WinHeights[std::size_t(Index)]; }
    int FsPriceHeight() const { return FLayout.FsPriceHeight; }
    int FsVolumeHeight() const { return FLayout.FsVolumeHeight; }

    // --- data ---
    void SetSeries(const std::string& Name, const double* Values, int Count, bool Recalc);
    void SetValue(const std::string& Name, bool Append, double Value, bool Recalc);
    void Clear();
    void ClearLines();
    void ZoomIn();
    void ZoomOut();
    TWeiStyle HitTest(int X, int Y);
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate();
    // Renders the whole control into Image() now, then asks for the screen to be updated.
    void Redraw();
    // The control as drawn, brought up to date first when a tick has left it stale.
    const QImage& Image();
    // Arms a drawing tool of Kind (colour 0: LineColor); its two points are taken with the mouse.
    void BeginDrawTool(int Kind, TColor Colour);
    bool ToolActive() const { return FToolActive; }
    int ToolPoints() const { return FToolPoints; }
    const XXLine& ToolLine() const { return FToolLine; }
    // The quote the board shows; the frame writes it on every tick.
    TBoardQuote& BoardQuote() { return FBoardQuote; }

    // --- indicators ---
    // The library the names are looked up in; not owned. Only the first call has an effect.
    void SetIndicators(const TIndicators* Library);
    const TIndicators* Indicators() const { return FIndicatorSet.Library(); }
    // The chart's indicator names, upper-cased, in the order added.
    const std::vector<std::string>& IndicatorNames() const { return FIndicatorSet.Names(); }
    // Adds the name unless held or four windows show; Rebuild compiles the panes at once.
    void AddIndicator(const std::string& Name, bool Rebuild);
    // Gives every pane indicator the next window and runs the overlays together in the price pane.
    void RebuildIndicators();
    // The dialog that removes names; rebuilds when it removed one.
    void ShowObjectsDialog();
    // Writes the names to the program folder's template; a failure is shown.
    void SaveTemplate();
    // The chart's own popup menu.
    TGPMenu* Popup() const { return FPopup; }

    // --- properties ---
    TQuanStyle QuanStyle() const { return FWindows[0]->QuanStyle; }
    void SetQuanStyle(TQuanStyle Value);
    // The first bar in view, as the drawing fits it (brought up to date like Image()).
    int LeftBar();
    void SetLeftBar(int Value);
    int Scale() const { return FScale; }
    void SetScale(int Value);
    int TechWindows() const { return FTechWindows; }
    void SetTechWindows(int Value);
    double PrevClose() const { return FWindows[0]->PrevClose; }
    void SetPrevClose(double Value) { StoreAndRedraw(&TGS::PrevClose, Value); }
    bool High() const { return FWindows[std::size_t(FCurWindow)]->High; }
    void SetHigh(bool Value) { StoreAndRedraw(&TGS::High, Value); }
    const std::string& FormatStr() const { return FFormatStr; }
    void SetFormatStr(const std::string& Value) { FFormatStr = Value; }
    const std::string& StkName() const { return FStkName; }
    void SetStkName(const std::string& Value) { FStkName = Value; }
    const std::string& StkLabel() const { return FStkLabel; }
    void SetStkLabel(const std::string& Value) { FStkLabel = Value; }
    const std::string& Week() const { return FWeek; }
    void SetWeek(const std::string& Value) { FWeek = Value; }
    int Digits() const { return FDigits; }
    void SetDigits(int Value);
    bool ShowFs() const { return FShowFs; }
    void SetShowFs(bool Value);
    bool ShowCursor() const { return FFsPricePane->ShowCursor; }
    void SetShowCursor(bool Value);
    bool ShowTab() const { return FShowTab; }
    void SetShowTab(bool Value);
    bool ShowBottom() const { return FShowBottom; }
    void SetShowBottom(bool Value);
    bool ShowTop() const { return FShowTop; }
    void SetShowTop(bool Value);
    bool ShowLeft() const { return FShowLeft; }
    void SetShowLeft(bool Value);
    bool ShowRight() const { return FShowRight; }
    void SetShowRight(bool Value);
    bool ShowBoard() const { return FShowBoard; }
    void SetShowBoard(bool Value) { StoreAndRedraw(FShowBoard, Value); }
    bool ShowHighLow() const { return FShowHighLow; }
    void SetShowHighLow(bool Value) { StoreAndRedraw(FShowHighLow, &TGS::ShowHighLow, Value); }
    bool ShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool Value) { FShowMenu = Value; }
    bool ShowBar3d() const { return FShowBar3d; }
    void SetShowBar3d(bool Value) { StoreAndRedraw(FShowBar3d, &TGS::Bar3d, Value); }
    bool ShowCurWindow() const { return FShowCurWindow; }
    void SetShowCurWindow(bool Value) { StoreAndRedraw(FShowCurWindow, &TGS::ShowCurWindow, Value); }
    bool ZiXuan() const { return FZiXuan; }
    void SetZiXuan(bool Value) { StoreAndRedraw(FZiXuan, Value); }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value) { StoreAndRedraw(FLineColor, &TGS::LineColor, Value); }
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor Value) { StoreAndRedraw(FFillColor, Value); }
    BackStyle FillStyle() const { return FFillStyle; }
    void SetFillStyle(BackStyle Value) { StoreAndRedraw(FFillStyle, Value); }
    TKStyple KStyle() const { return FKStyle; }
    void SetKStyle(TKStyple Value) { StoreAndRedraw(FKStyle, &TGS::KStyle, Value); }
    int BoradWidth() const { return FBoradWidth; }
    void SetBoradWidth(int Value) { StoreAndRedraw(FBoradWidth, Value); }
    const QFont& BoardFont() const { return FBoardFont; }
    void SetBoardFont(const QFont& Value) { StoreAndRedraw(FBoardFont, Value); }
    bool FsAll() const { return FFsPricePane->FsAll; }
    void SetFsAll(bool Value) { StoreAndRedraw(FFsPricePane->FsAll, Value); }
    bool FsFull() const { return FFsPricePane->FsFull; }
    void SetFsFull(bool Value) { StoreAndRedraw(FFsPricePane->FsFull, Value); }
    bool PR10() const { return FFsPricePane->PR10; }
    void SetPR10(bool Value) { StoreAndRedraw(FFsPricePane->PR10, Value); }
    int FsRow() const { return FFsPricePane->FsRow; }
    void SetFsRow(int Value);
    int FsCol() const { return FFsPricePane->FsCol; }
    void SetFsCol(int Value);
    TWeekStyle ZhouQi() const { return FWindows[0]->ZhouQi; }
    void SetZhouQi(TWeekStyle Value);
    const std::string& InfoStr() const { return FInfoStr; }
    TWeiStyle WeiStyle() const { return FWeiStyle; }
    // The background of the panes and the board.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { StoreAndRedraw(FColor, Value); }
    // The keyboard crosshair and the double-click toggle need it.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // Shown on a context-menu request while ShowMenu is on; not owned.
    void SetPopupMenu(QMenu* Menu) { FPopupMenu = Menu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // --- geometry the paint leaves for the input handlers ---
    int CursorX() const { return FCursorX; }
    int CursorY() const { return FCursorY; }
    QRect BoardRect() const { return FBoardRect; }
    QRect SellRect() const { return FSellRect; }
    QRect BuyRect() const { return FBuyRect; }

    // --- events ---
    TGPDate OnGPDate;
    TDBClick ONGPDBClick;
    TNotifyEvent ONMouseWheelUp;
    TNotifyEvent ONMouseWheelDown;
    TOnTradeEvent OnTradeEvent;
    TOnShowKLineEvent OnShowKLineEvent;
    // Formula errors met while compiling, running or painting a pane (the owner shows them), each once per
    // program; raised after the paint, never from within it, and never while the owner still shows one.
    TOnChartMessage OnFormulaMessage;

protected:
    bool event(QEvent* Event) override;
    // Brings a stale image up to date just before the window paints, so the paint covers what changed.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    template <class F> void ForEachEngine(F&& Fn);
    // What changed since the image was drawn; the next frame draws only that.
    enum TStale : unsigned { StaleAll = 1, StaleData = 2, StaleCursor = 4, StaleBoard = 8 };
    // The Redraw steps into the image; false when nothing could be drawn.
    bool Render();
    // The steps before the panes: the guards, the crosshair kept in the plot, the names, the bars in view.
    bool PrepareView(int& ChartW);
    TFramePanes Panes(int ChartW);
    // The steps after the panes: the board, the event, the tool preview; true when the board was painted.
    bool FinishRender(int ChartW);
    // Only a whole Redraw shows a change of the names, the focus or a tool being placed.
    bool NeedsRender() const;
    // Paints the board unless the image shows its content already; true when it painted.
    bool RenderBoard(int ChartW);
    void FireShowKLine();
    void PassMessages(TGS& Engine);
    void ShowMessages();
    void ApplyLayout(const TPaneLayout& Layout);
    void MarkStale(unsigned Kind);
    // Renders now when marked stale, so what is read matches what the next paint shows.
    void Flush();
    void HandleKey(QKeyEvent* Event);
    bool HandlesKey(const QKeyEvent* Event) const;
    void KeyLeft();
    void KeyRight();
    void DragSplitter(int X, int Y);
    void ToolPress(int X, int Y);
    void ToolMove(int X, int Y);
    void ToolRelease(int X, int Y);
    QPoint ClampToPlot(int X, int Y) const;
    void StoreToolObject();
    void EndToolGrab();
    void SetPoint(int Index, int X, int Y);
    bool AskText(std::string& Text, int& Size, TColor& Colour);
    // A setting every engine draws with: each engine gets the value.
    template <class T> void SetInEngines(T TGS::*Setting, const T& Value)
    {
        ForEachEngine([&](TGS& E) { E.*Setting = Value; });
    }
    // The property setters: the value goes into a field, into every engine's Setting, or both; then a redraw.
    template <class T> void StoreAndRedraw(T& Field, const T& Value)
    {
        Field = Value;
        Redraw();
    }
    template <class T> void StoreAndRedraw(T TGS::*Setting, const T& Value)
    {
        SetInEngines(Setting, Value);
        Redraw();
    }
    template <class T> void StoreAndRedraw(T& Field, T TGS::*Setting, const T& Value)
    {
        Field = Value;
        StoreAndRedraw(Setting, Value);
    }

    std::deque<std::string> FMessages;
    bool FMessagesPosted = false;
    bool FShowingMessages = false;
    TGPIndicators FIndicatorSet;
    std::array<std::unique_ptr<TGS>, MaxChartWindows> FWindows;
    std::unique_ptr<TGS> FFsPricePane;
    std::unique_ptr<TGS> FFsVolumePane;
    std::array<float, 101> FDynaInfo {};
    std::array<float, 101> FFinance {};
    std::array<float, 8> FIndexData {};

    TGPFrame FFrame;
    unsigned FStale = 0;
    QPointer<QWidget> FFilteredWindow;
    int FOldWidth = 0;
    int FOldScale = 5;
    int FOldLeftBar = 0;
    TPaneLayout FLayout;
    int FDownX = -1;
    int FDownY = -1;
    int FCursorX = -1;
    int FCursorY = -1;
    int FCurWindow = 0;
    TGS* FCurPane = nullptr;
    bool FUpdating = false;
    QRect FBoardRect;
    QRect FSellRect;
    QRect FBuyRect;
    // What the image's board shows; none when the board must be painted.
    std::optional<TBoardContent> FBoardShown;
    TBoardBoxes FBoardBoxes;
    int FBoardTableTop = 0;
    TBoardQuote FBoardQuote;
    bool FToolActive = false;
    XXLine FToolLine;
    int FToolPoints = 0;
    bool FToolGrab = false;
    bool FHasPointer = false;
    QPoint FPointer;
    int FWheel = 0;
    QPointer<QMenu> FPopupMenu;
    TGPMenu* FPopup;

    int FLeftBar = 0;
    int FScale = 5;
    int FTechWindows = 3;
    std::string FFormatStr = "%7.2f";
    std::string FStkName;
    std::string FStkLabel = "000001";
    std::string FWeek;
    int FDigits = 0;
    bool FShowFs = false;
    bool FShowTab = false;
    bool FShowBottom = true;
    bool FShowTop = true;
    bool FShowLeft = true;
    bool FShowRight = true;
    bool FShowBoard = false;
    bool FShowHighLow = true;
    bool FShowMenu = true;
    bool FShowBar3d = true;
    bool FShowCurWindow = true;
    bool FZiXuan = false;
    bool FShowHint = false;
    TColor FLineColor = 0x80;
    TColor FFillColor = 0xFF0000;
    BackStyle FFillStyle = wNone;
    TKStyple FKStyle = ksBar;
    int FBoradWidth = 200;
    QFont FBoardFont;
    std::string FInfoStr;
    TWeiStyle FWeiStyle = TWeiStyle::wsNone;
    TColor FColor = 0x000000;
};

template <class F> void TGP::ForEachEngine(F&& Fn)
{
    Fn(*FFsPricePane);
    Fn(*FFsVolumePane);
    for (auto& w : FWindows) {
        Fn(*w);
    }
}
