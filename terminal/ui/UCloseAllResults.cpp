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
    // A second close-all now would be counted with the first's results: the trader is told the first still waits,
    // from the click on (its post may wait for the desk first).
    if (FDM->ClientTrading->CloseAllWaiting()) {
        const std::string Default = FromUtf8("平仓所有还在等待服务器的回复,请稍后再试.");
        ShowInfo(FOwner, FDM->Resources ? FDM->Resources->GetRes("", "CloseAllWaiting", Default) : Default);
        return;
    }
    std::vector<std::string> Tickets;
    for (int I = 0; I < FDM->OpenBills->GetCount(); ++I)
        if (SameText(FDM->OpenBills->GetItem(I)->CustId, FDM->Customer->CustId))
            Tickets.push_back(FDM->OpenBills->GetItem(I)->BillId);
    TClientTrading& Session = *FDM->ClientTrading;
    if (Tickets.empty()) {
        Session.CloseAll(FDM->Customer->CustId);
        return;
    }
    const size_t Count = Tickets.size();
    FTally = OrderRules::TCloseAllTally(std::move(Tickets));
    // Registered before the post: the post is this receiver's.
    Session.SetCloseAllReceiver(this);
    if (!Session.CloseAll(FDM->Customer->CustId)) {
        Session.ClearTradeDlg(this);
        return;
    }
    USysDebugLog::LogFmt("Close-all posted for %zu positions", Count);
}

bool TCloseAllResults::Waiting() const
{
    const TTradePost* Post = FDM && FDM->ClientTrading ? FDM->ClientTrading->Posts().OfReceiver(this) : nullptr;
    return Post && !Post->Finished;
}

void TCloseAllResults::DoTradeResult(uint16_t, const TTradeResultRec& Result)
{
    FTally.Add(Result.Status == TTradeResultRec::StatusDone, Result.ErrorCode, Result.TicketText());
    if (FTally.Complete(IsOpen()))
        Finish();
}

void TCloseAllResults::DoPostRefused(int32_t Code)
{
    // Only before any result: a close-all that closes positions was not refused.
    if (FTally.Answered()) {
        USysDebugLog::LogFmt("Error %d dropped: no close-all waits for its answer", Code);
        return;
    }
    USysDebugLog::LogFmt("Close-all refused with code %d", Code);
    FTally.Refuse(Code);
    Finish();
}

void TCloseAllResults::BillsChanged()
{
    if (Waiting() && FTally.Complete(IsOpen()))
        Finish();
}

OrderRules::TCloseAllTally::TIsOpen TCloseAllResults::IsOpen() const
{
    return [this](const std::string& BillId) {
        TCustBillItem* Bill = nullptr;
        return FDM && FDM->OpenBills && FDM->OpenBills->FindBillId(BillId, Bill);
    };
}

void TCloseAllResults::Finish()
{
    // Unregistered, so its post counts no more results; what the post still shows of the desk is the session's.
    if (FDM && FDM->ClientTrading)
        FDM->ClientTrading->ClearTradeDlg(this);
    const int Left = FTally.Left(IsOpen());
    if (Left <= 0) {
        USysDebugLog::LogMsg("Close-all closed every position");
        return;
    }
    std::vector<std::string> Reasons;
    for (const int32_t Code : FTally.Codes())
        Reasons.push_back(FDM->Resources
                              ? FDM->Resources->GetRes("", std::to_string(Code), FromUtf8("交易发生未知错误."))
                              : FromUtf8("交易发生未知错误."));
    const std::string Text = OrderRules::CloseAllNotice(Left, Reasons, FTally.Unanswered());
    USysDebugLog::LogFmt("Close-all left %d positions open", Left);
    ShowInfo(FOwner, Text);
}
