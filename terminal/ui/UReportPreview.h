#pragma once
// The preview of a prepared statement: its pages with zoom, printing through the print dialog, and the
// exports of the report layer, a long one with a progress dialog. Not editable; it only shows what the report
// prepared.

#include "UReport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;
class QToolButton;

class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    // Report must be prepared and outlive the window.
    explicit TfrmReportPreview(TReport& Report, QWidget* Parent = nullptr);
    ~TfrmReportPreview() override;

    QToolBar* ToolBar;
    QAction* actZoomIn;
    QAction* actZoomOut;
    QAction* actFitWidth;
    QAction* actPrint;
    QToolButton* btnExport;
    QAction* actClose;
    QPrintPreviewWidget* Preview;
    QLabel* lblStatus;

    // The name the save dialog gives for an export, empty to cancel; a save dialog when not set. A name without a
    // statement type's suffix is saved with the export's.
    std::function<QString(const TReportExportInfo& Export)> OnAskFileName;
    // Chooses the printer; false cancels. The print dialog when not set.
    std::function<bool(QPrinter& Printer)> OnAskPrinter;
    // How long an export runs before its progress dialog ("dlgProgress") shows, in milliseconds.
    int ProgressDelay = 500;

    // The export menu's action of Kind.
    QAction* ExportAction(TReportExport Kind) const;
    void ExportTo(const TReportExportInfo& Export);
    void PrintReport();

private:
    void PaintPages(QPrinter* Printer);

    TReport& FReport;
    std::unique_ptr<QPrinter> FPrinter;
    std::vector<std::pair<TReportExport, QAction*>> FExportActions;
};
