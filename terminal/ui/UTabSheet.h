#pragma once
// A page of a tab control whose caption is a property of the page itself, so the window translation finds it
// by the page's name and the tab's header follows.

#include <QString>
#include <QWidget>

class QTabWidget;

class TTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    // Adds the page to Tabs with Caption (UTF-8) as its header.
    TTabSheet(QTabWidget* Tabs, const char* Name, const char* CaptionUtf8);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);

private:
    QTabWidget* FTabs;
    QString FCaption;
};
