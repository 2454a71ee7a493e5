/*
 * Paints the chart's information board into a band of an image, and describes what it shows so a
 * caller can tell when painting again would change nothing. PaintBoard runs a TBoardPainter, whose
 * QPainter is moved and clipped to the board's columns. It lays out the name, the separators, the
 * Sell and Buy boxes, the quote rows and the crosshair read-out from the top down, each step
 * advancing a running y. The boxes it returns feed BoardContent, which keeps the pointer only when
 * it is over a box.
 */
#include "GPBoard.h"

#include "ImageCanvas.h"
#include "PaneMath.h"
#include "SysUtils.h"
#include "UTextCodec.h"
#include "gongsi.h"

#include <QPainter>

#include <cctype>
#include <cstring>

using PaneMath::TruncInt;

namespace {

constexpr TColor NameColour = 0x00FFFF;
constexpr TColor NameColourMarked = 0xFFFF00;
constexpr TColor LabelColour = 0xC0C0C0;
constexpr TColor BoxOutline = 0xC0BCB2;
constexpr TColor BoxFill = 0x2B2B2B;
constexpr TColor BoxHover = 0x78C7FE;
constexpr TColor PriceUp = 0x3C3CFF;
constexpr TColor PriceOther = 0x00E600;

// One conversion "%[flags][width][.precision]f|e|g", and "%%" anywhere.
bool IsPricePattern(const std::string& Pattern)
{
    // Conversions are counted outside "%%", and the pattern passes only with exactly one: "%7.5f"
    // and "%% %.2f" pass, while "%d", "%lf" and "%.2f %.2f" fail.
    int conversions = 0;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        if (Pattern[i] != '%') {
            continue;
        }
        // A literal "%%": this skips the second '%', and the loop's increment moves past it.
        if (++i < Pattern.size() && Pattern[i] == '%') {
            continue;
        }
        // The '\0' test is needed because strchr also matches the string's terminating null.
        while (i < Pattern.size() && std::strchr("-+ 0#", Pattern[i]) && Pattern[i] != '\0') {
            ++i;
        }
        // Width and precision take at most two digits each, so "%99.99f" passes and "%100f" fails.
        for (int digits = 0; i < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[i])); ++i) {
            if (++digits > 2) {
                return false;
            }
        }
        if (i < Pattern.size() && Pattern[i] == '.') {
            ++i;
            for (int digits = 0; i < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[i])); ++i) {
                if (++digits > 2) {
                    return false;
                }
            }
        }
        // The pattern fails if it ends here or if any other letter stands here, including a length
        // modifier.
        if (i >= Pattern.size() || !std::strchr("fFeEgG", Pattern[i]) || Pattern[i] == '\0') {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

using TReadout = std::array<std::optional<double>, 6>;

// Right and bottom edges excluded.
bool Hovered(const TCanvasRect& Box, TCanvasPoint P)
{
    return P.X >= Box.Left && P.X < Box.Right && P.Y >= Box.Top && P.Y < Box.Bottom;
}

// The crosshair bar's open, high, low, close, date and time (a missing series gives none); none when the
// engine has no bar there.
std::optional<TReadout> ReadoutValues(TGS* E)
{
    if (!E) {
        return std::nullopt;
    }
    // A negative CursorBar, or one at or past GetDataCount, gives no read-out, and Readout then
    // draws nothing at all.
    const int idx = E->CursorBar;
    if (idx < 0 || idx >= E->GetDataCount()) {
        return std::nullopt;
    }
    const auto at = [idx](const Tbian* Series) -> std::optional<double> {
        // A series shorter than the data leaves only its own entry empty; the other values still
        // show.
        if (!Series || idx >= Series->Count) {
            return std::nullopt;
        }
        return Series->Values[std::size_t(idx)];
    };
    return TReadout { at(E->FindVar("open")),  at(E->FindVar("high")), at(E->FindVar("low")),
                      at(E->FindVar("close")), at(E->GetVar("date")),  at(E->GetVar("time")) };
}

// Its texts are drawn and measured through the kept chart fonts: a price or caption shown again is neither
// measured nor shaped again.
class TBoardPainter
{
public:
    TBoardPainter(QImage& Image, const TBoardInput& In)
        : FIn(In)
        , FPainter(&Image)
        , FFont(TImageCanvas::KeptFont(In.FontSize))
        , FBig(TImageCanvas::KeptFont(12))
    {
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainter.setRenderHint(QPainter::TextAntialiasing, true);
        // From here on, every coordinate, including the returned boxes, is in board coordinates.
        FPainter.translate(In.Left, 0);
        FPainter.setClipRect(0, 0, In.Width, Image.height());
        FPainter.fillRect(0, 0, In.Width, Image.height(), QColor(ToQRgb(In.Back)));
        FPainter.setFont(FFont.Font);
        // Rows below advance by FLineH plus a gap of 4 or 10 pixels.
        FLineH = FFont.Metrics.height() + 2;
    }

    TBoardBoxes Paint()
    {
        TBoardBoxes boxes;
        const TBoardQuote none;
        // With no quote, a default quote is drawn: zero prices, no change rows and time 00:00:00.
        const TBoardQuote& q = FIn.Quote ? *FIn.Quote : none;
        const int B = FIn.Width;
        // 1. name
        const QString name = ToQString(FIn.StkName);
        FPainter.setFont(FBig.Font);
        Text(FBig, (B - Width(FBig, name)) / 2, 6, name, FIn.ZiXuan ? NameColourMarked : NameColour);
        FPainter.setFont(FFont.Font);
        int y = FBig.Metrics.height() + 12;
        // 2.
        Separator(y);
        y += 12;
        // 3., 4.
        const TColor price = q.Trend == 1 ? PriceUp : PriceOther;
        // Sell shows Bid and Buy shows Ask.
        boxes.Sell = Box(y, u8"卖出:", FormatBoardPrice(FIn.FormatStr, q.Bid), price);
        y += FLineH + 10;
        boxes.Buy = Box(y, u8"买入:", FormatBoardPrice(FIn.FormatStr, q.Ask), price);
        y += FLineH + 10;
        // 5. - 8.
        Row(y, u8"最高:", FormatBoardPrice(FIn.FormatStr, q.High));
        y += FLineH + 10;
        Row(y, u8"最低:", FormatBoardPrice(FIn.FormatStr, q.Low));
        y += FLineH + 10;
        // The two change rows are left out when Change is exactly zero, which moves the time row
        // up.
        if (q.Change != 0) {
            Row(y, u8"涨跌点:", FormatBoardPrice(FIn.FormatStr, q.Change));
            y += FLineH + 10;
            Row(y, u8"涨跌幅%:", FormatC("%.2f", q.ChangePercent));
            y += FLineH + 10;
        }
        // This gives the seconds into the day, kept in 0..86399 even for negative times: -1 gives
        // 23:59:59 and 3661 gives 01:01:01.
        const int seconds = int(((std::int64_t(q.Time) % 86400) + 86400) % 86400);
        Row(y, u8"时间:", FormatC("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
        y += FLineH + 10;
        // 9.
        Separator(y);
        y += 4;
        // 10.
        Readout(y);
        return boxes;
    }

private:
    // Text in Font, the painter's font, with the top of its line at Y.
    void Text(TImageCanvas::TKeptFont& Font, int X, int Y, const QString& Text, TColor Colour)
    {
        FPainter.setPen(QColor(ToQRgb(Colour)));
        Font.Texts.DrawOnBaseline(FPainter, 0, QPointF(X, Y + Font.Metrics.ascent()), Text, Font.Font);
    }

    static int Width(TImageCanvas::TKeptFont& Font, const QString& Text)
    {
        return Font.Texts.Advance(0, Text, Font.Font);
    }

    void Separator(int Y)
    {
        FPainter.setPen(QColor(ToQRgb(FIn.LineColor)));
        // Two one-pixel lines, two rows apart, across the full board width.
        FPainter.drawLine(0, Y, FIn.Width - 1, Y);
        FPainter.drawLine(0, Y + 2, FIn.Width - 1, Y + 2);
    }

    int Label(int Y, const char8_t* Label)
    {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Label));
        // Captions start at x 1, and the returned value is the text's advance alone; Row places
        // its value at w + 5 and Box its box at w + 3.
        Text(FFont, 1, Y + 1, text, LabelColour);
        return Width(FFont, text);
    }

    void Row(int Y, const char8_t* Caption, const std::optional<std::string>& Value)
    {
        const int w = Label(Y, Caption);
        if (Value) {
            Text(FFont, w + 5, Y + 1, QString::fromStdString(*Value), LabelColour);
        }
    }

    void RoundBox(const TCanvasRect& R, TColor Outline)
    {
        FPainter.setPen(QColor(ToQRgb(Outline)));
        FPainter.setBrush(QColor(ToQRgb(BoxFill)));
        // A one-pixel pen outlines a QRect one pixel beyond its width and height, so shrinking by
        // one keeps the outline inside the half-open box that Hovered tests.
        FPainter.drawRoundedRect(QRect(R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1), 2.5, 2.5);
        FPainter.setBrush(Qt::NoBrush);
    }

    TCanvasRect Box(int Y, const char8_t* Caption, const std::string& Price, TColor PriceColour)
    {
        const int w = Label(Y, Caption);
        // The box reaches 3 pixels short of the board's right edge and stands 2 pixels above and
        // below the text line.
        const TCanvasRect box { w + 3, Y - 2, FIn.Width - 3, Y + FLineH + 2 };
        RoundBox(box, BoxOutline);
        const auto& p = FIn.Pointer;
        if (p && Hovered(box, *p)) {
            RoundBox({ box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1 }, BoxHover);
        }
        const QString text = QString::fromStdString(Price);
        // The price is centred between 2 pixels of padding on each side.
        const int inner = box.Right - box.Left - 4;
        Text(FFont, box.Left + 2 + (inner - Width(FFont, text)) / 2, box.Top + 2, text, PriceColour);
        return box;
    }

    void Readout(int Y)
    {
        const auto values = ReadoutValues(FIn.Readout);
        if (!values) {
            return;
        }
        const auto price = [&](std::size_t K) -> std::optional<std::string> {
            const auto& v = (*values)[K];
            return v ? std::optional(FormatBoardPrice(FIn.FormatStr, *v)) : std::nullopt;
        };
        Y += 2;
        const std::optional<double>& date = (*values)[4];
        const std::optional<double>& time = (*values)[5];
        // The date prints as an eight-digit integer. The time is read as HHMM with the seconds
        // fixed at zero, so 935 gives "09:35:00".
        const std::optional<std::string> rows[] = {
            price(0),
            price(1),
            price(2),
            price(3),
            date ? std::optional(FormatC("%08d", TruncInt(*date))) : std::nullopt,
            time ? std::optional(FormatC("%.02d:%.02d:00", TruncInt(*time) / 100, TruncInt(*time) % 100))
                 : std::nullopt,
        };
        static constexpr const char8_t* Captions[]
            = { u8"开盘:", u8"最高:", u8"最低:", u8"收盘:", u8"日期:", u8"时间:" };
        for (std::size_t k = 0; k < std::size(rows); ++k) {
            Row(Y, Captions[k], rows[k]);
            // The rows are 4 pixels apart, with 6 pixels after the last one before the closing
            // separator.
            Y += FLineH + (k + 1 < std::size(rows) ? 4 : 6);
        }
        Separator(Y);
    }

    const TBoardInput& FIn;
    QPainter FPainter;
    TImageCanvas::TKeptFont& FFont;
    TImageCanvas::TKeptFont& FBig; // the name's
    int FLineH = 0;
};

} // namespace

std::string FormatBoardPrice(const std::string& Pattern, double Value)
{
    // With Value 1.23456, "%.5f" gives "1.23456", while "%d" falls back and gives "   1.23".
    const std::string& pattern = IsPricePattern(Pattern) ? Pattern : std::string("%7.2f");
    return FormatC(pattern.c_str(), Value);
}

TBoardBoxes PaintBoard(QImage& Image, const TBoardInput& In)
{
    // The painter lives only for this call, so its QPainter has ended on Image by the time the
    // boxes are returned.
    return TBoardPainter(Image, In).Paint();
}

TBoardContent BoardContent(const TBoardInput& In, int Height, const TBoardBoxes& Shown)
{
    TBoardContent c;
    c.Left = In.Left;
    c.Width = In.Width;
    c.Height = Height;
    c.Back = In.Back;
    c.LineColor = In.LineColor;
    c.FontSize = In.FontSize;
    c.StkName = In.StkName;
    c.ZiXuan = In.ZiXuan;
    c.FormatStr = In.FormatStr;
    // With no quote, Quote keeps its default, which is the quote Paint draws in that case.
    if (In.Quote) {
        c.Quote = *In.Quote;
    }
    // Only a pointer over a box is drawn; the boxes stand where they stood while the rest is the same.
    if (In.Pointer && (Hovered(Shown.Sell, *In.Pointer) || Hovered(Shown.Buy, *In.Pointer))) {
        c.Pointer = In.Pointer;
    }
    // The values are copied rather than the engine pointer, so a changed bar under the crosshair
    // makes two contents differ.
    c.Readout = ReadoutValues(In.Readout);
    return c;
}
