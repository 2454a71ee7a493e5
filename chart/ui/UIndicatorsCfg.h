// The indicator library dialog: lists the library's indicators, shows and edits one's parameters, and for the
// developer adds, deletes and edits indicators. It works on a copy that replaces the library only on OK.
#pragma once

#include "FuncStr.h"

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class TfrmIndicatorsCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIndicatorsCfg(QWidget* Parent = nullptr);

    // Debug allows adding, deleting and editing indicators. True on OK, and Indicators then holds the edits.
    bool Execute(TIndicators& Indicators, bool Debug);

    // The working copy (what the grids show).
    const TIndicators& Working() const { return FIndicators; }

    QLabel* Label1;
    QTableWidget* grdInds;
    QLabel* Label2;
    QTableWidget* grdParms;
    QLabel* Label3;
    QPlainTextEdit* mmRemark;
    QPushButton* Button3;
    QPushButton* Button1;
    QPushButton* Button5;
    QPushButton* Button6;

    void FillIndicatorList();
    void ClearDetails();
    void ShowIndicator(const std::string& Name);

private:
    void grdIndsClick();
    void grdIndsSetEditText(QTableWidgetItem* Item);
    void grdParmsSetEditText(QTableWidgetItem* Item);
    void grdIndsDblClick(int Row);
    void Button3Click();
    void Button1Click();
    std::string CellText(const QTableWidget* Grid, int Row, int Column) const;
    void SetCell(QTableWidget* Grid, int Row, int Column, const std::string& Text, bool Editable);

    TIndicators FIndicators;
    TIndicator* FCurrent = nullptr;
    bool FDebug = false;
    // Cells written by the dialog itself are no user edits.
    bool FFilling = false;
};
