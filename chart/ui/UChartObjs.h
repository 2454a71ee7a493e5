// The dialog that removes indicators from a chart: one checked row per name; unchecked rows are removed on OK.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class TIndicators;

class TfrmChartObjs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChartObjs(QWidget* Owner = nullptr);

    // The titles come from Library (may be null). True when OK removed at least one name from Names.
    bool Execute(std::vector<std::string>& Names);
    void SetLibrary(const TIndicators* Library) { FLibrary = Library; }

    QTreeWidget* lvItems;
    QLabel* Label1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Fill(const std::vector<std::string>& Names);

    const TIndicators* FLibrary = nullptr;
};
