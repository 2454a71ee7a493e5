// The formula engine of one chart pane: named series, the compiler and interpreter of the indicator language,
// its built-in functions, the parameter list, the draw list for the pane renderer and the pane's display state.
#pragma once

#include "ChartCanvas.h"
#include "Comm.h"
#include "Funclist.h"
#include "PaneFrame.h"
#include "bian.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One INPUT slot of a program.
struct Param
{
    std::string Name;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Default = 0;
    std::int32_t Current = 0;
};

struct TPlotRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// One object drawn by the user on a pane, in bar and price coordinates.
struct XXLine
{
    std::int32_t Kind = 0;
    std::string Name;
    TColor Colour = 0;
    std::int32_t PointsNeeded = 0;
    std::uint8_t Style = 0;
    std::int32_t Width = 1;
    std::int32_t FontSize = 0;
    std::string Text;
    std::array<std::int32_t, 3> Bars {};
    std::array<float, 3> Prices {};
};

class TGS
{
public:
    static constexpr int InputSlotCount = 51;
    static constexpr double NoPrevClose = -10000000.0;
    // Every compiled line may hold a series of its own: these bound the memory and the time a formula takes.
    static constexpr std::size_t MaxProgramLines = 1000;
    static constexpr std::size_t MaxStatementLength = 4000;

    // With SharedWith the engine reads (and writes) that engine's input series, which must outlive it.
    explicit TGS(TGS* SharedWith = nullptr);
    virtual ~TGS();
    TGS(const TGS&) = delete;
    TGS& operator=(const TGS&) = delete;

    // --- series ---
    void SetAxes(bool Top, bool Bottom, bool Left, bool Right);
    // The count of the first input series; every bar loop of the engine runs over it.
    int GetDataCount() const;
    // Appends Count values to the input Name (created when missing); null when nothing could be stored.
    Tbian* AppendData(std::string_view Name, const double* Values, int Count);
    Tbian* AddValue(std::string_view Name, bool Append, double Value);
    Tbian* FindVar(std::string_view Name) const;
    // Name resolution with the one-letter aliases and the derived date and time series.
    Tbian* GetVar(std::string_view Name);
    // The series a draw-list entry names: an input that the last run assigned stands for what it computed there
    // (the input itself is never written).
    Tbian* DrawVar(std::string_view Name);
    // The result series of a computation: an existing series of that name is reused.
    Tbian* NewVar(std::string_view Name, int Count);
    bool TryConst(std::string_view Name, double& Value);
    TColor ColorFromName(std::string_view Word) const;
    // Field Index (from 1) of Text split at Delimiter; the first quoted part protects its delimiters.
    static std::string GetField(std::string_view Text, std::string_view Delimiter, int Index);
    // The value stored in Params for Name (case-insensitive), if any.
    std::optional<std::string> ParamValue(std::string_view Name) const;

    // --- compiler ---
    // Compiles, installs and runs a program; false (and ErrorText) when it does not compile.
    bool CompileText(const std::string& Text);
    bool Compile(const std::vector<std::string>& Lines, std::vector<std::string>& Program);
    bool CompileStatement(const std::string& Statement, std::vector<std::string>& Program, int LineIndex);
    bool CompileExpression(const std::string& Text, const std::string& Style, int LineIndex,
                           std::vector<std::string>& Program);
    static int CountOps(std::string_view Text);
    static std::string FindAssigned(std::string_view Expression, const std::vector<std::string>& Program);

    // Programs of their own over this engine's bars, drawn in its pane after its own (the indicators that share the
    // price pane): each keeps its own series and parameters. Replaces the program; false when one of them does
    // not compile (the others stay).
    bool CompileOverlays(const std::vector<std::string>& Texts);
    const std::vector<std::unique_ptr<TGS>>& Overlays() const { return FOverlays; }

    // --- interpreter ---
    // Runs the program and then every overlay. -1 without program or bars; the number of program lines after a
    // complete run; else the stopping line.
    int Execute();
    bool BinaryOp(const std::string& ResultName, const std::string& A, const std::string& B, const std::string& Op);
    void ClearVars();
    void ClearAll();
    void ClearDrawings();
    bool SetAdjustMode(TQuanStyle Mode);

    // --- renderer ---
    // Paints the pane and writes back PlotRect, Max, Min, BarWidth, FirstBar and CursorBar; always false.
    // CursorY -1: no horizontal crosshair; -2: keyboard crosshair with CursorX a bar index; else pixels.
    // It is DrawBase and then DrawOverlay on the same canvas.
    bool Draw(TChartCanvas& Canvas, int FirstBar, double BarWidth, int CursorX, int CursorY);
    // The pane without what follows the crosshair: title, axes, candles, directives and date axis; the layout
    // it drew goes into Frame. With FromX, the bars whose drawing stays left of that x are left out (for a
    // canvas clipped to the columns from there on). It is MeasureBase and then DrawMeasured on the same canvas.
    void DrawBase(TChartCanvas& Canvas, int FirstBar, double BarWidth, int FromX = INT_MIN);
    // The Frame that DrawBase would leave, drawing nothing; what it finds wrong (a series a directive misses) is
    // queued for TakeMessages.
    TPaneFrame MeasureBase(TChartCanvas& Canvas, int FirstBar, double BarWidth);
    // DrawBase of the state MeasureBase has just measured, without measuring it again (nothing is reported).
    void DrawMeasured(TChartCanvas& Canvas, const TPaneFrame& Measured, int FromX = INT_MIN);
    // Over the base of Frame: the series labels, the crosshair with its tags and the drawn objects; writes
    // CursorBar.
    void DrawOverlay(TChartCanvas& Canvas, int CursorX, int CursorY);
    // The areas of DrawOverlay that change with the crosshair and the labels' values (not the drawn objects).
    TOverlayExtents OverlayExtents(TChartCanvas& Canvas, int CursorX, int CursorY);
    // Pen solid, white, 1 pixel and a clear brush, then the style words (dash, dot, colour, thickness).
    void ApplyLineStyle(TChartCanvas& Canvas, std::string_view StyleText) const;
    // The formula errors that the user must see (a plain message box in the windows), of this engine and its
    // overlays, each text once per program. Nothing is shown from inside a compile, a run or a paint: the host
    // takes them afterwards.
    std::vector<std::string> TakeMessages();
    // The name that heads a run error: the chart's, which a pane reading another engine's inputs takes from it.
    const std::string& ChartName() const { return FHost ? FHost->ChartName() : StkName; }
    // Queues Text for the host; always false.
    bool ShowError(const std::string& Text);

    TFunclist Functions;
    TbianList& Inputs() { return *FInputs; }
    const TbianList& Inputs() const { return *FInputs; }
    TbianList Vars;
    std::vector<std::string> DrawList;
    std::vector<std::string> Params;
    std::vector<std::string> Source;
    std::vector<std::string> Program;
    // DYNAINFO and FINANCE read entries 1 .. 64; CAPITAL, TOTALCAPITAL and the index words read theirs.
    std::span<const float> DynaInfoData;
    std::span<const float> FinanceData;
    std::span<const float> IndexData;
    std::string StkName;
    std::string StkLabel;
    std::string Week;
    std::string FormulaFile;
    std::string TECHNAME;
    std::string TECHTITLE;
    TKStyple KStyle = ksBar;
    bool Bar3d = true;
    TQuanStyle QuanStyle = qsNone;
    TColor LineColor = 0x000080;
    float Max = 0;
    float Min = 0;
    bool Focused = false;
    bool Shared() const { return FHost != nullptr; }
    bool PricePane = false;
    bool PR10 = false;
    bool ShowHighLow = true;
    bool FsAll = true;
    bool FsFull = false;
    bool FsMode = true;
    bool ShowTop = true;
    bool ShowLeft = true;
    bool ShowRight = false;
    bool ShowBottom = false;
    bool ShowCurWindow = true;
    double PrevClose = NoPrevClose;
    bool ShowCursor = false;
    bool High = false;
    bool CurrentPane = false;
    TWeekStyle ZhouQi = wsNone;
    std::int32_t Digits = 0;
    std::array<Param, InputSlotCount> InputSlots;
    float BarWidth = -1.0f;
    std::int32_t FirstBar = -1;
    std::int32_t CursorBar = 0;
    std::int32_t FsCol = 14;
    std::int32_t FsRow = 8;
    TPlotRect PlotRect;
    // What the last DrawBase laid out.
    TPaneFrame Frame;
    std::vector<std::unique_ptr<XXLine>> Drawings;
    XXLine* HotDrawing = nullptr;
    bool ShowDrawings = true;
    std::string ErrorText;
    std::int32_t StartBar = 0;
    std::int32_t DRAWK = -1;

private:
    // One operand of a computation: a series or a constant, read bar by bar.
    struct TOperand
    {
        const Tbian* Source = nullptr;
        const double* Series = nullptr;
        double Constant = 0;
        double At(int Bar) const { return Series ? Series[Bar] : Constant; }
    };

    // The values a computation writes. When the result is also one of its arguments it is computed aside
    // and copied in at the end, so X:=REF(X,1) reads the old values; bars a computation leaves out are 0.
    class TResult
    {
    public:
        // EveryBarWritten: the computation writes every bar, so nothing is zeroed first.
        TResult(TGS& Engine, const std::string& Name, int Count, std::initializer_list<const Tbian*> Reads,
                bool EveryBarWritten = false);
        ~TResult();
        TResult(const TResult&) = delete;
        TResult& operator=(const TResult&) = delete;
        // Values that are not finite numbers are stored as 0.
        void Set(int Bar, double Value) { FOut[Bar] = std::isfinite(Value) ? Value : 0.0; }
        double Get(int Bar) const { return FOut[Bar]; }
        // Every bar of F(x) or F(a, b); a constant operand is read once, not tested at each bar.
        template <class F>
        void Map(const TOperand& X, F Op)
        {
            if (X.Series) {
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(X.Series[i]));
                }
            } else {
                const double x = X.Constant;
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(x));
                }
            }
        }
        template <class F>
        void Map(const TOperand& A, const TOperand& B, F Op)
        {
            const double* a = A.Series;
            const double* b = B.Series;
            const double x = A.Constant;
            const double y = B.Constant;
            if (a && b) {
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(a[i], b[i]));
                }
            } else if (a) {
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(a[i], y));
                }
            } else if (b) {
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(x, b[i]));
                }
            } else {
                for (int i = 0; i < FBars; ++i) {
                    Set(i, Op(x, y));
                }
            }
        }
        // Bars From .. Bars()-1 of R[i] = A*X[i] + B*R[i-1], from R[From-1] (From >= 1).
        void Recur(const double* X, double A, double B, int From);
        // Every bar of the first largest (Highest) or smallest value of X over the N bars ending there; with N
        // below 1 over every bar from 0.
        void Best(const double* X, std::int64_t N, bool Highest);

    private:
        Tbian* FTarget;
        double* FOut;
        int FBars;
    };

    enum class TDerived : std::uint8_t { DateToDay, Year, Month, Day, Week, Hour, Minute, FromOpen };
    struct TDerivedSeries
    {
        Tbian* Series;
        TDerived Kind;
    };

    // One program line as the interpreter reads it.
    enum class TRunKind : std::uint8_t { Skip, TechTitle, DrawK, TechName, Call, Operator, Value };
    struct TRunLine
    {
        TRunKind Kind = TRunKind::Skip;
        std::string Name; // lower case; empty without head
        bool Output = false;
        std::string Style;
        std::string Func; // the function, or the operator
        const TFuncHandler* Handler = nullptr; // found at the line's first call
        TFuncArgs Args;
        std::string A; // the operands, the copied value, or the title's text
        std::string B;
    };

    int RunProgram();
    TRunLine PrepareLine(const std::string& Line) const;
    int RunLines();
    // Named: a run error, headed by the chart's name when it is taken, since the chart names its panes only when
    // it paints them, after the runs of a load.
    void QueueMessage(const std::string& Text, bool Named = false);
    Tbian* Resolve(std::string_view Name, bool Derive);
    Tbian* Derive(std::string_view LowerName);
    void ComputeDerived(const TDerivedSeries& Item);
    void RefreshDerived();
    // TryConst; NoSeries: the caller found no series of that name.
    bool Constant(std::string_view Name, double& Value, bool NoSeries);
    bool ResolveOperand(const std::string& Text, TOperand& Operand);
    int Bars() const;
    void AddSyline(const std::string& Name, std::string Style);
    void AddParam(const std::string& Name, const std::string& Value);
    bool Fail(std::string Text);
    static std::string NewTemporary(const char* Prefix, int LineIndex, const std::vector<std::string>& Program,
                                    std::string_view Pending);
    bool Room(const std::vector<std::string>& Program, int LineIndex, std::size_t Length = 0);
    bool UnbalancedParens(int LineIndex);
    bool LiftCalls(std::string& E, const std::string& Head, int LineIndex, std::vector<std::string>& Program);

    void RegisterFunctions();
    // The series X and the length N of a window or statistics call; null (and ErrorText) when one is missing.
    const Tbian* SeriesAndLength(const TFuncArgs& Args, double& Length);
    bool WindowFunc(std::string& Name, TFuncArgs& Args, const std::string& Func);
    bool StatFunc(std::string& Name, TFuncArgs& Args, const std::string& Func);
    bool UnaryFunc(std::string& Name, TFuncArgs& Args, const std::string& Func);
    bool PairFunc(std::string& Name, TFuncArgs& Args, const std::string& Func);
    bool DrawDirective(std::string& Name, std::string& FuncName, TFuncArgs& Args);
    bool Unsupported(const std::string& Func);
    bool Sma(std::string& Name, TFuncArgs& Args);
    bool If(std::string& Name, TFuncArgs& Args);
    bool RunFunc(std::string& Name, TFuncArgs& Args, const std::string& Func);
    bool Between(std::string& Name, TFuncArgs& Args, bool Range);
    bool Input(std::string& Name, TFuncArgs& Args);
    bool Const(std::string& Name, TFuncArgs& Args);
    bool RefDate(std::string& Name, TFuncArgs& Args);
    bool TableValue(std::string& Name, TFuncArgs& Args, std::span<const float> Table);
    bool Rgb(std::string& Name, TFuncArgs& Args);

    std::unique_ptr<TbianList> FOwnInputs;
    TbianList* FInputs;
    TGS* FHost = nullptr; // the engine whose inputs this one reads
    int FColorTurn = 0;
    std::vector<TDerivedSeries> FDerived;
    // During a run, the inputs assigned so far and the computed series that stand for them: a run starts from
    // the bars as loaded, and the bars every pane shares are never written.
    std::vector<std::pair<const Tbian*, Tbian*>> FShadows;
    // The same pairs after the run, for the renderer.
    std::vector<std::pair<const Tbian*, Tbian*>> FDrawShadows;
    bool FRunning = false;
    std::vector<std::string> FRunProgram;
    std::vector<TRunLine> FRunLines;
    std::vector<double> FScratch;
    std::vector<int> FWork;
    std::vector<std::unique_ptr<TGS>> FOverlays;
    struct TPendingMessage
    {
        std::string Text;
        bool Named = false;
    };
    std::vector<TPendingMessage> FPendingMessages;
    std::vector<std::string> FQueuedMessages; // every text queued since the program was installed
};

// Where the ray from (X1, Y1) through (X2, Y2) leaves Rect; false for a vertical or horizontal ray.
bool ExtendLineToRect(int X1, int Y1, int X2, int Y2, const TCanvasRect& Rect, int& X, int& Y);
