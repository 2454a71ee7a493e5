#pragma once
// The broadcast-message viewer: a window that stays on top, shows one message of the data module's mail list
// and steps to the previous and next one. It is created once and hidden when closed.

#include "UBaseDlgEx.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMails;

class TfrmBroadcastDlg : public TfrmBaseDlgEx
{
    Q_OBJECT
public:
    explicit TfrmBroadcastDlg(TAppDM* DM, QWidget* Parent = nullptr);

    // The list is looked up by index at each use; its items may be added to at any time.
    void SetMails(TMails* Mails) { FMails = Mails; }
    int Index() const { return FIndex; }

    // Shows the newest message and the window (not modally).
    void ShowMessages();

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void BuildComponents();
    void ShowMessageAt(int Index);

    TMails* FMails = nullptr;
    int FIndex = -1;
};
