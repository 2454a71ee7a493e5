#pragma once
// Shows the market-entry agreement (confirm.rtf of the program folder).

#include "UBaseDlgEx.h"

class QLabel;
class QTextBrowser;

class TfrmWarningDlg : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    TfrmWarningDlg(TAppDM* DM, QWidget* Parent = nullptr);

    QLabel* Label1;
    QTextBrowser* edtContent;
};
