#pragma once
// The base of the terminal's account and order dialogs: translated when created, able to receive the
// session's trade results while registered, and able to follow the quote feed through its own observer.

#include "UClientTrading.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCloseEvent;
class QTimer;
class TAppDM;
class TTickUpdateObserver;
struct TTickRec;

class TfrmBaseDlgEx : public QDialog, public TTradeResultReceiver
{
    Q_OBJECT
public:
    TfrmBaseDlgEx(TAppDM* DM, QWidget* Parent = nullptr);
    ~TfrmBaseDlgEx() override;

    // One-shot timer that attaches the tick observer (1000 ms).
    QTimer* Timer1;

    // Called once, right after the dialog has been translated.
    virtual void InitDialog() { }
    // Each tick the quote store hands to the dialog once its observer is attached.
    virtual void DoTickUpdate(TTickUpdateObserver* Sender, const TTickRec& Tick);
    void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) override;
    void DoPostRefused(int32_t Code) override;

    // The text of Key in the global section, or Default when there are no language texts.
    std::string GetRes(const std::string& Key, const std::string& Default) const;

    // Starts Timer1; when it fires the dialog follows the quote feed.
    void StartTicks();
    void DetachTicks();
    bool TicksAttached() const { return FTicksAttached; }

    // Runs a handler of a user action or an event; what it raises is logged as "Application Error: %s" and
    // goes no further, so no exception crosses Qt.
    static void Guarded(const std::function<void()>& Handler);

    // Esc, the close box and the cancel buttons: nothing while the dialog cannot be left.
    void reject() override;

protected:
    // Subclasses build their components first (with their names), then call this.
    void FormCreate();
    TAppDM* DM() const { return FDM; }
    void done(int Result) override;
    // False while the dialog must stay open (an order with the server, a request waiting for its reply): Esc
    // and the close box then do nothing.
    virtual bool CanLeave() const { return true; }
    void closeEvent(QCloseEvent* Event) override;

private:
    void Timer1Timer();

    TAppDM* FDM;
    bool FTicksAttached = false;
    std::unique_ptr<TTickUpdateObserver> FTickObserver;
};
