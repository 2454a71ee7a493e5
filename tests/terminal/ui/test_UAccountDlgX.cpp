// The account information box: the figures of the signed-in account as the box formats them, and the box
// following the account once it has been recalculated, on the next tick.

#include "DialogTestSupport.h"
#include "UAccountDlgX.h"
#include "UCustomers.h"
#include "UTickRec.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstring>

using namespace DialogTest;

namespace {

class AccountInfo : public DialogFixture
{
protected:
    void SendTick(double Bid, double Ask)
    {
        TTickRec Tick;
        std::memset(&Tick, 0, sizeof(Tick));
        std::memcpy(Tick.Symbol, "EURUSD", 6);
        Tick.Bid = Bid;
        Tick.Ask = Ask;
        Tick.High = Bid;
        Tick.Low = Bid;
        Tick.Time = TDeskSim::LocalSeconds();
        FDesk.Desk->SendQuotes(&Tick, 1);
    }
};

} // namespace

TEST_F(AccountInfo, ShowsTheAccountsFiguresAndFollowsItsRecalculationOnTheNextTick)
{
    StartQuotes();
    TfrmAccountDlgX Dlg(FDM.get());
    EXPECT_EQ(Dlg.windowTitle(), QString::fromUtf8("账户信息"));
    EXPECT_EQ(Dlg.edtAccount->text(), QString::fromStdString(SessionTest::PracticeId));
    EXPECT_EQ(Dlg.edtName->text(), "Practice");
    EXPECT_EQ(Dlg.edtBalance->text(), "10,000.00");
    EXPECT_EQ(Dlg.edtComm->text(), "") << "blank for 0";
    EXPECT_EQ(Dlg.edtTrades->text(), "0") << "no decimals, shown for 0";
    EXPECT_EQ(Dlg.edtMC->text(), "0.00");
    EXPECT_TRUE(Dlg.edtBalance->isReadOnly());

    Dlg.Timer1->start(0);
    ASSERT_TRUE(WaitFor([&] { return Dlg.TicksAttached(); }));
    // The desk books a balance in cents.
    ASSERT_TRUE(FDesk.Trading->SetBalance(SessionTest::PracticeId, 12345.678));
    FDesk.Trading->PushAccount(SessionTest::PracticeId);
    ASSERT_TRUE(WaitFor([&] { return FDM->Customer->Balance == 12345.68; }));
    ASSERT_TRUE(FDM->Customer->Recalculated());
    EXPECT_EQ(Dlg.edtBalance->text(), "10,000.00") << "the box changes with a tick, not with the push";
    SendTick(1.08510, 1.08512);
    EXPECT_TRUE(WaitFor([&] { return Dlg.edtBalance->text() == "12,345.68"; })) << Dlg.edtBalance->text().toStdString();
    Dlg.RzButton3->click();
    EXPECT_FALSE(Dlg.TicksAttached());
}
