#include "UCloseAllResults.h"

#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UCustBillItem.h"
#include "UCustomers.h"
#include "UDbcs.h"
#include "USYSResources.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UTradeResultRec.h"

#include <vector>

TCloseAllResults::TCloseAllResults(TAppDM* DM, QWidget* Owner)
    : FDM(DM)
    , FOwner(Owner)
{
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Finish(); });
}

TCloseAllResults::~TCloseAllResults()
{
    if (FDM && FDM->ClientTrading)
        FDM->ClientTrading->ClearTradeDlg(this);
}

void TCloseAllResults::Start()
{
    if (!FDM || !FDM->ClientTrading || !FDM->Customer || !FDM->OpenBills)
        return;
    int Positions = 0;
    for (int I = 0; I < FDM->OpenBills->GetCount(); ++I)
        if (SameText(FDM->OpenBills->GetItem(I)->CustId, FDM->Customer->CustId))
            ++Positions;
    if (!FDM->ClientTrading->CloseAll(FDM->Customer->CustId) || Positions == 0)
        return;
    FTally = OrderRules::TCloseAllTally(Positions);
    FDM->ClientTrading->SetTradeDlg(this);
    FTimer.start(FDM->RequestTimeout);
}

void TCloseAllResults::DoTradeResult(const TTradeResultRec& Result)
{
    if (!Waiting()) {
        USysDebugLog::LogFmt("Trade result %s dropped: no close-all is waiting", Result.TicketText().c_str());
        return;
    }
    if (FTally.Add(Result.Status == TTradeResultRec::StatusDone, Result.ErrorCode))
        Finish();
}

void TCloseAllResults::Finish()
{
    FTimer.stop();
    if (FDM && FDM->ClientTrading)
        FDM->ClientTrading->ClearTradeDlg(this);
    if (FTally.Left() <= 0)
        return;
    std::vector<std::string> Reasons;
    for (const uint16_t Code : FTally.Codes())
        Reasons.push_back(FDM->Resources
                              ? FDM->Resources->GetRes("", std::to_string(Code), FromUtf8("交易发生未知错误."))
                              : FromUtf8("交易发生未知错误."));
    const std::string Text = OrderRules::CloseAllNotice(FTally.Left(), Reasons, !FTally.Complete());
    USysDebugLog::LogFmt("Close-all left %d positions open", FTally.Left());
    ShowInfo(FOwner, Text);
}
