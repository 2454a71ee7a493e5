#pragma once
// The HTML label of the status line: its text is HTML, drawn as the label's rich text draws it but from kept
// layouts of its runs while the text keeps to what a status line uses (text, <B>, <font color>, &nbsp; and the
// character entities); any other HTML is drawn by the label itself. A quote feed changes the account's figures
// every frame, and the label's own rich text parses its document again for every text and lays it out again for
// every size query and paint, and every new text makes the window lay itself out again.

#include "UTextCache.h"

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QRegion>
#include <QString>

#include <vector>

// One run of text in one look; an invalid colour is the label's own.
struct THtmlRun
{
    QString Text;
    bool Bold = false;
    QColor Color;
};

// The runs of Html, its white space folded as HTML folds it; false when it uses anything else.
bool SimpleHtmlRuns(const QString& Html, std::vector<THtmlRun>& Runs);

class THtmlLabel : public QLabel
{
public:
    explicit THtmlLabel(QWidget* Parent = nullptr);

    // The label's look (alignment, margin, wrap) is set before its first text. Simple HTML is kept and drawn
    // here, and the window is asked for room again only when the size the text needs changed; any other HTML
    // is the label's own text.
    void SetHtml(const QString& Html);
    const QString& Html() const { return FHtml; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // Whether the runs of the present HTML are drawn here; false when the label draws its own text.
    bool Simple() const { return FSimple; }
    // The line of the runs: its width, largest ascent and height, and each run's own line.
    struct TRunsLine
    {
        qreal Advance = 0;
        qreal Ascent = 0;
        int Height = 0; // as high as the rich text's document
        std::vector<TTextCache::TLine> Runs;
    };
    TRunsLine MeasureRuns() const;
    QFont RunFont(const THtmlRun& Run) const;
    // Where a run of Advance from X is drawn, with the room its glyphs may reach beyond their advance.
    QRect RunRect(qreal X, qreal Advance) const;
    // The runs that differ from the Old ones drawn on OldLine, where they were and where they are: a new figure
    // repaints itself and not the captions around it.
    QRegion ChangedRegion(const std::vector<THtmlRun>& Old, const TRunsLine& OldLine) const;

    QString FHtml;
    bool FSimple = false;
    std::vector<THtmlRun> FRuns;
    TRunsLine FLine; // the runs' line, measured once per text and font
    mutable TTextCache FTexts;
};
