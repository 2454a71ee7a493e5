/*
 * Fills a dialog with one checkable row per indicator name, titled from an optional library, and
 * shows it modally over its parent. On OK the check marks become one keep flag per name, and
 * Execute returns whatever RemoveUnkept returns for Names and those flags.
 */
#include "UChartObjs.h"

#include "FuncStr.h"
#include "GPIndicators.h"
#include "UTextCodec.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmChartObjs::TfrmChartObjs(QWidget* Owner)
    : QDialog(Owner)
    , lvItems(new QTreeWidget(this))
    , Label1(new QLabel(this))
    , btnOK(new QPushButton(this))
    , btnCancel(new QPushButton(this))
{
    setObjectName("frmChartObjs");
    setWindowTitle(ToQString(FromUtf8("对象列表")));
    lvItems->setObjectName("lvItems");
    lvItems->setRootIsDecorated(false);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->setColumnCount(3);
    lvItems->setHeaderLabels({ ToQString(FromUtf8("名称")), ToQString(FromUtf8("标题")), ToQString(FromUtf8("类别")) });
    lvItems->setColumnWidth(0, 80);
    lvItems->setColumnWidth(1, 160);
    lvItems->setColumnWidth(2, 80);
    Label1->setObjectName("Label1");
    Label1->setText(ToQString(FromUtf8("勾选表示保留指标, 非勾选表示删除图表指标.")));
    btnOK->setObjectName("btnOK");
    btnOK->setText(ToQString(FromUtf8("确定")));
    btnOK->setDefault(true);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setText(ToQString(FromUtf8("取消")));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvItems);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    resize(360, 260);
}

void TfrmChartObjs::Fill(const std::vector<std::string>& Names)
{
    lvItems->clear();
    // Rows follow Names in order, so row i stands for Names[i]; a name with no library, or with no
    // entry in it, gets an empty title.
    for (const std::string& name : Names) {
        const TIndicator* entry = FLibrary ? FLibrary->Find(name) : nullptr;
        auto* row = new QTreeWidgetItem(lvItems);
        row->setText(0, ToQString(name));
        row->setText(1, entry ? ToQString(entry->STitle) : QString());
        row->setText(2, ToQString(FromUtf8("指标")));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Every row starts checked, so OK without changes keeps every name.
        row->setCheckState(0, Qt::Checked);
    }
}

bool TfrmChartObjs::Execute(std::vector<std::string>& Names)
{
    Fill(Names);
    if (parentWidget()) {
        const QRect owner = parentWidget()->geometry();
        // The parent's centre in its own coordinates is mapped to the screen, and the dialog's
        // centre is put on it; e.g. a 400x300 parent has local centre (199,149), and a 360x260
        // dialog's centre (179,129) puts the dialog's corner at local (20,20).
        move(parentWidget()->mapToGlobal(owner.center() - owner.topLeft()) - rect().center());
    }
    // Cancel leaves Names untouched.
    if (exec() != QDialog::Accepted) {
        return false;
    }
    std::vector<bool> keep;
    // Only column 0 carries the check box, and keep[i] pairs with Names[i] because Fill made the
    // rows in that order.
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i) {
        keep.push_back(lvItems->topLevelItem(i)->checkState(0) == Qt::Checked);
    }
    return RemoveUnkept(Names, keep);
}
