/*
 * Tests ReadTypedNumber, which sorts typed text into Ok, Empty, Unfinished, NotANumber,
 * TooManyDecimals or TooManyDigits, writing the value only when Ok. TypedNumberReason gives the
 * message for each result.
 */
#include "UTextCodec.h"
#include "UTypedNumber.h"

#include <QString>

#include <gtest/gtest.h>

TEST(TypedNumber, OnlyAPlainDecimalOfTheBoxesDecimalsAndADoublesDigitsIsANumber)
{
    struct TCase
    {
        const char* Text;
        int MaxDecimals;
        TTypedNumber Check;
        double Value; // when Ok
    };
    // The cases show that spaces around the text are dropped and that one leading minus is allowed
    // but a plus is not. A point may start or end the number. Exponents, hex, commas, inf and nan
    // are refused. A MaxDecimals of -1 sets no decimal limit, and 0 allows no decimals. Digits are
    // counted without leading zeros: 15 pass, 16 or 17 fail.
    const TCase Cases[] = {
        { "1.0900", 5, TTypedNumber::Ok, 1.09 },
        { " 1.09 ", 5, TTypedNumber::Ok, 1.09 },
        { "-1", 5, TTypedNumber::Ok, -1 },
        { "1.", 5, TTypedNumber::Ok, 1 },
        { ".5", 5, TTypedNumber::Ok, 0.5 },
        { "0.000000012345", -1, TTypedNumber::Ok, 0.000000012345 }, // leading zeros are no digits a double keeps
        { "1234567890.12345", 5, TTypedNumber::Ok, 1234567890.12345 }, // 15 digits
        { "", 5, TTypedNumber::Empty, 0 },
        { "   ", 5, TTypedNumber::Empty, 0 },
        { "-", 5, TTypedNumber::Unfinished, 0 },
        { ".", 5, TTypedNumber::Unfinished, 0 },
        { "-.", 5, TTypedNumber::Unfinished, 0 },
        { "1e5", 5, TTypedNumber::NotANumber, 0 },
        { "1e1", -1, TTypedNumber::NotANumber, 0 },
        { "1,0900", 5, TTypedNumber::NotANumber, 0 }, // the box turns a typed comma into the point first
        { "+1", 5, TTypedNumber::NotANumber, 0 },
        { "0x10", 5, TTypedNumber::NotANumber, 0 },
        { "1.2.3", 5, TTypedNumber::NotANumber, 0 },
        { "--1", 5, TTypedNumber::NotANumber, 0 },
        { "1-", 5, TTypedNumber::NotANumber, 0 },
        { "inf", 5, TTypedNumber::NotANumber, 0 },
        { "nan", 5, TTypedNumber::NotANumber, 0 },
        { "1.23456", 4, TTypedNumber::TooManyDecimals, 0 },
        { "1.2", 0, TTypedNumber::TooManyDecimals, 0 },
        { "123456789012.12345", 5, TTypedNumber::TooManyDigits, 0 }, // 17 digits
        { "1234567890123456", -1, TTypedNumber::TooManyDigits, 0 },
    };
    for (const TCase& C : Cases) {
        // Starting at -99 shows that a refused text leaves Value untouched.
        double Value = -99;
        EXPECT_EQ(ReadTypedNumber(C.Text, C.MaxDecimals, Value), C.Check) << '"' << C.Text << '"';
        EXPECT_EQ(Value, C.Check == TTypedNumber::Ok ? C.Value : -99) << '"' << C.Text << '"';
    }
}

TEST(TypedNumber, EachRefusalSaysWhy)
{
    struct TCase
    {
        TTypedNumber Check;
        const char* Reason;
    };
    const TCase Cases[] = {
        { TTypedNumber::Ok, "" },
        { TTypedNumber::Empty, "须填写数字" },
        { TTypedNumber::Unfinished, "数字不完整" },
        { TTypedNumber::NotANumber, "只能输入数字和小数点" },
        { TTypedNumber::TooManyDecimals, "最多 5 位小数" },
        { TTypedNumber::TooManyDigits, "最多 15 位数字" },
    };
    // Ok gives an empty reason, and the TooManyDecimals text shows the limit passed in (5).
    for (const TCase& C : Cases)
        EXPECT_EQ(ToQString(TypedNumberReason(C.Check, 5)), QString::fromUtf8(C.Reason)) << C.Reason;
}
