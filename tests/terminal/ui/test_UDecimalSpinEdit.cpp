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

TEST_F(DecimalSpinEdit, TypedTextBecomesTheValueAndTheFontColourMarksIt)
{
    E.show();
    E.findChild<QLineEdit*>()->clear();
    QTest::keyClicks(&E, "1.2377");
    EXPECT_DOUBLE_EQ(E.Value(), 1.2377);
    QTest::keyClicks(&E, "x"); // refused by the validator
    EXPECT_DOUBLE_EQ(E.Value(), 1.2377);
    E.SetFontColor(QColor(255, 0, 0));
    EXPECT_EQ(E.FontColor(), QColor(255, 0, 0));
}
