#pragma once
// The broadcast-message viewer: a window that stays on top, shows one message of the data module's mail list
// and steps to the previous and next one. It is created once and hidden when closed. A modal window would block
// it and lie under it, so while one is up the viewer is held back, and shown again once none is.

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

    // Shows the newest message and the window (not modally), or holds the window back while a modal one is up.
    void ShowMessages();
    // Waits for the end of the modal windows, to be shown then.
    bool Held() const { return FHeld; }
    // The program ends: hidden for good, neither held back nor shown again.
    void Dismiss();

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildComponents();
    void ShowMessageAt(int Index);
    // Shows the window unless a modal window is up; then holds it.
    void ShowOrHold();
    void ShowIfHeld();

    TMails* FMails = nullptr;
    int FIndex = -1;
    bool FHeld = false;
    bool FDismissed = false;
};
