// The chart canvas on a QImage: every drawing rule the pane renderer relies on lives here. A line leaves out
// its end pixel, a rectangle its right and bottom edges; text stands by the top-left of its cell; styled
// pens follow the desk's dash patterns and wide pens are drawn solid; thin lines are walked pixel by pixel from
// their start, so a clip never changes the pixels inside it; text alone is smoothed (in grey levels).
#pragma once

#include "ChartCanvas.h"
#include "UTextCache.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// $00BBGGRR to Qt's colour: the one place where the byte order is turned.
inline QRgb ToQRgb(TColor Colour)
{
    return qRgb(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF));
}

inline TColor FromQRgb(QRgb Rgb)
{
    return TColor(qRed(Rgb)) | (TColor(qGreen(Rgb)) << 8) | (TColor(qBlue(Rgb)) << 16);
}

class TImageCanvas : public TChartCanvas
{
public:
    // The family every chart font maps to: fixed, with Chinese glyphs, the same on every machine.
    static const char* const FontFamily;

    // Paints into Image (32-bit formats) until destroyed.
    explicit TImageCanvas(QImage& Image);
    ~TImageCanvas() override;
    TImageCanvas(const TImageCanvas&) = delete;
    TImageCanvas& operator=(const TImageCanvas&) = delete;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }

    void Line(TCanvasPoint From, TCanvasPoint To) override;
    void Lines(std::span<const TCanvasLine> Lines) override;
    void Polyline(std::span<const TCanvasPoint> Points) override;
    void Rectangle(const TCanvasRect& Rect) override;
    void Rectangles(std::span<const TCanvasRect> Rects) override;
    void FillRect(const TCanvasRect& Rect) override;
    void FillRects(std::span<const TCanvasRect> Rects) override;
    void TextOut(int X, int Y, std::string_view Text) override;
    int TextWidth(std::string_view Text) override;
    int TextHeight(std::string_view Text) override;
    void Arc(const TCanvasRect& Box, TCanvasPoint Start, TCanvasPoint End) override;
    bool DrawIcon(int X, int Y, int Number) override;

    // The font a chart font name and size become (size in points at 96 dots per inch).
    static QFont ChartFont(int PointSize);
    // A chart font with its metrics and the texts measured and laid out in it (in slot 0 of Texts). Every paint
    // asks for the same few sizes: each is made once and kept for the program's life (a font must not outlive
    // the application, so none is destroyed at exit).
    struct TKeptFont
    {
        QFont Font;
        QFontMetrics Metrics;
        // A crosshair swept across a screen of bars meets the values of every pane at every bar: thousands.
        TTextCache Texts { 8192 };
    };
    static TKeptFont& KeptFont(int PointSize);

    // Only the pixels inside Area change from now on, as a drawing without the clip would change them; what
    // lies wholly outside it is not drawn at all.
    void SetClip(const QRegion& Area);
    // A wide pen met the clip: its pixels inside may differ from an unclipped drawing.
    bool Inexact() const { return FInexact; }

private:
    void SyncPen();
    void SyncFont();
    void OneRectangle(const TCanvasRect& Rect);
    // A solid area: written straight into 32-bit images (far cheaper than a painter call per bar).
    void Fill(const QRect& Area, QRgb Colour);
    // False when the clip leaves nothing of Area (widened by the pen) to draw; notes a wide pen that meets it.
    bool Touches(const QRect& Area);
    // A thin line's pixels, walked from its start whatever the clip, its dashes from Phase on (advanced by the
    // line's length in steps).
    void Walk(TCanvasPoint From, TCanvasPoint To, QRgb Colour, long long& Phase);
    void FillClipped(const QRect& Area, QRgb Colour);
    // Plain ASCII (every label and number) skips the code page's decoder.
    static QString Decode(std::string_view Text);
    int Advance(const QString& Text);

    QImage& FImage;
    QPainter FPainter;
    uchar* FBits = nullptr; // the pixels of a 32-bit image, else null
    qsizetype FStride = 0;
    unsigned FPenVersion = 0;
    unsigned FFontVersion = 0;
    int FFontSize = -1;
    TKeptFont* FFont = nullptr;
    int FAscent = 0;
    int FHeight = 0;
    bool FClipped = false;
    QRegion FClip;
    QRect FClipBounds;
    bool FInexact = false;
    std::vector<QLine> FLines;
    std::vector<QPoint> FPoints;
    std::span<const unsigned char> FDashes; // of the thin pen: per pixel of its period, on or off; empty when solid
};
