/*
 * Draws a flat, button-like control: a fill (the shadow colour while hovered), an optional glyph,
 * an optional gradient image, borders on chosen edges and a caption, in that order. Hover is shown
 * at once on enter or mouse move, and one process-wide timer then polls every 100 ms whether the
 * hovered control is still under the mouse, clearing it when not. The first control constructed
 * creates that timer and the last one destroyed deletes it, so FCount, FTimer and FHoveredControl
 * are shared by every instance. A left press followed by a left release inside the control runs
 * Click, which first ends the enclosing dialog with the modal result and then calls OnClick.
 */
#include "FlatGP.h"

#include "ImageCanvas.h"
#include "UGuardedSlot.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

// Number of live controls; the shared timer exists only while this is above zero.
int TFlatGP::FCount = 0;
QTimer* TFlatGP::FTimer = nullptr;
// The single control the timer is watching, or null when no control is hovered.
TFlatGP* TFlatGP::FHoveredControl = nullptr;

namespace {

constexpr int HoverInterval = 100;

// Interpolates each of the three low bytes (shifts 0, 8 and 16) from From towards To by
// Step/Steps. For example From 0x808080, To 0xFFFFFF, Step 1, Steps 2 gives 128 + 127/2 = 191.5,
// which rounds to 192 per channel; Step 0 returns From unchanged.
TColor Blend(TColor From, TColor To, int Step, int Steps)
{
    TColor out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c1 = double((From >> shift) & 0xFF), c2 = double((To >> shift) & 0xFF);
        const long v = std::lrint(c1 - Step * (c1 - c2) / Steps); // ties to even, as the platform rounds
        out |= TColor(std::clamp(v, 0L, 255L)) << shift;
    }
    return out;
}

} // namespace

TFlatGP::TFlatGP(QWidget* Owner)
    : QWidget(Owner)
{
    // Only the first control creates the timer; it has no parent and is deleted by the destructor
    // that brings the count back to zero.
    if (FCount++ == 0) {
        FTimer = new QTimer;
        FTimer->setInterval(HoverInterval);
        QObject::connect(FTimer, &QTimer::timeout, [] { RunGuarded(&TFlatGP::CheckHovered); });
    }
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A control with an owner starts filled with the owner's window colour so it blends into it;
    // without one it takes its own button colour.
    if (Owner) {
        FColor = FromQRgb(Owner->palette().color(QPalette::Window).rgb());
    } else {
        FColor = FromQRgb(palette().color(QPalette::Button).rgb());
    }
    resize(185, 41);
}

TFlatGP::~TFlatGP()
{
    // Runs before the count drops so the timer stops and FHoveredControl cannot keep pointing at
    // the control being destroyed.
    ReleaseTimer();
    if (--FCount == 0) {
        delete FTimer;
        FTimer = nullptr;
    }
}

void TFlatGP::BuildGradient()
{
    // Only fsColor has a gradient; the other styles just repaint and keep whatever FGradient
    // holds.
    if (FFlatStyle != fsColor) {
        update();
        return;
    }
    // Building a gradient also turns on Stretch, which makes any glyph fill the whole control as
    // well.
    FStretch = true;
    const bool rows = FFlatX == FxTop || FFlatX == FxBottom;
    // The gradient runs along the height for FxTop/FxBottom and along the width otherwise, so a
    // 41-pixel-high FxTop control gets a 5x41 strip that paintEvent stretches over the control.
    const int n = std::max(1, rows ? height() : width());
    FGradient = QImage(rows ? 5 : n, rows ? n : 5, QImage::Format_RGB32);
    for (int i = 0; i < n; ++i) {
        const QRgb colour = ToQRgb(Blend(FBeginColor, FOverColor, i, n));
        // FxTop and FxLeft put BeginColor at row or column 0; FxBottom and FxRight mirror the
        // strip so BeginColor sits at the far end.
        const int at = (FFlatX == FxTop || FFlatX == FxLeft) ? i : n - 1 - i;
        for (int j = 0; j < 5; ++j) {
            if (rows) {
                FGradient.setPixel(j, at, colour);
            } else {
                FGradient.setPixel(at, j, colour);
            }
        }
    }
    update();
}

void TFlatGP::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The strip's length follows the size, so a resize must rebuild it.
    if (FFlatStyle == fsColor) {
        BuildGradient();
    }
}

void TFlatGP::paintEvent(QPaintEvent* /*Event*/)
{
    RunGuarded([&] {
        QPainter p(this);
        const QRect r = rect();
        // A transparent control paints no fill except while hovered, when it shows the shadow
        // colour.
        if (!FTransparent || FHovered) {
            const QColor fill(ToQRgb(FHovered ? FColorShadow : FColor));
            if (FRound) {
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(r, 4, 4);
                p.setBrush(Qt::NoBrush);
            } else {
                p.fillRect(r, fill);
            }
        }
        if (!FGlyph.isNull()) {
            // These are refreshed only here, so ImageWidth and ImageHeight read 0 until a glyph
            // has been painted once.
            FImageWidth = FGlyph.width();
            FImageHeight = FGlyph.height();
            if (FStretch) {
                p.drawPixmap(r, FGlyph);
            } else {
                p.drawPixmap(1, 1, FGlyph);
            }
        }
        if (FFlatStyle == fsColor && !FGradient.isNull()) {
            p.drawImage(r, FGradient);
        }
        p.setPen(QColor(ToQRgb(FColorBorder)));
        // The rounded outline is used only when all four edges are on; any partial set draws
        // straight lines even on a round control.
        if (FRound && FEdgeBorders == AllEdgeBorders) {
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
        } else {
            if (FEdgeBorders & ebLeft) {
                p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            }
            if (FEdgeBorders & ebTop) {
                p.drawLine(r.left(), r.top(), r.right(), r.top());
            }
            if (FEdgeBorders & ebRight) {
                p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            }
            if (FEdgeBorders & ebBottom) {
                p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            }
        }
        p.setFont(font());
        // Only the horizontal part of the alignment is kept; the caption is always centred
        // vertically on one line.
        const int flags = int(FAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
        if (isEnabled()) {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, flags, FCaption);
        } else {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(r.translated(1, 1), flags, FCaption);
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(r, flags, FCaption);
        }
    });
}

void TFlatGP::Hover()
{
    if (FHovered) {
        return;
    }
    if (FHoveredControl && FHoveredControl != this) {
        FHoveredControl->Unhover();
    }
    // The polling timer runs only while the application has an active window; the hover look is
    // shown regardless.
    if (QApplication::activeWindow()) {
        // Stop then start restarts the interval for the newly hovered control.
        FTimer->stop();
        FHoveredControl = this;
        FTimer->start();
    }
    FHovered = true;
    update();
}

void TFlatGP::Unhover()
{
    ReleaseTimer();
    if (FHovered) {
        FHovered = false;
        update();
    }
}

void TFlatGP::ReleaseTimer()
{
    // Only the control the timer is watching may stop it, so unhovering another control leaves the
    // current hover polled.
    if (FHoveredControl == this) {
        FTimer->stop();
        FHoveredControl = nullptr;
    }
}

void TFlatGP::CheckHovered()
{
    // Lets a hover end within one interval even when no leave event arrives.
    if (FHoveredControl && !FHoveredControl->underMouse()) {
        FHoveredControl->Unhover();
    }
}

void TFlatGP::mouseMoveEvent(QMouseEvent* Event)
{
    QWidget::mouseMoveEvent(Event);
    RunGuarded([&] {
        if (underMouse()) {
            Hover();
        }
    });
}

void TFlatGP::enterEvent(QEnterEvent* Event)
{
    QWidget::enterEvent(Event);
    RunGuarded([&] { Hover(); });
}

void TFlatGP::mousePressEvent(QMouseEvent* Event)
{
    // Any press other than the left button disarms a pending click.
    FPressed = Event->button() == Qt::LeftButton;
}

void TFlatGP::mouseReleaseEvent(QMouseEvent* Event)
{
    RunGuarded([&] {
        // A click needs an armed left press and a left release inside the control; the press is
        // disarmed in every case.
        const bool click
            = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
        FPressed = false;
        if (click) {
            Click();
        }
    });
}

void TFlatGP::Click()
{
    // The modal result reaches the top-level window only when the control has a parent and the
    // result is nonzero; OnClick still runs after the dialog has been told to finish.
    if (parentWidget() && FModalResult != 0) {
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            dialog->done(FModalResult);
        }
    }
    if (OnClick) {
        OnClick();
    }
}

void TFlatGP::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // Focus shows the hover look without arming the timer; losing focus clears it through Unhover.
    if (isEnabled() && !FHovered) {
        FHovered = true;
        update();
    }
}

void TFlatGP::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    Unhover();
}

void TFlatGP::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // The caption's look depends on the enabled state, so enabling or disabling repaints.
    if (Event->type() == QEvent::EnabledChange) {
        update();
    }
}
