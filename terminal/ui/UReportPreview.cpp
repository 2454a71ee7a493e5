/*
 * Runs a print preview of a report. A toolbar offers zoom, fit to width, print, an export menu
 * built from ReportExports, and close, above a QPrintPreviewWidget that draws on a high-resolution
 * printer also used for printing. Pages are drawn only in PaintPages, which is called from the
 * preview's paint request and from PrintReport. When OnAskFileName and OnAskPrinter are set, they
 * replace the file and print dialogs. Each export runs under a TExportProgress, which borrows the
 * report's progress callback for the length of the export.
 */
#include "UReportPreview.h"

#include "UBaseDlgEx.h"
#include "USysDebugLog.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The action is owned by Owner and carries an object name, so it can be found by name.
QAction* NamedAction(QWidget* Owner, const char* Name, const char* Text)
{
    auto* Action = new QAction(QString::fromUtf8(Text), Owner);
    Action->setObjectName(QString::fromLatin1(Name));
    return Action;
}

// Follows a report's export progress in a dialog for as long as it lives, then gives the event back.
class TExportProgress
{
public:
    // The report's current OnProgress is saved before it is replaced, so the destructor can
    // restore it. The dialog starts with a range of 0 to 1 and appears only once Delay
    // milliseconds have passed. Each step resets the maximum only when Total changes and then sets
    // Done; for example, a step with Done 3 and Total 10 shows 3 of 10.
    TExportProgress(TReport& Report, QWidget* Parent, const QString& FileName, int Delay)
        : FReport(Report)
        , FPrevious(Report.OnProgress)
        , FDialog(QStringLiteral("正在导出: ") + FileName, QString(), 0, 1, Parent)
    {
        FDialog.setObjectName(QStringLiteral("dlgProgress"));
        FDialog.setWindowTitle(QStringLiteral("导出"));
        FDialog.setWindowModality(Qt::WindowModal);
        FDialog.setMinimumDuration(Delay);
        FReport.OnProgress = [this](int Done, int Total) {
            if (FDialog.maximum() != Total)
                FDialog.setMaximum(Total);
            FDialog.setValue(Done);
        };
    }
    // Restores the earlier callback. Copying is deleted because the installed lambda captures
    // this.
    ~TExportProgress() { FReport.OnProgress = FPrevious; }
    TExportProgress(const TExportProgress&) = delete;
    TExportProgress& operator=(const TExportProgress&) = delete;

private:
    TReport& FReport;
    std::function<void(int, int)> FPrevious;
    QProgressDialog FDialog;
};

} // namespace

// The printer is owned here and handed to the preview widget, so the preview and printing share
// one page layout, the one set by SetPageLayout.
TfrmReportPreview::TfrmReportPreview(TReport& Report, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , FReport(Report)
    , FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);
    TReport::SetPageLayout(*FPrinter);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    actZoomIn = NamedAction(this, "actZoomIn", "放大");
    actZoomOut = NamedAction(this, "actZoomOut", "缩小");
    actFitWidth = NamedAction(this, "actFitWidth", "适合宽度");
    actPrint = NamedAction(this, "actPrint", "打印");
    actClose = NamedAction(this, "actClose", "关闭");
    ToolBar->addAction(actZoomIn);
    ToolBar->addAction(actZoomOut);
    ToolBar->addAction(actFitWidth);
    ToolBar->addSeparator();
    ToolBar->addAction(actPrint);
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("导出"));
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto* ExportMenu = new QMenu(btnExport);
    // Each export entry is captured by value in its handler and recorded with its kind, so that
    // ExportAction can find it.
    for (const TReportExportInfo& E : ReportExports()) {
        QAction* Action = ExportMenu->addAction(QString::fromUtf8(E.Title));
        Action->setObjectName(QStringLiteral("actExport_") + QLatin1String(E.Suffix));
        connect(Action, &QAction::triggered, this, [this, E] { TfrmBaseDlgEx::Guarded([&] { ExportTo(E); }); });
        FExportActions.emplace_back(E.Kind, Action);
    }
    btnExport->setMenu(ExportMenu);
    ToolBar->addWidget(btnExport);
    ToolBar->addSeparator();
    ToolBar->addAction(actClose);
    Layout->addWidget(ToolBar);

    Preview = new QPrintPreviewWidget(FPrinter.get(), this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Layout->addWidget(Preview, 1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    Layout->addWidget(lblStatus);

    // The preview asks for pages through this signal whenever it needs them.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* Printer) { TfrmBaseDlgEx::Guarded([&] { PaintPages(Printer); }); });
    connect(actZoomIn, &QAction::triggered, Preview, [this] { Preview->zoomIn(); });
    connect(actZoomOut, &QAction::triggered, Preview, [this] { Preview->zoomOut(); });
    connect(actFitWidth, &QAction::triggered, Preview, &QPrintPreviewWidget::fitToWidth);
    connect(actPrint, &QAction::triggered, this, [this] { TfrmBaseDlgEx::Guarded([&] { PrintReport(); }); });
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    // Fit to width is applied once at start.
    Preview->fitToWidth();
}

TfrmReportPreview::~TfrmReportPreview() = default;

// Returns the menu action for Kind, or null when ReportExports listed no such kind.
QAction* TfrmReportPreview::ExportAction(TReportExport Kind) const
{
    for (const auto& [K, Action] : FExportActions)
        if (K == Kind)
            return Action;
    return nullptr;
}

void TfrmReportPreview::PaintPages(QPrinter* Printer)
{
    FReport.PrintTo(*Printer);
}

// The name comes from OnAskFileName when set, otherwise from a save dialog, and then passes
// through ReportExportFileName with the filter. An empty result stops the export. The progress
// guard is scoped to the export call alone, so the report's callback is restored before the status
// is written. A failure is logged and shown.
void TfrmReportPreview::ExportTo(const TReportExportInfo& Export)
{
    const QString Filter = ReportExportFilter(Export);
    const QString FileName = ReportExportFileName(
        OnAskFileName ? OnAskFileName(Export)
                      : QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(), Filter),
        Filter);
    if (FileName.isEmpty())
        return;
    bool Exported = false;
    {
        const TExportProgress Progress(FReport, this, FileName, ProgressDelay);
        Exported = FReport.Export(Export.Kind, FileName);
    }
    if (Exported) {
        lblStatus->setText(QStringLiteral("已导出: ") + FileName);
        return;
    }
    USysDebugLog::LogMsg("Statement export to " + FileName.toStdString() + " failed");
    lblStatus->setText(QStringLiteral("导出失败: ") + FileName);
}

// When OnAskPrinter is set, it alone decides whether to print, using the shared printer; otherwise
// a print dialog decides. Either way, the pages are painted on FPrinter itself.
void TfrmReportPreview::PrintReport()
{
    if (OnAskPrinter) {
        if (!OnAskPrinter(*FPrinter))
            return;
    } else {
        QPrintDialog Dialog(FPrinter.get(), this);
        if (Dialog.exec() != QDialog::Accepted)
            return;
    }
    PaintPages(FPrinter.get());
}
