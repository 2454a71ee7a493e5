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

// A date typed into a picker: clicked anywhere in a section, the digits typed there replace it and a full
// section moves on to the next, so a whole date can be typed from a click into its year.
TEST_F(StatementPeriod, ADateTypedIntoAPickerIsTaken)
{
    struct TCase
    {
        const char* Name;
        int Picker; // 1: start, 2: end
        int At; // the character the click lands before, in "2026-03-01 00:00:00" or "2026-12-31 23:59:59"
        const char* Typed;
        TDateTime Expected;
    };
    const TCase Cases[] = {
        { "the day, clicked between its digits", 1, 9, "15", EncodeDateTime(2026, 3, 15) },
        { "the month, clicked before it, and the day after it", 1, 5, "0720", EncodeDateTime(2026, 7, 20) },
        { "a whole date and time from the year", 1, 1, "20251231235958", EncodeDateTime(2025, 12, 31, 23, 59, 58) },
        { "the hour, one digit that can have no second", 2, 12, "9", EncodeDateTime(2026, 12, 31, 9, 59, 59) },
        { "the end's minute", 2, 15, "05", EncodeDateTime(2026, 12, 31, 23, 5, 59) },
    };
    for (const TCase& C : Cases) {
        TfrmAccountRpt Dlg(FDM.get());
        Dlg.SetPeriod(EncodeDateTime(2026, 3, 1), EncodeDateTime(2026, 12, 31, 23, 59, 59));
        TDateTime Start = -1, End = -1;
        QString Shown;
        EXPECT_TRUE(RunModal(
            Dlg, [&] { return Dlg.Execute(Start, End); },
            [&] {
                QDateTimeEdit* Picker = C.Picker == 1 ? Dlg.DateTimePicker1 : Dlg.DateTimePicker2;
                SCOPED_TRACE(C.Name);
                ClickBefore(Picker, C.At);
                QTest::keyClicks(Picker, C.Typed);
                Shown = Picker->text();
                Dlg.AdvGlowButton4->click();
            }))
            << C.Name;
        const TDateTime Typed = C.Picker == 1 ? Start : End;
        EXPECT_NEAR(Typed, C.Expected, 0.1 / 86400) << C.Name << ": " << Shown.toStdString();
    }
}
