/*
 * Shows the news feed as a two-column grid of time and headline. The background fetch thread hands
 * each fetched list to FillFromFeed through its OnFill callback. FillFromFeed rewrites the cells
 * and keeps one description per row, in row order. A click on a data cell opens a detail window
 * with that row's time, headline and description; the window is created on the first click.
 */
#include "UVeskRSSNewsGrid.h"

#include "UFormNewsDetail.h"
#include "UGridPictures.h"
#include "UVeskGridModel.h"

namespace {

const TGridColumn Columns[] = { { Qt::AlignLeft, 100, "时间" }, { Qt::AlignLeft, 400, "标题" } };

} // namespace

TVeskRSSNewsGrid::TVeskRSSNewsGrid(QWidget* Parent)
    : TVeskColGrid("TVeskRSSNewsGrid", Parent)
    , FThread(new TMarketGetThread(this))
    , FNewsBitmap(GridPicture("NEWS"))
{
    Look.ColumnColor = 0x000000;
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wider than a narrow window: scrolled, not cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BandsActive = false;
    SetColumns(Columns, 2);
    // Taken now, before the grid has a language list: the built-in titles.
    LoadTitles(Columns);
    FThread->OnFill = [this](const std::vector<TNewsItem>& Items) { Guarded([&] { FillFromFeed(Items); }); };
}

TVeskRSSNewsGrid::~TVeskRSSNewsGrid()
{
    // The refresh ends before anything it could reach.
    FThread->OnFill = nullptr;
    delete FThread;
    delete FDetail;
}

void TVeskRSSNewsGrid::SetActive(bool Active)
{
    FThread->SetActive(Active);
}

void TVeskRSSNewsGrid::FillFromFeed(const std::vector<TNewsItem>& Items)
{
    // The row count is set first, so the rows written below exist in the model.
    SetDataRowCount(static_cast<int>(Items.size()));
    FDescriptions.clear();
    TVeskGridModel& M = Model();
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        const TNewsItem& Item = Items[static_cast<size_t>(I)];
        M.SetCell(I, 0, NewsTimeText(Item.PubDate));
        M.SetPicture(I, 0, FNewsBitmap, false);
        M.SetCell(I, 1, NewsHeadline(Item.Title));
        FDescriptions.push_back(Item.Description);
    }
    // An empty feed still wipes row 0's cells.
    if (Items.empty())
        M.ClearRow(0);
    M.NotifyCells(0, 0, static_cast<int>(Items.size()) - 1, 1);
    ApplyStyle();
}

void TVeskRSSNewsGrid::DataCellClick(int DataRow, int)
{
    ShowNewsDetail(DataRow);
}

void TVeskRSSNewsGrid::ShowNewsDetail(int Row)
{
    // Rows outside the last fill's descriptions do nothing, including any click before the first
    // fill.
    if (Row < 0 || Row >= static_cast<int>(FDescriptions.size()))
        return;
    // FDetail is a QPointer, so it reads null if the window has been destroyed, and a new one is
    // made.
    if (!FDetail)
        FDetail = new TFormNewsDetail(this);
    FDetail->ShowNews(GetCellText(0, Row), GetCellText(1, Row), FDescriptions[static_cast<size_t>(Row)]);
}
