#pragma once
// Close-all is posted at once, without a question; this follows what the session says of its post as the
// close-all receiver and, when positions stay open, tells the user once how many and why: at once when the desk
// refuses the close-all, once the session gives up on it when it does not answer.

#include "UClientTrading.h"
#include "UOrderRules.h"

#include <QPointer>

#include <string>

class TAppDM;
class QWidget;

class TCloseAllResults : public TTradeResultReceiver
{
public:
    TCloseAllResults(TAppDM* DM, QWidget* Owner);
    ~TCloseAllResults() override;

    // Posts close-all for the signed-in account's open positions; their results are awaited for at most the
    // session's request timeout. While one close-all counts its results, a second is not posted: the trader is
    // told so.
    void Start();
    // Whether its close-all still counts results.
    bool Waiting() const;
    void DoTradeResult(uint16_t Cmd, const TTradeResultRec& Result) override;
    void DoPostRefused(int32_t Code) override;
    void DoPostGivenUp() override { Finish(); }
    void DoPostSettled(const TPostFate&) override { Finish(); }
    // The open positions changed: the close-all is over once none of its positions is left to answer.
    void BillsChanged();

private:
    // Whether a position is still in the open-position list, as the tally asks it.
    OrderRules::TCloseAllTally::TIsOpen IsOpen() const;
    // The notice when positions stay open; the receiver is given up.
    void Finish();

    TAppDM* FDM;
    QPointer<QWidget> FOwner;
    OrderRules::TCloseAllTally FTally;
};
