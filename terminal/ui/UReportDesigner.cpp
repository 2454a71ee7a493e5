/*
 * Shows a report's datasets with their fields and its variables in a tree, beside an editor that
 * holds the template as text, with buttons to apply, preview, save and close. Applying parses the
 * edited text and hands the result to the report only when the parse succeeds. Preview and save
 * both apply first and stop when that fails. The tree is filled once at construction, so it does
 * not follow later changes to the report.
 */
#include "UReportDesigner.h"

#include "UBaseDlgEx.h"
#include "UNamedControl.h"
#include "UReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns an empty string for any type not listed.
const char* TypeName(TFieldType Type)
{
    switch (Type) {
    case TFieldType::String:
        return "text";
    case TFieldType::Integer:
        return "integer";
    case TFieldType::Float:
        return "number";
    case TFieldType::DateTime:
        return "date-time";
    case TFieldType::Boolean:
        return "boolean";
    }
    return "";
}

} // namespace

// Auto-default is turned off on all four buttons, so none of them becomes the dialog's default
// button for Enter. Apply, preview and save run inside TfrmBaseDlgEx::Guarded, and close simply
// accepts.
TfrmReportDesigner::TfrmReportDesigner(TReport& Report, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , FReport(Report)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    resize(1000, 640);
    auto* Layout = new QVBoxLayout(this);
    auto* Panes = new QHBoxLayout;
    tvData = MakeNamed<QTreeWidget>(this, "tvData");
    tvData->setHeaderLabels({ QStringLiteral("名称"), QStringLiteral("类型 / 值") });
    Panes->addWidget(tvData, 1);
    edtTemplate = MakeNamed<QPlainTextEdit>(this, "edtTemplate");
    edtTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The editor starts with the report's current template as text.
    edtTemplate->setPlainText(QString::fromStdString(FReport.Template().ToText()));
    Panes->addWidget(edtTemplate, 2);
    Layout->addLayout(Panes, 1);
    lblFile = MakeNamed<QLabel>(this, "lblFile");
    lblFile->setText(QString::fromStdString(FReport.FileName()));
    Layout->addWidget(lblFile);
    lblStatus = MakeNamed<QLabel>(this, "lblStatus");
    Layout->addWidget(lblStatus);
    auto* Buttons = new QHBoxLayout;
    btnApply = MakeNamed<QPushButton>(this, "btnApply", "应用");
    btnPreview = MakeNamed<QPushButton>(this, "btnPreview", "预览");
    btnSave = MakeNamed<QPushButton>(this, "btnSave", "保存");
    btnClose = MakeNamed<QPushButton>(this, "btnClose", "关闭");
    Buttons->addStretch();
    for (QPushButton* B : { btnApply, btnPreview, btnSave, btnClose }) {
        B->setAutoDefault(false);
        Buttons->addWidget(B);
    }
    Layout->addLayout(Buttons);
    FillData();

    connect(btnApply, &QPushButton::clicked, this, [this] { TfrmBaseDlgEx::Guarded([&] { ApplyTemplate(); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { TfrmBaseDlgEx::Guarded([&] { PreviewReport(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { TfrmBaseDlgEx::Guarded([&] { SaveTemplate(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// A dataset whose table is null gets a load-failure text in its second column and no field rows.
// Variables are shown through ReportDateText, and the template's own Texts entries are added after
// them under the same Variables node.
void TfrmReportDesigner::FillData()
{
    auto* DataSets = new QTreeWidgetItem(tvData, { QStringLiteral("数据集") });
    for (const auto& [Name, Table] : FReport.DataSets()) {
        auto* Item = new QTreeWidgetItem(DataSets, { QString::fromStdString(Name) });
        if (!Table) {
            Item->setText(1, QStringLiteral("未能载入"));
            continue;
        }
        for (int I = 0; I < Table->FieldCount(); ++I) {
            const TField& Field = Table->Fields(I);
            new QTreeWidgetItem(Item, { QString::fromStdString(Field.FieldName()), TypeName(Field.DataType()) });
        }
    }
    auto* Variables = new QTreeWidgetItem(tvData, { QStringLiteral("变量") });
    for (const auto& [Name, Value] : FReport.Variables())
        new QTreeWidgetItem(Variables, { QString::fromStdString(Name), ReportDateText(Value) });
    for (const auto& [Name, Value] : FReport.Template().Texts)
        new QTreeWidgetItem(Variables, { Name, Value });
    DataSets->setExpanded(true);
    Variables->setExpanded(true);
}

// The text is parsed into a fresh template. On failure, the parse error is shown in the status
// label; on success, the parsed template is moved into the report.
bool TfrmReportDesigner::ApplyTemplate()
{
    TReportTemplate Template;
    std::string Error;
    if (!TReportTemplate::Parse(edtTemplate->toPlainText().toStdString(), Template, Error)) {
        lblStatus->setText(QStringLiteral("模板有误: ") + QString::fromStdString(Error));
        return false;
    }
    FReport.SetTemplate(std::move(Template));
    lblStatus->setText(QStringLiteral("已应用"));
    return true;
}

void TfrmReportDesigner::PreviewReport()
{
    if (ApplyTemplate())
        FReport.ShowReport();
}

// An empty file name counts as a failed save without calling SaveToFile, and the status names the
// file either way.
void TfrmReportDesigner::SaveTemplate()
{
    if (!ApplyTemplate())
        return;
    const bool Saved = !FReport.FileName().empty() && FReport.SaveToFile(FReport.FileName());
    lblStatus->setText((Saved ? QStringLiteral("已保存: ") : QStringLiteral("保存失败: "))
                       + QString::fromStdString(FReport.FileName()));
}
