#pragma once
// The news grid: the headlines of the market news feed with their time, refreshed in the background, and the
// item window a double click on a headline opens.

#include "UMarketNews.h"
#include "UVeskColGrid.h"

#include <QPixmap>
#include <QPointer>

class TFormNewsDetail;

class TVeskRSSNewsGrid : public TVeskColGrid
{
    Q_OBJECT
public:
    explicit TVeskRSSNewsGrid(QWidget* Parent = nullptr);
    ~TVeskRSSNewsGrid() override;

    // The feed's address (NewsFeedUrl); empty: nothing is fetched.
    void SetFeedURL(const QString& Url) { FThread->FeedURL = Url; }
    TMarketGetThread& Thread() const { return *FThread; }
    void SetActive(bool Active);
    void FillFromFeed(const std::vector<TNewsItem>& Items);
    void ShowNewsDetail(int Row);
    TFormNewsDetail* Detail() const { return FDetail; }

    void DataCellClick(int DataRow, int DataCol) override;

private:
    TMarketGetThread* FThread;
    QPointer<TFormNewsDetail> FDetail;
    QPixmap FNewsBitmap;
    // The descriptions of the rows shown, kept at each fill.
    std::vector<QString> FDescriptions;
};
