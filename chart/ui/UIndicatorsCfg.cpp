/*
 * Edits a copy of an indicator library in two grids: the left lists each indicator's name, title
 * and group, and the right shows the parameters of the selected one, with its remark below.
 * Execute copies the library in, and copies it back out only on OK. FCurrent points into that copy
 * at the indicator shown, and FFilling marks cell writes made by the dialog itself so the change
 * handlers skip them. In debug mode indicators can also be added, deleted, changed in title or
 * group, and edited as full text.
 */
#include "UIndicatorsCfg.h"

#include "ToolsUtilsUI.h"
#include "UGuardedSlot.h"
#include "UIndContent.h"
#include "UNamedControl.h"
#include "UTextCodec.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int RowHeight = 18;

// One column is made per width, the titles become the header labels in order, and rows are
// RowHeight pixels high with no row header.
QTableWidget* MakeGrid(QWidget* Parent, const char* Name, QRect Place, std::initializer_list<int> Widths,
                       std::initializer_list<const char*> Titles)
{
    auto* Grid = MakeNamed<QTableWidget>(Parent, Name);
    Grid->setGeometry(Place);
    Grid->setColumnCount(int(Widths.size()));
    int Column = 0;
    for (const int Width : Widths)
        Grid->setColumnWidth(Column++, Width);
    QStringList Labels;
    for (const char* Title : Titles)
        Labels << QString::fromUtf8(Title);
    Grid->setHorizontalHeaderLabels(Labels);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    Grid->setShowGrid(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return Grid;
}

} // namespace

TfrmIndicatorsCfg::TfrmIndicatorsCfg(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmIndicatorsCfg"));
    setFixedSize(563, 392);
    QFont Font(QString::fromUtf8("宋体"));
    Font.setPixelSize(13);
    setFont(Font);

    Label1 = MakeNamed<QLabel>(this, "Label1", "技术指标");
    Label1->move(8, 8);
    grdInds = MakeGrid(this, "grdInds", { 4, 26, 261, 320 }, { 61, 91, 81 }, { "名称", "标题", "分类" });
    grdInds->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdInds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label2 = MakeNamed<QLabel>(this, "Label2", "参数");
    Label2->move(274, 4);
    grdParms = MakeGrid(this, "grdParms", { 274, 24, 273, 160 }, { 120, 130 }, { "参数", "值" });
    grdParms->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Label3 = MakeNamed<QLabel>(this, "Label3", "说明");
    Label3->move(274, 188);
    mmRemark = MakeNamed<QPlainTextEdit>(this, "mmRemark");
    mmRemark->setGeometry(274, 208, 289, 136);
    Button3 = MakeNamed<QPushButton>(this, "Button3", "增加");
    Button3->setGeometry(4, 352, 75, 25);
    Button3->setAutoDefault(false);
    Button1 = MakeNamed<QPushButton>(this, "Button1", "删除");
    Button1->setGeometry(92, 352, 75, 25);
    Button1->setAutoDefault(false);
    Button5 = MakeNamed<QPushButton>(this, "Button5", "确定");
    Button5->setGeometry(398, 356, 75, 25);
    Button5->setDefault(true);
    Button6 = MakeNamed<QPushButton>(this, "Button6", "取消");
    Button6->setGeometry(482, 356, 75, 25);
    Button6->setAutoDefault(false);
    // Add and delete stay hidden unless FillIndicatorList runs in debug mode.
    Button3->hide();
    Button1->hide();

    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button3Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    // Each grid signal is wrapped in RunGuarded, so a failing handler is logged rather than thrown
    // into Qt.
    connect(grdInds, &QTableWidget::currentCellChanged, this, [this] { RunGuarded([this] { grdIndsClick(); }); });
    connect(grdInds, &QTableWidget::cellDoubleClicked, this,
            [this](int Row) { RunGuarded([this, Row] { grdIndsDblClick(Row); }); });
    connect(grdInds, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* Item) { RunGuarded([this, Item] { grdIndsSetEditText(Item); }); });
    connect(grdParms, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* Item) { RunGuarded([this, Item] { grdParmsSetEditText(Item); }); });
}

bool TfrmIndicatorsCfg::Execute(TIndicators& Indicators, bool Debug)
{
    FDebug = Debug;
    // The grids work on this copy; the caller's library changes only if OK is pressed below.
    FIndicators.Assign(Indicators);
    FillIndicatorList();
    if (exec() != QDialog::Accepted)
        return false;
    Indicators.Assign(FIndicators);
    return true;
}

std::string TfrmIndicatorsCfg::CellText(const QTableWidget* Grid, int Row, int Column) const
{
    const QTableWidgetItem* Item = Grid->item(Row, Column);
    // A cell that was never set has no item and reads as empty.
    return Item ? FromQString(Item->text()) : std::string();
}

void TfrmIndicatorsCfg::SetCell(QTableWidget* Grid, int Row, int Column, const std::string& Text, bool Editable)
{
    auto* Item = new QTableWidgetItem(ToQString(Text));
    if (!Editable)
        Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
    // The previous flag is restored rather than cleared, so a SetCell inside a larger fill leaves
    // FFilling set for the rest of that fill.
    const bool Was = FFilling;
    FFilling = true;
    Grid->setItem(Row, Column, Item);
    FFilling = Was;
}

void TfrmIndicatorsCfg::FillIndicatorList()
{
    // The detail may show an indicator that is gone now.
    ClearDetails();
    const int Count = FIndicators.GetCount();
    FFilling = true;
    grdInds->clearContents();
    // An empty library still shows one blank row; otherwise row k holds indicator k, which add and
    // delete rely on.
    grdInds->setRowCount(Count > 0 ? Count : 1);
    for (int k = 0; k < Count; ++k) {
        const TIndicator& Indicator = *FIndicators.GetItem(k);
        SetCell(grdInds, k, 0, Indicator.SName, true);
        SetCell(grdInds, k, 1, Indicator.STitle, true);
        SetCell(grdInds, k, 2, Indicator.GroupName, true);
    }
    FFilling = false;
    // The first indicator is shown explicitly because the currentCellChanged handler ignored
    // everything during the fill.
    if (Count > 0)
        ShowIndicator(CellText(grdInds, 0, 0));
    if (FDebug) {
        Button1->show();
        Button3->show();
        // Name cells become editable too, but grdIndsSetEditText writes only columns 1 and 2, so a
        // changed name never reaches the library.
        grdInds->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    }
}

void TfrmIndicatorsCfg::ClearDetails()
{
    // Nulled first, so no parameter edit can reach an indicator that a refill or delete has
    // dropped.
    FCurrent = nullptr;
    setWindowTitle(QString());
    mmRemark->clear();
    FFilling = true;
    grdParms->clearContents();
    // One blank parameter row remains while nothing is shown.
    grdParms->setRowCount(1);
    FFilling = false;
}

void TfrmIndicatorsCfg::ShowIndicator(const std::string& Name)
{
    ClearDetails();
    TIndicator* Indicator = FIndicators.Find(Name);
    // An unknown name leaves the details empty and FCurrent null.
    if (!Indicator)
        return;
    mmRemark->setPlainText(ToQString(Indicator->Remark));
    const int Count = Indicator->Parameters.GetCount();
    grdParms->setRowCount(Count > 0 ? Count : 1);
    for (int i = 0; i < Count; ++i) {
        const TIndPara& Para = *Indicator->Parameters.GetItem(i);
        // Parameter titles are read-only because grdParmsSetEditText finds the parameter by this
        // cell's text.
        SetCell(grdParms, i, 0, Para.STitle, false);
        SetCell(grdParms, i, 1, Para.Value, true);
    }
    // Set only after the cells are written, while FCurrent was still null.
    FCurrent = Indicator;
    setWindowTitle(ToQString(Indicator->SName + " - " + Indicator->STitle));
}

void TfrmIndicatorsCfg::grdIndsClick()
{
    if (FFilling)
        return;
    ClearDetails();
    const int Row = grdInds->currentRow();
    // Row is -1 when the grid has no current cell, and the details then stay empty.
    if (Row >= 0)
        ShowIndicator(CellText(grdInds, Row, 0));
}

void TfrmIndicatorsCfg::grdIndsSetEditText(QTableWidgetItem* Item)
{
    if (FFilling || !FDebug)
        return;
    // The indicator is looked up by the text in column 0 of the edited row.
    TIndicator* Indicator = FIndicators.Find(CellText(grdInds, Item->row(), 0));
    if (!Indicator)
        return;
    if (Item->column() == 1)
        Indicator->STitle = FromQString(Item->text());
    else if (Item->column() == 2)
        Indicator->GroupName = FromQString(Item->text());
}

void TfrmIndicatorsCfg::grdParmsSetEditText(QTableWidgetItem* Item)
{
    // Only the value column of a shown indicator is taken.
    if (FFilling || !FCurrent || Item->column() != 1)
        return;
    TIndPara* Para = FCurrent->Parameters.Find(CellText(grdParms, Item->row(), 0));
    if (!Para)
        return;
    // Only the value typed is judged: what the library already holds is not the trader's to mend here.
    const std::string Typed = FromQString(Item->text());
    const std::string Error = Para->ValueError(Typed);
    if (!Error.empty()) {
        // The cell shows the value kept.
        const bool Was = FFilling;
        // The flag stops the reset below from re-entering this handler as a new edit; e.g. a
        // rejected value is replaced in the cell by the one held in Para->Value.
        FFilling = true;
        Item->setText(ToQString(Para->Value));
        FFilling = Was;
        ShowMessage(this, Error);
        return;
    }
    Para->Value = Typed;
}

void TfrmIndicatorsCfg::grdIndsDblClick(int Row)
{
    if (!FDebug || Row < 0)
        return;
    const std::string Name = CellText(grdInds, Row, 0);
    TIndicator* Indicator = FIndicators.Find(Name);
    if (!Indicator)
        return;
    std::string Text = Indicator->GetFullText();
    TfrmIndContent Content(this);
    // The editor's OK runs TIndicator::CheckText, so text it rejects never reaches SetText; cancel
    // leaves the indicator unchanged.
    Content.OnCheckText = TIndicator::CheckText;
    if (!Content.Execute(Indicator->SName, Text))
        return;
    // Title and group are read back into the row because the new text may change them, and
    // ShowIndicator redraws the parameters.
    Indicator->SetText(Text);
    SetCell(grdInds, Row, 1, Indicator->STitle, true);
    SetCell(grdInds, Row, 2, Indicator->GroupName, true);
    ShowIndicator(Name);
}

void TfrmIndicatorsCfg::Button3Click()
{
    bool Ok = false;
    const QString Name = QInputDialog::getText(this, QString::fromUtf8("指标"), QString::fromUtf8("请输入名称:"),
                                               QLineEdit::Normal, QString(), &Ok);
    if (!Ok)
        return;
    FIndicators.AddIndicator(FromQString(Name), std::string());
    // Row k stays indicator k: the blank row of an empty list is taken by the first one.
    const int Row = FIndicators.GetCount() - 1;
    // With 3 indicators the new one gets row 3 and the grid grows to 4 rows; with none it gets row
    // 0 and the count stays 1.
    grdInds->setRowCount(FIndicators.GetCount());
    SetCell(grdInds, Row, 0, FromQString(Name), true);
    SetCell(grdInds, Row, 1, std::string(), true);
    SetCell(grdInds, Row, 2, std::string(), true);
}

void TfrmIndicatorsCfg::Button1Click()
{
    const int Row = grdInds->currentRow();
    if (Row < 0)
        return;
    // Row is also the indicator's index, since row k holds indicator k; the bound skips the blank
    // row of an empty library. The list is refilled whatever the answer.
    if (AskYesNo(this, FromUtf8("是否确定要删除该指标？")) && Row < FIndicators.GetCount())
        FIndicators.Delete(Row);
    FillIndicatorList();
}
