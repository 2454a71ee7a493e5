#pragma once
// Close-all is posted at once, without a question; this follows its results as the session's trade-result
// receiver and, when positions stay open, tells the user once how many and why.

#include "UClientTrading.h"
#include "UOrderRules.h"

#include <QPointer>
#include <QTimer>

#include <string>

class TAppDM;
class QWidget;

class TCloseAllResults : public TTradeResultReceiver
{
public:
    TCloseAllResults(TAppDM* DM, QWidget* Owner);
    ~TCloseAllResults() override;

    // Posts close-all for the signed-in account's open positions; their results are awaited for at most the
    // session's request timeout.
    void Start();
    bool Waiting() const { return FTimer.isActive(); }
    void DoTradeResult(const TTradeResultRec& Result) override;

private:
    // The notice when positions stay open; the receiver is given up.
    void Finish();

    TAppDM* FDM;
    QPointer<QWidget> FOwner;
    QTimer FTimer;
    OrderRules::TCloseAllTally FTally;
};
