/*
 * Implements the chart canvas on a QImage. A QPainter draws text, icons and wide pens, while
 * 32-bit images also take fills and thin lines as writes straight into their bits. A clip set by
 * SetClip is kept both on the painter and as a region that every direct write walks rectangle by
 * rectangle, since those writes bypass the painter. Pen and font reach the painter lazily,
 * compared against StateVersion, and fonts with their metrics and text cache are kept per size for
 * the whole process. Thin lines, polylines and arcs are walked pixel by pixel, so dash phases and
 * clipping stay exact.
 */
#include "ImageCanvas.h"

#include "ChartIcons.h"
#include "UTextCodec.h"

#include <QFontMetrics>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <utility>

const char* const TImageCanvas::FontFamily = "WenQuanYi Zen Hei";

namespace {

// The dash patterns of the desk's thin pens, in pixels on and off.
std::vector<int> DashPattern(TPenStyle Style)
{
    switch (Style) {
    case TPenStyle::Dash:
        return { 18, 6 };
    case TPenStyle::Dot:
        return { 3, 3 };
    case TPenStyle::DashDot:
        return { 9, 6, 3, 6 };
    case TPenStyle::DashDotDot:
        return { 9, 3, 3, 3, 3, 3 };
    case TPenStyle::Solid:
        break;
    }
    return {};
}

// A thin pen's dash period pixel by pixel, on (1) or off (0); empty when solid. Made once per style, as the
// pen is synced again with every change of colour.
std::span<const unsigned char> DashMask(TPenStyle Style)
{
    static const auto masks = [] {
        // One mask per style, indexed by the enum's value, so the styles must run from 0 up to
        // DashDotDot. Dot gives 1, 1, 1, 0, 0, 0, and solid stays empty.
        std::array<std::vector<unsigned char>, std::size_t(TPenStyle::DashDotDot) + 1> out;
        for (std::size_t style = 0; style < out.size(); ++style) {
            const std::vector<int> pattern = DashPattern(TPenStyle(style));
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                out[style].insert(out[style].end(), std::size_t(pattern[k]), k % 2 == 0 ? 1 : 0);
            }
        }
        return out;
    }();
    return masks[std::size_t(Style)];
}

// The pixels of the box from A to B, both corners in (QRect's own normalising leaves the box of a step one
// pixel left or up empty).
QRect Spanning(TCanvasPoint A, TCanvasPoint B)
{
    return QRect(QPoint(std::min(A.X, B.X), std::min(A.Y, B.Y)), QPoint(std::max(A.X, B.X), std::max(A.Y, B.Y)));
}

QRect Normalised(const TCanvasRect& R)
{
    const int left = std::min(R.Left, R.Right), right = std::max(R.Left, R.Right);
    const int top = std::min(R.Top, R.Bottom), bottom = std::max(R.Top, R.Bottom);
    // Right and bottom become exclusive: a rectangle whose Left equals its Right has width 0,
    // which callers skip.
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TImageCanvas::TImageCanvas(QImage& Image)
    : FImage(Image)
    , FPainter(&Image)
{
    // Lines and areas stay pixel-exact; only text is smoothed.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
    const QImage::Format format = Image.format();
    // Other formats leave FBits null, and every pixel then goes through the painter.
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied) {
        // The raster painter draws straight into these pixels too, so both kinds of writes keep their order.
        FBits = Image.bits();
        FStride = Image.bytesPerLine();
    }
}

void TImageCanvas::SetClip(const QRegion& Area)
{
    FClipped = true;
    // Limited to the image so that direct writes inside the region stay within the bits; the
    // bounding box gives a cheap first rejection.
    FClip = Area.intersected(FImage.rect());
    FClipBounds = FClip.boundingRect();
    FPainter.setClipRegion(FClip);
}

bool TImageCanvas::Touches(const QRect& Area)
{
    if (!FClipped) {
        return true;
    }
    // The box grows by the pen width and one pixel, so a wide stroke centred on the edge still
    // counts.
    const int grow = State().PenWidth;
    const QRect wide = Area.normalized().adjusted(-grow - 1, -grow - 1, grow + 1, grow + 1);
    if (!wide.intersects(FClipBounds) || !FClip.intersects(wide)) {
        return false;
    }
    if (State().PenWidth > 1) {
        // A wide pen reaching the clip sets FInexact; thin pens never do here.
        FInexact = true;
    }
    return true;
}

void TImageCanvas::Fill(const QRect& Area, QRgb Colour)
{
    if (!FClipped) {
        FillClipped(Area, Colour);
        return;
    }
    if (!Area.intersects(FClipBounds)) {
        return;
    }
    // Each rectangle of the region is filled on its own, since FillClipped writes without the
    // painter's clip.
    for (const QRect& part : FClip) {
        FillClipped(Area.intersected(part), Colour);
    }
}

void TImageCanvas::FillClipped(const QRect& Area, QRgb Colour)
{
    if (Area.isEmpty()) {
        return;
    }
    if (!FBits) {
        FPainter.fillRect(Area, Colour);
        return;
    }
    // The image bounds still guard the raw writes; right() is inclusive, hence the + 1.
    const QRect r = Area.intersected(FImage.rect());
    if (r.isEmpty()) {
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(FBits + y * FStride);
        std::fill(line + r.left(), line + r.right() + 1, Colour);
    }
}

TImageCanvas::~TImageCanvas() = default;

QFont TImageCanvas::ChartFont(int PointSize)
{
    QFont font(FontFamily);
    // Points at 96 pixels per inch: 9 points become 12 pixels, and never fewer than 1.
    font.setPixelSize(std::max(1, int(std::lround(PointSize * 96.0 / 72.0))));
    // Grayscale smoothing: the outlines at these sizes read only smoothed, and coloured fringes would not
    // survive the copies of the chart's bitmaps.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void TImageCanvas::SyncPen()
{
    if (FPenVersion == StateVersion()) {
        return;
    }
    FPenVersion = StateVersion();
    const TCanvasState& s = State();
    const TPenStyle style = s.PenWidth > 1 ? TPenStyle::Solid : s.PenStyle; // wide pens are always solid
    QPen pen(QColor(ToQRgb(s.PenColor)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (s.PenWidth > 1) {
        pen.setWidth(s.PenWidth);
    } else {
        pen.setWidth(1);
        // A cosmetic pen stays one pixel wide whatever the painter's transform.
        pen.setCosmetic(true);
        if (style != TPenStyle::Solid) {
            // Only a rectangle's outline in a thin styled pen reaches the painter; lines and arcs are walked.
            const std::vector<int> pattern = DashPattern(style);
            pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
        }
    }
    FPainter.setPen(pen);
    FPainter.setBrush(Qt::NoBrush);
    // Walk reads this mask; for a wide pen it is the empty solid mask.
    FDashes = DashMask(style);
}

void TImageCanvas::SyncFont()
{
    if (FFontVersion == StateVersion()) {
        return;
    }
    FFontVersion = StateVersion();
    // The font is rebuilt only when the size changed; any other state change just updates the
    // version.
    if (State().FontSize != FFontSize) {
        FFontSize = State().FontSize;
        FFont = &KeptFont(FFontSize);
        FPainter.setFont(FFont->Font);
        FAscent = FFont->Metrics.ascent();
        FHeight = FFont->Metrics.height();
    }
}

TImageCanvas::TKeptFont& TImageCanvas::KeptFont(int PointSize)
{
    // Allocated and never freed, so references into it stay valid until the program ends. The
    // unique_ptr keeps each entry at a fixed address as the map grows, which FFont relies on.
    static auto& fonts = *new std::map<int, std::unique_ptr<TKeptFont>>;
    std::unique_ptr<TKeptFont>& found = fonts[PointSize];
    if (!found) {
        const QFont font = ChartFont(PointSize);
        found = std::make_unique<TKeptFont>(TKeptFont { font, QFontMetrics(font) });
    }
    return *found;
}

// Needs SyncFont to have run first, as FFont is set only there.
int TImageCanvas::Advance(const QString& Text)
{
    // The same labels and numbers come back on every paint; laying a text out costs far more than the lookup.
    return FFont->Texts.Advance(0, Text, FFont->Font);
}

void TImageCanvas::Line(TCanvasPoint From, TCanvasPoint To)
{
    const TCanvasLine line { From, To };
    Lines({ &line, 1 });
}

void TImageCanvas::Walk(TCanvasPoint From, TCanvasPoint To, QRgb Colour, long long& Phase)
{
    const long long dx = std::llabs(static_cast<long long>(To.X) - From.X);
    const long long dy = std::llabs(static_cast<long long>(To.Y) - From.Y);
    // The longer axis sets the count: a line from (0, 0) to (4, 1) has 4 steps.
    const long long steps = std::max(dx, dy);
    if (steps == 0) {
        return;
    }
    // The phase carries on to the next call, so the dashes of a polyline or an arc continue across
    // its pieces.
    const long long start = Phase;
    Phase += steps;
    // Pixel k of the line (0 .. steps - 1, the end left out): one step along the longer axis, the other rounded.
    const bool alongX = dx >= dy;
    const int major0 = alongX ? From.X : From.Y, minor0 = alongX ? From.Y : From.X;
    const int majorStep = (alongX ? To.X - From.X : To.Y - From.Y) < 0 ? -1 : 1;
    const int minorStep = (alongX ? To.Y - From.Y : To.X - From.X) < 0 ? -1 : 1;
    const long long minorSpan = alongX ? dy : dx;
    const auto period = static_cast<long long>(FDashes.size());
    const QRect image = FImage.rect();
    const auto walkIn = [&](const QRect& Area) {
        const QRect r = Area.intersected(image);
        if (r.isEmpty()) {
            return;
        }
        const long long lo = alongX ? r.left() : r.top(), hi = alongX ? r.right() : r.bottom();
        const long long minorLo = alongX ? r.top() : r.left(), minorHi = alongX ? r.bottom() : r.right();
        // The steps whose pixel lies in the area's span of the longer axis.
        long long k0 = majorStep > 0 ? lo - major0 : major0 - hi;
        long long k1 = majorStep > 0 ? hi - major0 : major0 - lo;
        k0 = std::max(k0, 0LL);
        k1 = std::min(k1, steps - 1);
        for (long long k = k0; k <= k1; ++k) {
            // A pixel is on when its place in the dash period is on. The period counts every step,
            // drawn or clipped, so the dashes do not shift with the clip.
            if (period > 0 && !FDashes[std::size_t((start + k) % period)]) {
                continue;
            }
            // Rounds k * minorSpan / steps to the nearest integer: the line from (0, 0) to (4, 1)
            // gets rows 0, 0, 1 and 1 for k 0 to 3.
            const long long minor = minor0 + minorStep * ((2 * k * minorSpan + steps) / (2 * steps));
            if (minor < minorLo || minor > minorHi) {
                continue;
            }
            const long long major = major0 + majorStep * k;
            const int x = int(alongX ? major : minor), y = int(alongX ? minor : major);
            if (FBits) {
                reinterpret_cast<QRgb*>(FBits + y * FStride)[x] = Colour;
            } else {
                // The painter's own clip applies to this write.
                FPainter.fillRect(QRect(x, y, 1, 1), Colour);
            }
        }
    };
    if (!FClipped) {
        walkIn(image);
        return;
    }
    const QRect box = Spanning(From, To);
    // The line lies inside its spanning box, so a box clear of the clip bounds skips the walk.
    if (!box.intersects(FClipBounds)) {
        return;
    }
    for (const QRect& part : FClip) {
        walkIn(part);
    }
}

void TImageCanvas::Lines(std::span<const TCanvasLine> Lines)
{
    SyncPen();
    const TCanvasState& s = State();
    const QRgb colour = ToQRgb(s.PenColor);
    if (s.PenWidth > 1) {
        // Zero-length lines and lines off the clip are dropped; the rest go to the painter in one
        // call.
        FLines.clear();
        for (const TCanvasLine& l : Lines) {
            if (!(l.From == l.To) && Touches(Spanning(l.From, l.To))) {
                FLines.emplace_back(l.From.X, l.From.Y, l.To.X, l.To.Y);
            }
        }
        if (!FLines.empty()) {
            FPainter.drawLines(FLines.data(), int(FLines.size()));
        }
        return;
    }
    const bool solid = s.PenStyle == TPenStyle::Solid;
    for (const TCanvasLine& l : Lines) {
        // Straight solid lines are spans of pixels: the start is in, the end is out.
        if (solid && l.From.Y == l.To.Y) {
            // A line from 5 to 9 fills pixels 5 through 8, and one from 9 to 5 fills 6 through 9.
            // Equal ends fill one pixel, where Walk would draw none.
            const int a = std::min(l.From.X, l.To.X + 1), b = std::max(l.From.X + 1, l.To.X);
            Fill(QRect(a, l.From.Y, b - a, 1), colour);
        } else if (solid && l.From.X == l.To.X) {
            const int a = std::min(l.From.Y, l.To.Y + 1), b = std::max(l.From.Y + 1, l.To.Y);
            Fill(QRect(l.From.X, a, 1, b - a), colour);
        } else {
            // Each line's dashes start at its own start.
            long long phase = 0;
            Walk(l.From, l.To, colour, phase);
        }
    }
}

void TImageCanvas::Polyline(std::span<const TCanvasPoint> Points)
{
    if (Points.size() < 2) {
        return;
    }
    SyncPen();
    if (State().PenWidth > 1) {
        FPoints.clear();
        // One bounding box of all the points decides the whole polyline against the clip.
        QRect bounds(QPoint(Points[0].X, Points[0].Y), QSize(1, 1));
        for (const TCanvasPoint& p : Points) {
            FPoints.emplace_back(p.X, p.Y);
            bounds |= QRect(QPoint(p.X, p.Y), QSize(1, 1));
        }
        if (Touches(bounds)) {
            FPainter.drawPolyline(FPoints.data(), int(FPoints.size()));
        }
        return;
    }
    // The dashes run on from segment to segment, each segment without its end pixel.
    const QRgb colour = ToQRgb(State().PenColor);
    long long phase = 0;
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        Walk(Points[i], Points[i + 1], colour, phase);
    }
}

void TImageCanvas::OneRectangle(const TCanvasRect& Rect)
{
    const QRect r = Normalised(Rect);
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    const TCanvasState& s = State();
    if (s.BrushSolid) {
        Fill(r, ToQRgb(s.BrushColor));
    }
    // A thin outline in the fill's own colour would add nothing visible.
    if (s.BrushSolid && s.BrushColor == s.PenColor && s.PenWidth <= 1) {
        return;
    }
    if (s.PenWidth <= 1 && s.PenStyle == TPenStyle::Solid) {
        const QRgb pen = ToQRgb(s.PenColor);
        // r.bottom() and r.right() are the last row and column inside r, so the outline lies on
        // the fill's edge pixels.
        Fill(QRect(r.left(), r.top(), r.width(), 1), pen);
        Fill(QRect(r.left(), r.bottom(), r.width(), 1), pen);
        Fill(QRect(r.left(), r.top(), 1, r.height()), pen);
        Fill(QRect(r.right(), r.top(), 1, r.height()), pen);
        return;
    }
    if (!Touches(r)) {
        return;
    }
    SyncPen();
    // QPainter's outline of a rectangle covers one pixel more than its size, hence the minus one.
    FPainter.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

void TImageCanvas::Rectangle(const TCanvasRect& Rect)
{
    OneRectangle(Rect);
}

void TImageCanvas::Rectangles(std::span<const TCanvasRect> Rects)
{
    for (const TCanvasRect& r : Rects) {
        OneRectangle(r);
    }
}

void TImageCanvas::FillRect(const TCanvasRect& Rect)
{
    FillRects({ &Rect, 1 });
}

void TImageCanvas::FillRects(std::span<const TCanvasRect> Rects)
{
    if (!State().BrushSolid) {
        return;
    }
    const QRgb colour = ToQRgb(State().BrushColor);
    for (const TCanvasRect& r : Rects) {
        const QRect q = Normalised(r);
        if (q.width() > 0 && q.height() > 0) {
            Fill(q, colour);
        }
    }
}

void TImageCanvas::TextOut(int X, int Y, std::string_view Text)
{
    if (Text.empty()) {
        return;
    }
    SyncFont();
    if (FClipped) {
        // No wider than its bytes times the widest glyph.
        const QRect cell(X, Y, int(Text.size()) * FFont->Metrics.maxWidth() + 1, FHeight);
        if (!cell.intersects(FClipBounds) || !FClip.intersects(cell)) {
            return;
        }
    }
    const QString text = Decode(Text);
    // The background is the text's advance wide and one line high, with Y as the top of the cell.
    if (State().BrushSolid) {
        const int width = Advance(text);
        Fill(QRect(X, Y, width, FHeight), ToQRgb(State().BrushColor));
    }
    FPainter.setPen(QColor(ToQRgb(State().FontColor)));
    FPenVersion = 0; // the text colour replaced the pen
    // The baseline lies one ascent below the top Y.
    FFont->Texts.DrawOnBaseline(FPainter, 0, QPointF(X, Y + FAscent), text, FFont->Font);
}

QString TImageCanvas::Decode(std::string_view Text)
{
    // Pure ASCII reads the same as Latin-1, which skips the codec.
    if (std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
        return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
    }
    return ToQString(Text);
}

int TImageCanvas::TextWidth(std::string_view Text)
{
    SyncFont();
    return Advance(Decode(Text));
}

// The line height of the current font, whatever the text.
int TImageCanvas::TextHeight(std::string_view /*Text*/)
{
    SyncFont();
    return FHeight;
}

void TImageCanvas::Arc(const TCanvasRect& Box, TCanvasPoint Start, TCanvasPoint End)
{
    const QRect r = Normalised(Box);
    if (r.width() < 1 || r.height() < 1) {
        return;
    }
    if (!Touches(r)) {
        return;
    }
    SyncPen();
    const double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    const double rx = r.width() / 2.0, ry = r.height() / 2.0;
    // The rays through Start and End cut the ellipse where its parameter has these angles.
    const auto angle
        = [&](TCanvasPoint P) { return std::atan2(-(P.Y - cy) / ry, (P.X - cx) / rx) * 180 / std::numbers::pi; };
    const double from = angle(Start);
    double span = angle(End) - from;
    // The span ends up in (0, 360], so equal start and end angles give a full ellipse.
    while (span <= 0) {
        span += 360;
    }
    if (State().PenWidth > 1) {
        // QPainter takes angles in sixteenths of a degree; the box shrinks by one, as the
        // rectangle outline does.
        FPainter.drawArc(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), int(std::lround(from * 16)),
                         int(std::lround(span * 16)));
        return;
    }
    // A thin arc is a polyline of short chords, walked as every thin line is, so that a clip keeps its pixels.
    const double ex = (r.width() - 1) / 2.0, ey = (r.height() - 1) / 2.0;
    const double mx = r.left() + ex, my = r.top() + ey;
    const double radians = span * std::numbers::pi / 180;
    // About one chord per two pixels of arc along the larger radius: a half circle of radius 100
    // gets 158 chords, bounded by 8 and 4096.
    const int chords = int(std::clamp(std::ceil(radians * std::max(ex, ey) / 2), 8.0, 4096.0));
    const QRgb colour = ToQRgb(State().PenColor);
    long long phase = 0;
    const auto at = [&](int K) {
        const double a = (from * std::numbers::pi / 180) + radians * K / chords;
        return TCanvasPoint { int(std::lround(mx + ex * std::cos(a))), int(std::lround(my - ey * std::sin(a))) };
    };
    TCanvasPoint previous = at(0);
    for (int k = 1; k <= chords; ++k) {
        const TCanvasPoint next = at(k);
        Walk(previous, next, colour, phase);
        previous = next;
    }
}

bool TImageCanvas::DrawIcon(int X, int Y, int Number)
{
    const QImage* icon = ChartIcon(Number);
    if (!icon) {
        return false;
    }
    // An icon outside the clip still counts as drawn; false means only that no icon has this
    // number.
    if (FClipped && !FClip.intersects(QRect(QPoint(X, Y), icon->size()))) {
        return true;
    }
    FPainter.drawImage(QPoint(X, Y), *icon);
    return true;
}
