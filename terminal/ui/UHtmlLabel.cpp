#include "UHtmlLabel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool IsFolded(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r';
}

// The character of the entity at Html[At] ("&...;"), its length in Length; a null character when unknown.
QChar Entity(const QString& Html, qsizetype At, qsizetype& Length)
{
    static const struct
    {
        const char* Name;
        char16_t Char;
    } Known[] = { { "&nbsp;", 0xA0 }, { "&amp;", u'&' }, { "&lt;", u'<' }, { "&gt;", u'>' }, { "&quot;", u'"' } };
    for (const auto& K : Known) {
        const QLatin1String Name(K.Name);
        if (QStringView(Html).mid(At).startsWith(Name, Qt::CaseInsensitive)) {
            Length = Name.size();
            return QChar(K.Char);
        }
    }
    return QChar();
}

} // namespace

bool SimpleHtmlRuns(const QString& Html, std::vector<THtmlRun>& Runs)
{
    Runs.clear();
    THtmlRun Run;
    bool Bold = false;
    QColor Color;
    bool Folded = false; // the last character is a space that white space was folded into
    const auto Flush = [&] {
        if (!Run.Text.isEmpty())
            Runs.push_back(Run);
        Run = THtmlRun { QString(), Bold, Color };
    };
    const auto Put = [&](QChar C) {
        Run.Text += C;
        Folded = false;
    };
    for (qsizetype I = 0; I < Html.size();) {
        const QChar C = Html[I];
        if (C == u'<') {
            const qsizetype End = Html.indexOf(u'>', I);
            if (End < 0)
                return false;
            const QString Tag = Html.mid(I + 1, End - I - 1).trimmed().toLower();
            if (Tag == u"b" || Tag == u"/b") {
                Flush();
                Bold = Tag == u"b";
                Run.Bold = Bold;
            } else if (Tag.startsWith(u"font color=\"") && Tag.endsWith(u'"') && !Color.isValid()) {
                Flush();
                Color = QColor(Tag.mid(12, Tag.size() - 13));
                if (!Color.isValid())
                    return false;
                Run.Color = Color;
            } else if (Tag == u"/font" && Color.isValid()) {
                Flush();
                Color = QColor();
                Run.Color = Color;
            } else {
                return false;
            }
            I = End + 1;
        } else if (C == u'&') {
            qsizetype Length = 0;
            const QChar E = Entity(Html, I, Length);
            if (E.isNull())
                return false;
            Put(E);
            I += Length;
        } else {
            // A run of white space is one space, none at the start.
            if (!IsFolded(C))
                Put(C);
            else if (!Folded && !(Runs.empty() && Run.Text.isEmpty())) {
                Put(u' ');
                Folded = true;
            }
            ++I;
        }
    }
    Flush();
    // Nor at the end.
    if (Folded && !Runs.empty()) {
        Runs.back().Text.chop(1);
        if (Runs.back().Text.isEmpty())
            Runs.pop_back();
    }
    return true;
}

THtmlLabel::THtmlLabel(QWidget* Parent)
    : QLabel(Parent)
{
    setTextFormat(Qt::RichText);
}

void THtmlLabel::SetHtml(const QString& Html)
{
    if (Html == FHtml && (FSimple || Html == text()))
        return;
    const bool LookSimple = alignment() == (Qt::AlignLeft | Qt::AlignVCenter) && margin() == 0 && !wordWrap();
    std::vector<THtmlRun> Runs;
    // An empty line is the label's own as well, so it asks for the size a fresh label asks for.
    if (!LookSimple || !SimpleHtmlRuns(Html, Runs) || Runs.empty()) {
        const bool WasSimple = std::exchange(FSimple, false);
        FHtml = Html;
        FRuns.clear();
        // An emptied label also drops the document an earlier rich text left, which sizes it otherwise.
        if (Html.isEmpty())
            QLabel::clear();
        else
            QLabel::setText(Html);
        // The label's text may stay what it was (empty) while the size asked for is no longer the runs'.
        if (WasSimple) {
            updateGeometry();
            update();
        }
        return;
    }
    const QSize Before = sizeHint();
    const bool WasSimple = FSimple;
    const std::vector<THtmlRun> OldRuns = std::exchange(FRuns, std::move(Runs));
    const TRunsLine OldLine = std::exchange(FLine, MeasureRuns());
    FHtml = Html;
    FSimple = true;
    const bool Resized = sizeHint() != Before;
    // Leaving the label's own text asks for room by itself.
    if (!WasSimple && !text().isEmpty())
        QLabel::clear();
    else if (Resized)
        updateGeometry();
    update(WasSimple && !Resized ? ChangedRegion(OldRuns, OldLine) : QRegion(contentsRect()));
}

QRect THtmlLabel::RunRect(qreal X, qreal Advance) const
{
    constexpr int Overhang = 2;
    const QRect R = contentsRect();
    const int Left = static_cast<int>(std::floor(X)) - Overhang;
    return QRect(Left, R.top(), static_cast<int>(std::ceil(X + Advance)) + Overhang - Left, R.height());
}

QRegion THtmlLabel::ChangedRegion(const std::vector<THtmlRun>& Old, const TRunsLine& OldLine) const
{
    // Another ascent or height moves the baseline of every run.
    if (OldLine.Ascent != FLine.Ascent || OldLine.Height != FLine.Height)
        return contentsRect();
    QRegion Region;
    qreal OldX = contentsRect().left(), X = OldX;
    for (size_t I = 0; I < std::max(Old.size(), FRuns.size()); ++I) {
        const bool WasThere = I < Old.size(), IsThere = I < FRuns.size();
        const qreal OldAdvance = WasThere ? OldLine.Runs[I].Advance : 0, Advance = IsThere ? FLine.Runs[I].Advance : 0;
        const bool Same = WasThere && IsThere && OldX == X && OldAdvance == Advance && Old[I].Text == FRuns[I].Text
            && Old[I].Bold == FRuns[I].Bold && Old[I].Color == FRuns[I].Color;
        if (!Same) {
            if (WasThere)
                Region += RunRect(OldX, OldAdvance);
            if (IsThere)
                Region += RunRect(X, Advance);
        }
        OldX += OldAdvance;
        X += Advance;
    }
    return Region;
}

QFont THtmlLabel::RunFont(const THtmlRun& Run) const
{
    QFont Font = font();
    if (Run.Bold)
        Font.setBold(true);
    return Font;
}

THtmlLabel::TRunsLine THtmlLabel::MeasureRuns() const
{
    TRunsLine Line;
    qreal Descent = 0, Leading = 0;
    for (const THtmlRun& Run : FRuns) {
        const TTextCache::TLine L = FTexts.Line(Run.Bold ? 1 : 0, Run.Text, RunFont(Run));
        Line.Advance += L.Advance;
        Line.Ascent = std::max(Line.Ascent, L.Ascent);
        Descent = std::max(Descent, L.Descent);
        Leading = std::max(Leading, L.Leading);
        Line.Runs.push_back(L);
    }
    // The rich text's document: its one line with the leading, rounded up.
    Line.Height = static_cast<int>(std::ceil(Line.Ascent + Descent + Leading));
    return Line;
}

QSize THtmlLabel::sizeHint() const
{
    if (!Simple())
        return QLabel::sizeHint();
    const QMargins M = contentsMargins();
    return QSize(static_cast<int>(std::ceil(FLine.Advance)) + M.left() + M.right(),
                 FLine.Height + M.top() + M.bottom());
}

QSize THtmlLabel::minimumSizeHint() const
{
    return Simple() ? sizeHint() : QLabel::minimumSizeHint();
}

void THtmlLabel::paintEvent(QPaintEvent* Event)
{
    if (!Simple()) {
        QLabel::paintEvent(Event);
        return;
    }
    QPainter Painter(this);
    drawFrame(&Painter);
    const QRect R = contentsRect();
    // Left and centred down as the label places its document, at the top when the line is higher than the room,
    // and cut where the label cuts it: every run on the line's baseline.
    const int Top = R.top() + std::max(0, (R.height() - FLine.Height) / 2);
    Painter.setClipRect(QRect(R.left(), Top, R.width(), R.height()));
    const qreal Baseline = Top + FLine.Ascent;
    qreal X = R.left();
    for (size_t I = 0; I < FRuns.size(); ++I) {
        const THtmlRun& Run = FRuns[I];
        const qreal Advance = FLine.Runs[I].Advance;
        if (Event->region().intersects(RunRect(X, Advance))) {
            const QFont Font = RunFont(Run);
            Painter.setFont(Font);
            Painter.setPen(Run.Color.isValid() ? Run.Color : palette().color(foregroundRole()));
            FTexts.DrawOnBaseline(Painter, Run.Bold ? 1 : 0, QPointF(X, Baseline), Run.Text, Font);
        }
        X += Advance;
    }
}

void THtmlLabel::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange && Simple())
        FLine = MeasureRuns();
    QLabel::changeEvent(Event);
}
