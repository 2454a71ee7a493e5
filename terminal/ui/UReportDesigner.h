#pragma once
// The statement designer of a developer run: the statement's datasets with their fields and the report's
// variables, the held template in our text format to edit, applied, previewed and saved as the statement's
// template file.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TReport;

class TfrmReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Report holds the statement's datasets and variables and must outlive the window.
    explicit TfrmReportDesigner(TReport& Report, QWidget* Parent = nullptr);

    QTreeWidget* tvData;
    QPlainTextEdit* edtTemplate;
    QLabel* lblFile;
    QLabel* lblStatus;
    QPushButton* btnApply;
    QPushButton* btnPreview;
    QPushButton* btnSave;
    QPushButton* btnClose;

    // The edited text becomes the report's template; false (the held one stays) when it does not read.
    bool ApplyTemplate();
    void PreviewReport();
    void SaveTemplate();

private:
    void FillData();

    TReport& FReport;
};
