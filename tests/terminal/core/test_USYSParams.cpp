/*
 * Tests the system parameter list. Each record is written as ParamId, ParamValue and State, each
 * string as a four-byte little-endian length followed by its bytes, and State as an int32. Reading
 * a cut buffer leaves the list unchanged. The typed getters match ids ignoring case and fall back
 * to their default unless the item's State is 1. The server time zone is bounded to ±24 hours,
 * cached once it is non-zero, and used to shift local time to server time.
 */
#include "USYSParams.h"

#include "TestRecordBytes.h"

#include <gtest/gtest.h>

namespace {

// Appends one item through Add() and fills all three fields.
void AddParam(TSYSParams& List, const char* Id, const std::string& Value, int32_t State)
{
    TSYSParamItem* Item = List.Add();
    Item->ParamId = Id;
    Item->ParamValue = Value;
    Item->State = State;
}

TEST(SYSParams, RecordBytesFollowTheFieldOrder)
{
    // ParamId, ParamValue, State.
    const std::string Expected("\x0E\x00\x00\x00"
                               "ServerTimeZone"
                               "\x02\x00\x00\x00"
                               "-5"
                               "\x01\x00\x00\x00",
                               4 + 14 + 4 + 2 + 4);
    TSYSParams List;
    AddParam(List, "ServerTimeZone", "-5", 1);
    char Buf[64];
    size_t Len = 0;
    ASSERT_TRUE(List.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), Expected);

    // TRecordBytes builds the same length-prefixed layout, so the second record follows the first
    // with no separator.
    const std::string Two = Expected + TRecordBytes().Str("BatchCloseAll").Str("1").I32(0).Bytes();
    TSYSParams Back;
    ASSERT_TRUE(Back.ReadFromBuf(Two.data(), Two.size(), true));
    ASSERT_EQ(Back.GetCount(), 2);
    EXPECT_EQ(Back.Items(0)->ParamValue, "-5");
    EXPECT_EQ(Back.Items(1)->ParamId, "BatchCloseAll");
    EXPECT_EQ(Back.Items(1)->State, 0);
}

TEST(SYSParams, CutRecordLeavesTheListAsItWas)
{
    TSYSParams List;
    AddParam(List, "Account_ForceSell", "80", 1);
    // The second record stops after its value: its int32 State is missing.
    const std::string Bytes = TRecordBytes().Str("A").Str("1").I32(1).Str("B").Str("2").Bytes(); // 2nd cut
    EXPECT_FALSE(List.ReadFromBuf(Bytes.data(), Bytes.size(), true));
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(List.GetParamInt("account_forcesell", 70), 80);
}

TEST(SYSParams, TypedGettersAndTheirDefaults)
{
    TSYSParams List;
    AddParam(List, "BatchCloseAll", "1", 1);
    AddParam(List, "DisablePendBill", "true", 1);
    // " 1" with a leading space does not read as true; only the exact "1" does, because "true"
    // reads false as well.
    AddParam(List, "B2", " 1", 1);
    // State 0 makes the value unused, so each call returns its default.
    AddParam(List, "B3", "1", 0);
    // A value that is not a number gives 0 here, not the default.
    AddParam(List, "PendBillUseMrg", "x1", 1);
    AddParam(List, "Account_ForceSell", "55", 1);
    AddParam(List, "Off", "55", 2);

    EXPECT_TRUE(List.GetParamBool("batchcloseall", false));
    EXPECT_FALSE(List.GetParamBool("DisablePendBill", true));
    EXPECT_FALSE(List.GetParamBool("B2", true));
    EXPECT_TRUE(List.GetParamBool("B3", true));
    EXPECT_FALSE(List.GetParamBool("B3", false));
    EXPECT_TRUE(List.GetParamBool("Missing", true));

    EXPECT_EQ(List.GetParamInt("PendBillUseMrg", 0), 0);
    EXPECT_EQ(List.GetParamInt("Account_ForceSell", 70), 55);
    EXPECT_EQ(List.GetParamInt("Off", 70), 70);
    EXPECT_EQ(List.GetParamInt("Missing", 70), 70);
    EXPECT_EQ(List.GetParamStr("OFF", "d"), "d");
    EXPECT_EQ(List.GetParamStr("account_FORCESELL", "d"), "55");

    TSYSParamItem* Item = nullptr;
    // FindParam ignores State: it finds "Off" even with State 2, and on a miss it sets Item to
    // nullptr.
    EXPECT_TRUE(List.FindParam("OFF", Item));
    EXPECT_EQ(Item, List.Items(6));
    EXPECT_FALSE(List.FindParam("nope", Item));
    EXPECT_EQ(Item, nullptr);
}

TEST(SYSParams, ServerTimeZone)
{
    TSYSParams List;
    // With no ServerTimeZone item the zone is -5.
    EXPECT_EQ(List.GetServerTimeZone(), -5);

    TSYSParams Zero;
    AddParam(Zero, "ServerTimeZone", "0", 1);
    EXPECT_EQ(Zero.GetServerTimeZone(), 0);
    // A zero is read again on the next use; any other value is kept.
    Zero.Items(0)->ParamValue = '2';
    EXPECT_EQ(Zero.GetServerTimeZone(), 2);
    Zero.Items(0)->ParamValue = '3';
    EXPECT_EQ(Zero.GetServerTimeZone(), 2);
}

TEST(SYSParams, AServerZoneBeyondADayIsBounded)
{
    const struct
    {
        const char* Value;
        int32_t Zone;
    } Cases[] = {
        { "2147483647", 24 }, { "-2147483648", -24 }, { "25", 24 }, { "-24", -24 }, { "14", 14 },
    };
    for (const auto& C : Cases) {
        TSYSParams List;
        AddParam(List, "ServerTimeZone", C.Value, 1);
        List.SetLocalTimeZone(-12);
        EXPECT_EQ(List.GetServerTimeZone(), C.Zone) << C.Value;
        const TDateTime Local = EncodeDateTime(2024, 3, 1, 10, 0, 0);
        EXPECT_NEAR(List.LocalToServerTime(Local), Local + (C.Zone + 12) / 24.0, 1e-9) << C.Value;
    }
}

TEST(SYSParams, LocalToServerTimeMovesByTheZoneDifference)
{
    TSYSParams List;
    List.SetLocalTimeZone(8);
    const TDateTime Local = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    // Local zone 8 against the default server zone -5 is -13 hours: 10:00 on March 1 becomes 21:00
    // on February 29, since 2024 is a leap year. ServerNow is checked to within two seconds.
    EXPECT_NEAR(List.LocalToServerTime(Local), EncodeDateTime(2024, 2, 29, 21, 0, 0), 1e-9);
    EXPECT_NEAR(List.ServerNow(), NowDateTime() - 13 / 24.0, 2 / 86400.0);
}

} // namespace
