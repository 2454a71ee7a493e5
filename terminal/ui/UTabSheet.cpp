/*
 * Keeps a page's caption and its tab header in step: the constructor adds the page under its
 * caption, and SetCaption updates the header wherever the page now sits in Tabs.
 */
#include "UTabSheet.h"

#include <QTabWidget>

TTabSheet::TTabSheet(QTabWidget* Tabs, const char* Name, const char* CaptionUtf8)
    : QWidget(Tabs)
    , FTabs(Tabs)
    , FCaption(QString::fromUtf8(CaptionUtf8))
{
    setObjectName(QString::fromLatin1(Name));
    Tabs->addTab(this, FCaption);
}

void TTabSheet::SetCaption(const QString& Caption)
{
    FCaption = Caption;
    const int Index = FTabs->indexOf(this);
    // A page not found in Tabs keeps the new caption, but no header is changed.
    if (Index >= 0)
        FTabs->setTabText(Index, Caption);
}
