#include "TestApp.h"
#include "UDecimalSpinEdit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DecimalSpinEdit : public ::testing::Test
{
protected:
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
    E.OnUpClick = [&](TDecimalSpinEdit* Sender) { Ups += Sender == &E; };
    E.OnDownClick = [&](TDecimalSpinEdit* Sender) { Downs += Sender == &E; };
    E.stepBy(1);
    E.stepBy(-1);
    E.stepBy(-1);
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Downs, 2);
    EXPECT_DOUBLE_EQ(E.Value(), 1.26);
}

TEST_F(DecimalSpinEdit, TypedTextStaysAsTypedWithNoMoreDecimalsThanShownAndTheFontColourMarksIt)
{
    E.show();
    E.SetDecimalPlaces(4);
    E.SetRange(1.2, 1.3);
    struct TCase
    {
        const char* Typed;
        const char* Shown; // while typing
        double Value;
        const char* Left; // once the edit is left
    };
    const TCase Cases[] = {
        { "1.2377", "1.2377", 1.2377, "1.2377" },
        { "1.23771", "1.2377", 1.2377, "1.2377" }, // a fifth decimal cannot be typed
        { "5", "5", 5, "5.0000" }, // above the range: not clamped
        { "-1", "-1", -1, "-1.0000" },
        { "99999", "99999", 99999, "99999.0000" },
        { "1e5", "15", 15, "15.0000" }, // no exponents
        { "abc", "", 0, "0.0000" },
        { "-", "-", 0, "0.0000" },
    };
    for (const TCase& C : Cases) {
        E.findChild<QLineEdit*>()->clear();
        QTest::keyClicks(&E, C.Typed);
        EXPECT_EQ(Text(), C.Shown) << C.Typed;
        EXPECT_DOUBLE_EQ(E.Value(), C.Value) << C.Typed;
        EXPECT_TRUE(E.Typing());
        emit E.editingFinished();
        EXPECT_EQ(Text(), C.Left) << C.Typed;
        EXPECT_DOUBLE_EQ(E.Value(), C.Value) << C.Typed;
        EXPECT_FALSE(E.Typing());
    }
    E.SetValue(5);
    EXPECT_EQ(Text(), "1.3000") << "the program's own value is clamped";
    E.SetFontColor(QColor(255, 0, 0));
    EXPECT_EQ(E.FontColor(), QColor(255, 0, 0));
}

TEST_F(DecimalSpinEdit, ItIsWideEnoughForTheWidestValueItsRangeAllows)
{
    E.SetDecimalPlaces(5);
    E.SetRange(1.08602, 1000000);
    E.SetValue(99999);
    E.resize(E.sizeHint());
    E.show();
    QLineEdit* Line = E.findChild<QLineEdit*>();
    for (const char* Shown : { "99999.00000", "1000000.00000" }) {
        E.SetValue(QString(Shown).toDouble());
        EXPECT_EQ(Text(), Shown);
        EXPECT_GE(Line->width(), Line->fontMetrics().horizontalAdvance(Shown)) << Shown << ": every digit is seen";
    }
    EXPECT_EQ(E.minimumSizeHint().width(), E.sizeHint().width()) << "a layout never cuts it";
    const int Narrow = TDecimalSpinEdit().sizeHint().width();
    EXPECT_GT(E.sizeHint().width(), Narrow);
}
