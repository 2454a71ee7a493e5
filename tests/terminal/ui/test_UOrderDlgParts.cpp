/*
 * Tests RunWaitingRequest. It runs a request against the data module's ClientTrading while the
 * caller's Busy flag is set and the given buttons are disabled. Afterwards it clears Busy and
 * re-enables the buttons. On success the dialog ends Accepted; on failure it ends Rejected and the
 * request's ErrMsg is shown, and the fixture collects that text in FMessages. A dialog deleted
 * during the request is left alone afterwards.
 */
#include "DialogTestSupport.h"
#include "UOrderDlgParts.h"

#include <QPushButton>

using namespace DialogTest;

namespace {

class WaitingRequest : public DialogFixture
{
};

} // namespace

TEST_F(WaitingRequest, TheDialogIsBusyWhileItWaitsThenClosesOnSuccessOrShowsTheRefusal)
{
    // Each outcome gets a fresh dialog. FMessages is cleared after each pass so one pass's message
    // cannot count for the next.
    for (const bool Succeeds : { true, false }) {
        QDialog Dlg;
        QPushButton First(&Dlg), Second(&Dlg);
        bool Busy = false, BusyDuringTheWait = false;
        RunWaitingRequest(&Dlg, FDM.get(), Busy, { &First, &Second },
                          [&](TClientTrading& Trading, std::string& ErrMsg) {
                              EXPECT_EQ(&Trading, FDM->ClientTrading.get());
                              // Captured inside the request, because by the time it returns the
                              // buttons are enabled again and Busy is false.
                              BusyDuringTheWait = Busy && !First.isEnabled() && !Second.isEnabled();
                              ErrMsg = "refused";
                              return Succeeds;
                          });
        EXPECT_TRUE(BusyDuringTheWait) << Succeeds;
        EXPECT_FALSE(Busy) << Succeeds;
        EXPECT_TRUE(First.isEnabled() && Second.isEnabled()) << Succeeds;
        EXPECT_EQ(Dlg.result(), Succeeds ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(FMessages, Succeeds ? QStringList() : QStringList { "refused" });
        FMessages.clear();
    }
}

TEST_F(WaitingRequest, ADialogFreedDuringTheWaitIsNotTouchedAgain)
{
    auto* Dlg = new QDialog;
    auto* Button = new QPushButton(Dlg);
    bool Busy = false;
    RunWaitingRequest(Dlg, FDM.get(), Busy, { Button }, [&](TClientTrading&, std::string& ErrMsg) {
        delete Dlg; // as when its owner goes while the reply is awaited
        ErrMsg = "gone";
        return false;
    });
    // Busy belongs to the test, not to the dialog, so it still reads true: nothing is undone once
    // the dialog is gone.
    EXPECT_TRUE(Busy) << "not reset through the freed dialog";
    EXPECT_TRUE(FMessages.isEmpty()) << "no box over a freed dialog";
}
