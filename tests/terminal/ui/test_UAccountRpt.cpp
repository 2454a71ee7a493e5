// The statement period: proposed from the first of the server's present month to its present time, and
// confirmed only when it does not end before it starts.

#include "DialogTestSupport.h"
#include "UAccountRpt.h"
#include "USYSParams.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace DialogTest;

namespace {

class StatementPeriod : public DialogFixture
{
};

} // namespace

TEST_F(StatementPeriod, ProposesTheServersMonthSoFar)
{
    const TDateTime Before = FDM->SYSParams->ServerNow();
    TfrmAccountRpt Dlg(FDM.get());
    const TDateTime After = FDM->SYSParams->ServerNow();
    EXPECT_EQ(Dlg.edtAccount->text(), QString::fromStdString(SessionTest::PracticeId));
    EXPECT_EQ(Dlg.edtName->text(), "Practice");
    EXPECT_TRUE(Dlg.edtName->isReadOnly());
    const TDateTimeParts Now = DecodeDateTime(Dlg.EndDate());
    EXPECT_EQ(Dlg.StartDate(), EncodeDateTime(Now.Year, Now.Month, 1));
    // The picker keeps whole seconds and more: within a second of the server's clock.
    EXPECT_GE(Dlg.EndDate(), Before - 1.0 / 86400);
    EXPECT_LE(Dlg.EndDate(), After + 1.0 / 86400);
}

TEST_F(StatementPeriod, ExecuteGivesThePeriodOnlyWhenItDoesNotEndBeforeItStarts)
{
    struct TCase
    {
        TDateTime Start, End;
        bool Accepted;
    };
    const TCase Cases[] = {
        { EncodeDateTime(2026, 3, 1), EncodeDateTime(2026, 3, 31), true },
        { EncodeDateTime(2026, 3, 2), EncodeDateTime(2026, 3, 1), false },
        { EncodeDateTime(2026, 3, 2, 10, 30), EncodeDateTime(2026, 3, 2, 10, 30), true },
    };
    for (const TCase& C : Cases) {
        TfrmAccountRpt Dlg(FDM.get());
        TDateTime Start = -1, End = -1;
        bool StayedOpen = false;
        EXPECT_EQ(RunModal(
                      Dlg, [&] { return Dlg.Execute(Start, End); },
                      [&] {
                          Dlg.SetPeriod(C.Start, C.End);
                          Dlg.AdvGlowButton4->click();
                          StayedOpen = Dlg.isVisible();
                      }),
                  C.Accepted);
        EXPECT_EQ(StayedOpen, !C.Accepted);
        EXPECT_EQ(Start, C.Accepted ? C.Start : -1);
        EXPECT_EQ(End, C.Accepted ? C.End : -1);
    }
    // Cancel: no period.
    TfrmAccountRpt Dlg(FDM.get());
    TDateTime Start = -1, End = -1;
    EXPECT_FALSE(RunModal(
        Dlg, [&] { return Dlg.Execute(Start, End); }, [&] { Dlg.RzButton3->click(); }));
    EXPECT_EQ(Start, -1);
}
