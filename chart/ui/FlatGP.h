// A flat panel button: a fill that changes while the mouse is over it, an optional glyph and colour
// gradient, borders on chosen edges, a caption, and a modal result handed to its dialog on a click.
#pragma once

#include "Comm.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

enum TFlatStyle { fsNone, fsColor };
enum TFlatX { FxLeft, FxTop, FxRight, FxBottom };

enum TEdgeBorder { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };
constexpr int AllEdgeBorders = ebLeft | ebTop | ebRight | ebBottom;

class QTimer;

class TFlatGP : public QWidget
{
    Q_OBJECT

public:
    explicit TFlatGP(QWidget* Owner = nullptr);
    ~TFlatGP() override;

    const QPixmap& Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& Value) { StoreAndUpdate(FGlyph, Value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { StoreAndUpdate(FStretch, Value); }
    int EdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(int Value) { StoreAndUpdate(FEdgeBorders, Value & AllEdgeBorders); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { StoreAndUpdate(FTransparent, Value); }
    TColor ColorShadow() const { return FColorShadow; }
    void SetColorShadow(TColor Value) { StoreAndUpdate(FColorShadow, Value); }
    TColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(TColor Value) { StoreAndUpdate(FColorBorder, Value); }
    TColor BeginColor() const { return FBeginColor; }
    void SetBeginColor(TColor Value) { StoreAndBuildGradient(FBeginColor, Value); }
    TColor OverColor() const { return FOverColor; }
    void SetOverColor(TColor Value) { StoreAndBuildGradient(FOverColor, Value); }
    TFlatStyle FlatStyle() const { return FFlatStyle; }
    void SetFlatStyle(TFlatStyle Value) { StoreAndBuildGradient(FFlatStyle, Value); }
    TFlatX FlatX() const { return FFlatX; }
    void SetFlatX(TFlatX Value) { StoreAndBuildGradient(FFlatX, Value); }
    bool MouseFlat() const { return FMouseFlat; }
    void SetMouseFlat(bool Value) { FMouseFlat = Value; }
    bool Round() const { return FRound; }
    void SetRound(bool Value) { StoreAndUpdate(FRound, Value); }
    // Given to the dialog that holds the control on a click (0: none).
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    int ImageWidth() const { return FImageWidth; }
    int ImageHeight() const { return FImageHeight; }
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value) { StoreAndUpdate(FAlignment, Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { StoreAndUpdate(FColor, Value); }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { StoreAndUpdate(FCaption, Value); }

    bool Hovered() const { return FHovered; }
    // The gradient as it is stretched over the control (null unless FlatStyle is fsColor).
    const QImage& Gradient() const { return FGradient; }
    // Runs the click: the modal result to the dialog, then OnClick.
    void Click();
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // A property that only shows: stored, then repainted.
    template <class T> void StoreAndUpdate(T& Field, const T& Value)
    {
        Field = Value;
        update();
    }
    // A property of the gradient: stored, then the gradient is built again (it repaints).
    template <class T> void StoreAndBuildGradient(T& Field, const T& Value)
    {
        Field = Value;
        BuildGradient();
    }
    void BuildGradient();
    void Hover();
    void Unhover();
    // Stops the shared timer when it watches this control.
    void ReleaseTimer();
    static void CheckHovered();

    QPixmap FGlyph;
    QImage FGradient;
    bool FStretch = false;
    int FEdgeBorders = AllEdgeBorders;
    bool FTransparent = false;
    TColor FColorShadow = 0x8396A0;
    TColor FColorBorder = 0x8000;
    TColor FBeginColor = 0x808080;
    TColor FOverColor = 0xFFFFFF;
    TFlatStyle FFlatStyle = fsNone;
    TFlatX FFlatX = FxTop;
    bool FMouseFlat = false;
    bool FRound = false;
    int FModalResult = 0;
    int FImageWidth = 0;
    int FImageHeight = 0;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    TColor FColor = 0;
    QString FCaption;
    bool FHovered = false;
    bool FPressed = false;

    // One hover timer for every control of the process.
    static int FCount;
    static QTimer* FTimer;
    static TFlatGP* FHoveredControl;
};
