/*
 * Shows the open positions of a TCustBills list and keeps their close price, profit and margin
 * current. ReloadBills fills every row under the list's lock, records in FShown the values each
 * row shows, and indexes rows by upper-case symbol. UpdateTick only queues the rows of the tick's
 * symbol in FTicked, and ShowTicks later formats and announces just the figures that moved.
 */
#include "UVeskOrderGridS.h"

#include "UCustBillItem.h"
#include "UProducts.h"
#include "UTickRec.h"
#include "UVeskGridModel.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;

const TGridColumn Columns[] = {
    { L, 80, "订单" },   { L, 80, "时间" },   { R, 60, "商品" }, { R, 40, "类型" }, { R, 50, "数量" },
    { R, 55, "持仓价" }, { R, 55, "平仓价" }, { R, 55, "止损" }, { R, 50, "止盈" }, { R, 50, "利润" },
    { R, 55, "保证金" }, { R, 55, "加工费" }, { R, 55, "利息" },
};

bool SameSymbol(const std::string& Symbol, const std::string& UpperKey)
{
    // The sizes are compared first, then each byte of Symbol in upper case against the already
    // upper-case key, so "eurusd" matches "EURUSD".
    return Symbol.size() == UpperKey.size()
        && std::equal(Symbol.begin(), Symbol.end(), UpperKey.begin(),
                      [](char A, char B) { return std::toupper(static_cast<unsigned char>(A)) == B; });
}

void UpperInto(const char* Text, size_t Length, std::string& Out)
{
    Out.assign(Text, Length);
    for (char& C : Out)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
}

} // namespace

TVeskOrderGridS::TVeskOrderGridS(QWidget* Parent)
    : TVeskColGrid("TVeskOrderGridS", Parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wider than a narrow window: scrolled, not cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    BandsActive = true;
    SetColumns(Columns, 0);
    LoadColumnTitles();
}

void TVeskOrderGridS::LoadColumnTitles()
{
    LoadTitles(Columns, false);
}

void TVeskOrderGridS::SetBills(TCustBills* Bills)
{
    FBills = Bills;
    ReloadBills();
}

void TVeskOrderGridS::ReloadBills()
{
    // The index and the queued rows refer to the old list, so they are dropped with it.
    ClearData();
    FRowsBySymbol.clear();
    FTicked.clear();
    if (!FBills)
        return;
    FBills->Lock();
    SetDataRowCount(FBills->GetCount());
    // FShown is sized before the rows are filled, because FillRow records shown values only for
    // rows inside it.
    FShown.assign(static_cast<size_t>(FBills->GetCount()), TShownValues());
    for (int I = 0; I < FBills->GetCount(); ++I)
        FillRow(I);
    IndexRows();
    const int Count = FBills->GetCount();
    FBills->Unlock();
    if (Count > 0)
        SelectDataRow(0);
}

void TVeskOrderGridS::IndexRows()
{
    FRowsBySymbol.clear();
    for (int I = 0; I < FBills->GetCount(); ++I) {
        const std::string& Symbol = FBills->GetItem(I)->Symbol;
        UpperInto(Symbol.data(), Symbol.size(), FKey);
        FRowsBySymbol[FKey].push_back(I);
    }
}

void TVeskOrderGridS::FillRow(int Row)
{
    if (!FBills || !FProducts || Row < 0 || Row >= FBills->GetCount())
        return;
    const TCustBillItem* Bill = FBills->GetItem(Row);
    const TProductItem* Product = FProducts->GetBySymbol(Bill->Symbol);
    if (!Product)
        return; // an unknown product leaves its row blank
    // The side texts are read once, at the first row whose product is known.
    if (!FSidesRead) {
        FSides = ReadSideTexts(Resources());
        FSidesRead = true;
    }
    TBillCells Cells;
    OpenBillCells(*Bill, *Product, FSides, Cells);
    SetRowTexts(Row, Cells);
    Model().NotifyCells(Row, 0, Row, DataColCount() - 1);
    // Recording what the row now shows lets ShowTicks skip each figure until it differs.
    if (Row < static_cast<int>(FShown.size())) {
        TShownValues& Shown = FShown[static_cast<size_t>(Row)];
        Shown.Close = Bill->ClosePrice;
        Shown.Profit = Bill->MTMpl;
        Shown.Margin = Bill->usedMrg;
    }
}

const std::vector<int>* TVeskOrderGridS::RowsOf(const char* Symbol, size_t Length)
{
    UpperInto(Symbol, Length, FKey);
    const auto It = FRowsBySymbol.find(FKey);
    // The pointer is into FRowsBySymbol and becomes invalid once IndexRows clears the map.
    return It == FRowsBySymbol.end() ? nullptr : &It->second;
}

bool TVeskOrderGridS::IndexIsCurrent(const std::vector<int>& Rows, const std::string& Key) const
{
    // The index is stale if any of its rows lies past the list's end or now holds another symbol.
    for (int Row : Rows)
        if (Row >= FBills->GetCount() || !SameSymbol(FBills->GetItem(Row)->Symbol, Key))
            return false;
    return true;
}

void TVeskOrderGridS::UpdateTick(const TTickRec& Tick)
{
    if (!FBills || !FProducts)
        return;
    FBills->Lock();
    // The tick's symbol is a fixed array, so its length is bounded by the array's size.
    const std::vector<int>* Rows = RowsOf(Tick.Symbol, strnlen(Tick.Symbol, sizeof(Tick.Symbol)));
    // The index is of the last reload: a list changed since (without a reload yet) is indexed again.
    if (FBills->GetCount() != DataRowCount() || (Rows && !IndexIsCurrent(*Rows, FKey))) {
        // The key is copied because IndexRows overwrites FKey and clears the map that Rows points
        // into; the rows are then looked up again.
        const std::string Key = FKey;
        IndexRows();
        // Rows added since the reload get NaN shown values, so their first ShowTicks formats all
        // three figures.
        FShown.resize(static_cast<size_t>(FBills->GetCount()));
        const auto It = FRowsBySymbol.find(Key);
        Rows = It == FRowsBySymbol.end() ? nullptr : &It->second;
    }
    if (Rows)
        for (int Row : *Rows) {
            TShownValues& Shown = FShown[static_cast<size_t>(Row)];
            // A row is queued once between frames: three ticks of its symbol before ShowTicks
            // leave one entry in FTicked.
            if (!Shown.Ticked) {
                Shown.Ticked = true;
                FTicked.push_back(Row);
            }
        }
    FBills->Unlock();
}

void TVeskOrderGridS::ShowTicks()
{
    if (FTicked.empty() || !FBills || !FProducts)
        return;
    FBills->Lock();
    for (int Row : FTicked) {
        if (Row >= FBills->GetCount() || Row >= static_cast<int>(FShown.size()))
            continue; // the list shrank since the tick: its reload comes
        TShownValues& Shown = FShown[static_cast<size_t>(Row)];
        // The mark is cleared even when the product is unknown, so the row can be queued again.
        Shown.Ticked = false;
        const TCustBillItem* Bill = FBills->GetItem(Row);
        const TProductItem* Product = FProducts->GetBySymbol(Bill->Symbol);
        if (!Product)
            continue; // an unknown product leaves its row blank
        // Only the figures that moved are formatted, and only the texts that changed are drawn again.
        if (Bill->ClosePrice != Shown.Close) {
            Shown.Close = Bill->ClosePrice;
            ShowCell(Row, ColClosePrice, OpenClosePriceText(*Bill, *Product));
        }
        if (Bill->MTMpl != Shown.Profit) {
            Shown.Profit = Bill->MTMpl;
            ShowCell(Row, ColProfit, OpenProfitText(*Bill));
        }
        if (Bill->usedMrg != Shown.Margin) {
            Shown.Margin = Bill->usedMrg;
            ShowCell(Row, ColMargin, OpenMarginText(*Bill));
        }
    }
    FBills->Unlock();
    FTicked.clear();
}

void TVeskOrderGridS::ShowCell(int Row, int Col, const std::string& Text)
{
    // SetCell refuses an unchanged text, so a profit that moves but formats to the same text sends
    // no signal.
    if (Model().SetCell(Row, Col, QString::fromLatin1(Text)))
        Model().NotifyCells(Row, Col, Row, Col);
}

void TVeskOrderGridS::DataCellClick(int DataRow, int DataCol)
{
    if (!FBills || DataRow >= FBills->GetCount())
        return;
    const std::string BillId = FBills->GetItem(DataRow)->BillId;
    // The stop and limit columns raise the stop-loss or take-profit event with its kind; a click
    // on any other column asks to close the trade.
    if (DataCol == ColStop || DataCol == ColLimit) {
        if (OnBillStopLimit)
            OnBillStopLimit(this, BillId, DataCol == ColStop ? TTradePendType::tpStop : TTradePendType::tpLimit);
        return;
    }
    if (OnBillCloseTradeEvent)
        OnBillCloseTradeEvent(this, BillId);
}

void TVeskOrderGridS::DataRowSelect(int DataRow)
{
    if (FBills && DataRow < FBills->GetCount() && OnBillSelected)
        OnBillSelected(this, FBills->GetItem(DataRow)->BillId, FBills->GetItem(DataRow)->stype);
}

void TVeskOrderGridS::GetCellColor(int DataRow, int DataCol, QColor& Color) const
{
    if (DataCol != ColMargin || DataRow >= DataRowCount())
        return;
    const QString& Text = Model().Cell(DataRow, ColMargin);
    // A margin of "0.00" keeps the view's colour; otherwise a minus sign picks the down colour and
    // any other text the up colour.
    if (Text != QLatin1String("0.00"))
        Color = ColorFromBGR(Text.contains('-') ? FlickerDownColor : FlickerUpColor);
}
