/*
 * Checks a decimal spin edit along four lines. Values the program sets are clamped to the range
 * and rounded onto its allowed side, and steps move by the increment unless the edit is read-only
 * or a step handler is set. Typed text stays as typed, with a check telling why it is no number,
 * and the width fits the widest value the range allows. The fixture makes the test application
 * once per suite, each test gets a fresh edit E, and Text reads what the inner line edit shows.
 */
#include "TestApp.h"
#include "UDecimalSpinEdit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DecimalSpinEdit : public ::testing::Test
{
protected:
    // The application has to exist before E, a widget, is built; the suite hook runs before any
    // test constructs the fixture.
    static void SetUpTestSuite() { TestSupport::TestApp(); }
    QString Text() const { return E.findChild<QLineEdit*>()->text(); }
    TDecimalSpinEdit E;
};

} // namespace

TEST_F(DecimalSpinEdit, SettingTheValueClampsItButSettingTheBoundsDoesNot)
{
    E.SetDecimalPlaces(4);
    E.SetValue(5);
    EXPECT_EQ(E.Value(), 5); // no range yet: 0 is not below 0
    // Setting the bounds keeps the 5 held outside them. Only the next SetValue clamps, 1.5 to 1.3
    // and 0 to 1.2.
    E.SetRange(1.2, 1.3);
    EXPECT_EQ(E.Value(), 5);
    E.SetValue(1.5);
    EXPECT_EQ(E.Value(), 1.3);
    EXPECT_EQ(Text(), "1.3000");
    E.SetValue(0);
    EXPECT_EQ(E.Value(), 1.2);
}

TEST_F(DecimalSpinEdit, StepsByItsIncrementUnlessReadOnlyOrAnEventReplacesTheStep)
{
    E.SetDecimalPlaces(2);
    E.SetIncrement(0.01);
    E.SetValue(1.25);
    E.stepBy(1);
    EXPECT_DOUBLE_EQ(E.Value(), 1.26);
    E.setReadOnly(true);
    E.stepBy(-1);
    EXPECT_DOUBLE_EQ(E.Value(), 1.26);
    E.setReadOnly(false);
    int Ups = 0, Downs = 0;
    // With a handler set, stepBy calls it with the edit as sender instead of stepping, so one up
    // and two downs leave 1.26.
    E.OnUpClick = [&](TDecimalSpinEdit* Sender) { Ups += Sender == &E; };
    E.OnDownClick = [&](TDecimalSpinEdit* Sender) { Downs += Sender == &E; };
    E.stepBy(1);
    E.stepBy(-1);
    E.stepBy(-1);
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Downs, 2);
    EXPECT_DOUBLE_EQ(E.Value(), 1.26);
}

TEST_F(DecimalSpinEdit, TypedTextStaysAsTypedAndATextThatIsNoNumberHoldsNoValueAndSaysWhy)
{
    E.show();
    E.SetDecimalPlaces(4);
    E.SetRange(1.2, 1.3);
    EXPECT_FALSE(E.Typed());
    struct TCase
    {
        const char* Typed;
        const char* Shown; // while typing
        double Value;
        const char* Left; // once the edit is left
        TTypedNumber Check;
    };
    // Out-of-range numbers are taken as typed, and leaving reformats a valid number to four
    // decimals, "5" to "5.0000". A failed check gives Value 0 and leaves the text as it was.
    const TCase Cases[] = {
        { "1.2377", "1.2377", 1.2377, "1.2377", TTypedNumber::Ok },
        { "1,2377", "1.2377", 1.2377, "1.2377", TTypedNumber::Ok }, // a keypad's comma is the point
        { "5", "5", 5, "5.0000", TTypedNumber::Ok }, // above the range: not clamped
        { "-1", "-1", -1, "-1.0000", TTypedNumber::Ok },
        { "99999", "99999", 99999, "99999.0000", TTypedNumber::Ok },
        // Nothing typed is dropped: the edit never shows another number than the one typed.
        { "1.23771", "1.23771", 0, "1.23771", TTypedNumber::TooManyDecimals },
        { "1e5", "1e5", 0, "1e5", TTypedNumber::NotANumber },
        { "abc", "abc", 0, "abc", TTypedNumber::NotANumber },
        { "123456789012.2345", "123456789012.2345", 0, "123456789012.2345", TTypedNumber::TooManyDigits },
        { "-", "-", 0, "-", TTypedNumber::Unfinished },
        { ".", ".", 0, ".", TTypedNumber::Unfinished },
    };
    for (const TCase& C : Cases) {
        E.findChild<QLineEdit*>()->clear();
        QTest::keyClicks(&E, C.Typed);
        EXPECT_EQ(Text(), C.Shown) << C.Typed;
        EXPECT_DOUBLE_EQ(E.Value(), C.Value) << C.Typed;
        EXPECT_EQ(E.TextCheck(), C.Check) << C.Typed;
        EXPECT_TRUE(E.Typed()) << C.Typed;
        // Emitting editingFinished directly acts as leaving the edit without moving focus.
        emit E.editingFinished();
        EXPECT_EQ(Text(), C.Left) << C.Typed;
        EXPECT_DOUBLE_EQ(E.Value(), C.Value) << C.Typed;
        EXPECT_EQ(E.TextCheck(), C.Check) << C.Typed;
        EXPECT_TRUE(E.Typed()) << C.Typed << ": still what the trader typed once left";
    }
    E.findChild<QLineEdit*>()->clear();
    EXPECT_EQ(E.TextCheck(), TTypedNumber::Empty);
    EXPECT_EQ(E.Value(), 0);
    // A value the program sets is clamped (5 to 1.3), is reformatted and clears Typed.
    E.SetValue(5);
    EXPECT_EQ(Text(), "1.3000") << "the program's own value is clamped";
    EXPECT_EQ(E.TextCheck(), TTypedNumber::Ok);
    EXPECT_FALSE(E.Typed()) << "the program's value is no typed one";
    E.SetFontColor(QColor(255, 0, 0));
    EXPECT_EQ(E.FontColor(), QColor(255, 0, 0));
}

TEST_F(DecimalSpinEdit, AValueSetIsRoundedOntoTheAllowedSideOfABoundFinerThanItsDecimals)
{
    E.SetDecimalPlaces(2);
    struct TCase
    {
        double Min, Max, Set, Held;
    };
    // With 2 decimals and a lower bound of 1.231, the nearest 1.23 lies below the bound, so 1.24
    // is held. An upper bound of 1.239 gives 1.23 for the same reason.
    const TCase Cases[] = {
        { 1.231, 5, 0, 1.24 }, // clamped to the lower bound, which 1.23 would cross
        { 1.231, 5, 1.2312, 1.24 },
        { 0, 1.239, 7, 1.23 }, // clamped to the upper bound, which 1.24 would cross
        { 1.2, 1.3, 1.254, 1.25 }, // inside: the nearest
    };
    for (const TCase& C : Cases) {
        // The same edit takes each case's range in turn; it is the SetValue after SetRange that
        // clamps.
        E.SetRange(C.Min, C.Max);
        E.SetValue(C.Set);
        EXPECT_DOUBLE_EQ(E.Value(), C.Held) << C.Min << ".." << C.Max << " " << C.Set;
        EXPECT_EQ(Text(), QString::number(C.Held, 'f', 2));
    }
}

TEST_F(DecimalSpinEdit, ItIsWideEnoughForTheWidestValueItsRangeAllows)
{
    E.SetDecimalPlaces(5);
    E.SetRange(1.08602, 1000000);
    E.SetValue(99999);
    // The size is taken while 99999 is held, so the width must come from the range, whose widest
    // value with 5 decimals is "1000000.00000".
    E.resize(E.sizeHint());
    E.show();
    QLineEdit* Line = E.findChild<QLineEdit*>();
    for (const char* Shown : { "99999.00000", "1000000.00000" }) {
        E.SetValue(QString(Shown).toDouble());
        EXPECT_EQ(Text(), Shown);
        EXPECT_GE(Line->width(), Line->fontMetrics().horizontalAdvance(Shown)) << Shown << ": every digit is seen";
    }
    EXPECT_EQ(E.minimumSizeHint().width(), E.sizeHint().width()) << "a layout never cuts it";
    // A default-built edit's hint is the narrower baseline.
    const int Narrow = TDecimalSpinEdit().sizeHint().width();
    EXPECT_GT(E.sizeHint().width(), Narrow);
}
