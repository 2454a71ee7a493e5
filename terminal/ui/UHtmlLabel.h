#pragma once
// The HTML label of the status line: its text is HTML, drawn as the label's rich text draws it but from kept
// layouts of its runs while the text keeps to what a status line uses (text, <B>, <font color>, &nbsp; and the
// character entities); any other HTML is drawn by the label itself. A quote feed changes the account's figures
// every frame, and the label's own rich text lays the whole document out again for every size query and paint.

#include "UGridTexts.h"

#include <QColor>
#include <QLabel>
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // The runs of the present text; false when the label draws it itself.
    bool Simple() const;
    // The line of the runs: its width, largest ascent and height, and each run's own line.
    struct TRunsLine
    {
        qreal Advance = 0;
        qreal Ascent = 0;
        int Height = 0; // as high as the rich text's document
        std::vector<TGridTexts::TLine> Runs;
    };
    TRunsLine MeasureRuns() const;
    QFont RunFont(const THtmlRun& Run) const;

    mutable QString FParsed;
    mutable bool FParsedOnce = false;
    mutable bool FSimple = false;
    mutable std::vector<THtmlRun> FRuns;
    mutable TGridTexts FTexts;
};
