/*
 * Tests the product and company-parameter lists: record serialization checked byte for byte, reads
 * of truncated or out-of-range input, symbol lookups, and how OnTickUpdate rounds prices and
 * derives Rate and MRate from reference products. The helpers build products with no prices, push
 * ticks through the list, and count lines in the debug log. Each test builds its own lists, so the
 * debug log file is the only state tests share. Log checks therefore compare a count taken before
 * the action with one taken after.
 */
#include "UProducts.h"

#include "ModelTestUtils.h"
#include "TestRecordBytes.h"
#include "ToolsUtils.h"
#include "USysDebugLog.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

using namespace ModelTest;

namespace {

// A product with no prices and no rates yet, so every rate a test sees comes from a tick.
TProductItem* AddBare(TProducts& List, const char* Symbol, int32_t IType, int32_t Digit, const char* Ref = "",
                      const char* CurrRef = "")
{
    return ModelTest::AddProduct(List, Symbol, IType, Digit, 0, 0, 0, Ref, CurrRef);
}

void Feed(TProducts& List, const TTickRec& T)
{
    // Every tick these tests send is expected to leave the changed flag false, so a tick that set
    // it would fail the calling test here.
    bool Changed = false;
    List.OnTickUpdate(T, Changed);
    EXPECT_FALSE(Changed);
}

// Reads the whole log file and counts how often Line occurs in it. The count covers every earlier
// run and test, so callers use only the difference between two calls. If the file cannot be
// opened, the string is empty and the count is 0.
size_t CountInLog(const std::string& Line)
{
    std::ifstream In(USysDebugLog::GetLogFileName(), std::ios::binary);
    const std::string Log(std::istreambuf_iterator<char>(In), {});
    size_t Count = 0;
    // The search restarts one byte after each hit, so overlapping occurrences are counted too;
    // "aa" in "aaa" counts 2.
    for (size_t P = Log.find(Line); P != std::string::npos; P = Log.find(Line, P + 1))
        ++Count;
    return Count;
}

// Every field a different value, in the wire order of the product table.
TProductItem* FillProduct(TProducts& List)
{
    // The assignments run in the same order as the F64, I32 and Str calls in ProductBytes, one
    // call per field, so a field added or moved must change both.
    TProductItem* P = List.Add();
    P->Ask = 1.5;
    P->bCanClose = 2;
    P->bCanOpen = 3;
    P->Bid = 1.25;
    P->CanTrade = 1;
    P->Comm = 7.5;
    P->COMMCLOSE = 8.5;
    P->Currency = "EUR";
    P->CurrImgIdx = 9;
    P->CurrRefSymbol = "EURUSD";
    P->DAmount = 100000;
    P->DesCurency = "USD";
    P->DesImgIdx = 11;
    P->Digit = 4;
    P->DSymbol = "EU";
    P->dUnit = 0.0001;
    P->FCOMMCAL = 12;
    P->FMarginInit = 1000.25;
    P->FMrgCal = 13;
    P->FMrgRate = 0.01;
    P->FPipValue = 10;
    P->FProfitCal = 14;
    P->HangPips = 15;
    P->itype = 3;
    P->LimitPips = 16;
    P->MRate = 1.2;
    P->Pips = 17;
    P->PrmBuy = -0.5;
    P->PRMCAL = 18;
    P->PrmSell = 0.25;
    P->Rate = 0.0091;
    P->RefSymbol = "USDJPY";
    P->reserved_1 = 19;
    P->reserved_2 = 20;
    P->reserved_3 = "1.1";
    P->reserved_4 = "1.2";
    P->reserved_5 = 21.5;
    P->reserved_6 = 22.5;
    P->Seq = 1001;
    P->sName = "\xC5\xB7\xD4\xAA"; // 欧元
    P->State = 23;
    P->StopPips = 24;
    P->Symbol = "EURJPY";
    return P;
}

std::string ProductBytes()
{
    // Doubles go out as F64, integer fields (DAmount and Seq among them) as I32, and strings as
    // Str, mirroring FillProduct line by line.
    return TRecordBytes()
        .F64(1.5)
        .I32(2)
        .I32(3)
        .F64(1.25)
        .I32(1)
        .F64(7.5)
        .F64(8.5)
        .Str("EUR")
        .I32(9)
        .Str("EURUSD")
        .I32(100000)
        .Str("USD")
        .I32(11)
        .I32(4)
        .Str("EU")
        .F64(0.0001)
        .I32(12)
        .F64(1000.25)
        .I32(13)
        .F64(0.01)
        .F64(10)
        .I32(14)
        .I32(15)
        .I32(3)
        .I32(16)
        .F64(1.2)
        .I32(17)
        .F64(-0.5)
        .I32(18)
        .F64(0.25)
        .F64(0.0091)
        .Str("USDJPY")
        .I32(19)
        .I32(20)
        .Str("1.1")
        .Str("1.2")
        .F64(21.5)
        .F64(22.5)
        .I32(1001)
        .Str("\xC5\xB7\xD4\xAA")
        .I32(23)
        .I32(24)
        .Str("EURJPY")
        .Bytes();
}

// Writes one filled product and compares it with the hand-built bytes. It then reads two records
// back to back and writes them again, so the round trip must be byte-identical for a string field
// and a fractional double as well. The 1024-byte buffer must hold two records.
TEST(ProductItem, RecordBytesFollowTheFieldOrder)
{
    TProducts List;
    FillProduct(List);
    char Buf[1024];
    size_t Len = 0;
    ASSERT_TRUE(List.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), ProductBytes());

    const std::string Two = ProductBytes() + ProductBytes();
    TProducts Back;
    ASSERT_TRUE(Back.ReadFromBuf(Two.data(), Two.size(), true));
    ASSERT_EQ(Back.GetCount(), 2);
    ASSERT_TRUE(Back.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), Two);
    EXPECT_EQ(Back.Items(1)->sName, "\xC5\xB7\xD4\xAA");
    EXPECT_EQ(Back.Items(1)->FMarginInit, 1000.25);
}

// A second record cut to its first 100 bytes makes ReadFromBuf fail. The list still holds only its
// earlier EURUSD item, so the failed read neither appended the complete first record nor cleared
// what was there.
TEST(ProductItem, CutRecordLeavesTheListAsItWas)
{
    TProducts List;
    AddBare(List, "EURUSD", 1, 4);
    const std::string Bytes = ProductBytes() + ProductBytes().substr(0, 100);
    EXPECT_FALSE(List.ReadFromBuf(Bytes.data(), Bytes.size(), true));
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(List.Items(0)->Symbol, "EURUSD");
}

// Every tick rounds to the product's digits: the server's value is bounded to what a price can show.
TEST(ProductItem, TheServersDigitsAreBoundedWhenRead)
{
    // Each Sent digit count is written through ListBytes and read back. Counts above
    // MaxPriceDigits are kept at it, and negative counts become 0. The {8, 7} row passes only
    // while MaxPriceDigits is 7.
    const struct
    {
        int32_t Sent;
        int32_t Kept;
    } Cases[] = {
        { std::numeric_limits<int32_t>::max(), MaxPriceDigits },
        { 400000000, MaxPriceDigits },
        { MaxPriceDigits + 1, MaxPriceDigits },
        { MaxPriceDigits, MaxPriceDigits },
        { 8, 7 }, // as many as a price box and a text show
        { 15, 7 },
        { 5, 5 },
        { 0, 0 },
        { -1, 0 },
        { std::numeric_limits<int32_t>::min(), 0 },
    };
    for (const auto& C : Cases) {
        TProducts Sent;
        AddBare(Sent, "EURUSD", 1, C.Sent);
        const std::string Bytes = ModelTest::ListBytes(Sent);
        TProducts Read;
        ASSERT_TRUE(Read.ReadFromBuf(Bytes.data(), Bytes.size(), true)) << C.Sent;
        EXPECT_EQ(Read.Items(0)->Digit, C.Kept) << C.Sent;
        // A tick after the read shows rounding works with the bounded digit count. The 0.5
        // tolerance admits every case, including 0 digits, where 1.2345678 rounds to 1.
        Feed(Read, Tick("EURUSD", 1.2345678, 1.2345679));
        EXPECT_NEAR(Read.Items(0)->Bid, 1.2345678, 0.5) << C.Sent;
    }
}

// Company parameters serialize like products: one F64, I32 or Str per field, in the order the
// expected bytes list them, and a read gives the same values back.
TEST(CompParamItem, RecordBytesFollowTheFieldOrder)
{
    const std::string Expected = TRecordBytes()
                                     .I32(1)
                                     .F64(2.5)
                                     .F64(3.5)
                                     .Str("C01")
                                     .I32(4)
                                     .F64(5.5)
                                     .I32(6)
                                     .F64(7.5)
                                     .I32(8)
                                     .I32(9)
                                     .Str("r3")
                                     .Str("r4")
                                     .F64(10.5)
                                     .F64(11.5)
                                     .Str("XAUUSD")
                                     .Bytes();
    TCompParams List;
    TCompParamItem* C = List.Add();
    C->CanTrade = 1;
    C->Comm = 2.5;
    C->COMMCLOSE = 3.5;
    C->CompId = "C01";
    C->FCOMMCAL = 4;
    C->PrmBuy = 5.5;
    C->PRMCAL = 6;
    C->PrmSell = 7.5;
    C->reserved_1 = 8;
    C->reserved_2 = 9;
    C->reserved_3 = "r3";
    C->reserved_4 = "r4";
    C->reserved_5 = 10.5;
    C->reserved_6 = 11.5;
    C->Symbol = "XAUUSD";
    char Buf[256];
    size_t Len = 0;
    ASSERT_TRUE(List.WriteToBuf(Buf, sizeof(Buf), Len));
    EXPECT_EQ(std::string(Buf, Len), Expected);

    TCompParams Back;
    ASSERT_TRUE(Back.ReadFromBuf(Expected.data(), Expected.size(), true));
    ASSERT_EQ(Back.GetCount(), 1);
    EXPECT_EQ(Back.Items(0)->Symbol, "XAUUSD");
    EXPECT_EQ(Back.Items(0)->reserved_6, 11.5);
}

// Company and symbol both match without regard to case. The lowercase xauusd row allows trading
// but follows the XAUUSD row that forbids it. Find also returns the first match, item 1, and sets
// Item to nullptr when nothing matches.
TEST(CompParams, CanTradeByCompanyAndSymbol)
{
    TCompParams List;
    const std::tuple<const char*, const char*, int32_t> Rows[]
        = { { "C01", "EURUSD", 1 }, { "C01", "XAUUSD", 0 }, { "C02", "EURUSD", 0 }, { "C01", "xauusd", 1 } };
    for (const auto& [Comp, Symbol, Can] : Rows) {
        TCompParamItem* C = List.Add();
        C->CompId = Comp;
        C->Symbol = Symbol;
        C->CanTrade = Can;
    }
    EXPECT_TRUE(List.CanTrade("c01", "eurusd"));
    EXPECT_FALSE(List.CanTrade("C01", "XAUUSD")); // the first match decides
    EXPECT_FALSE(List.CanTrade("C02", "EURUSD"));
    EXPECT_TRUE(List.CanTrade("C02", "GBPUSD")); // no record: tradable
    TCompParamItem* Item = nullptr;
    ASSERT_TRUE(List.Find("C01", "XAUUSD", Item));
    EXPECT_EQ(Item, List.Items(1));
    EXPECT_FALSE(List.Find("C03", "EURUSD", Item));
    EXPECT_EQ(Item, nullptr);
}

// EURUSD at 4 digits: bid 1.23445 rounds to 1.2344 and ask 1.23455 to 1.2346, both ties going to
// the even digit. MRate is the mid (1.23445 + 1.23455) / 2 = 1.2345, Rate is 1.0, and the tick's
// last argument becomes Trend. USDJPY (kind 2) takes Rate from 1 / 109.50, about 0.009132, kept as
// 0.0091, with MRate 1.0. Gold (kind 4) rounds 1900.125 to 1900.12 and 1900.375 to 1900.38.
TEST(Products, TickRoundsPricesTiesToEvenAndSetsDollarRates)
{
    TProducts List;
    TProductItem* EurUsd = AddBare(List, "EURUSD", 1, 4);
    TProductItem* UsdJpy = AddBare(List, "USDJPY", 2, 2);
    TProductItem* Gold = AddBare(List, "XAUUSD", 4, 2);

    Feed(List, Tick("eurusd", 1.23445, 1.23455, -1));
    EXPECT_EQ(EurUsd->Bid, 1.2344);
    EXPECT_EQ(EurUsd->Ask, 1.2346);
    EXPECT_EQ(EurUsd->Rate, 1.0);
    EXPECT_EQ(EurUsd->MRate, 1.2345);
    EXPECT_EQ(EurUsd->Trend(), -1);
    EXPECT_GT(EurUsd->LastUpdate(), 0);
    EXPECT_EQ(List.LastUpdate(), EurUsd->LastUpdate());

    Feed(List, Tick("EURUSD", 1.2344, 1.2345));
    EXPECT_EQ(EurUsd->MRate, 1.2344); // mid 1.23445: ties to even

    Feed(List, Tick("USDJPY", 109.45, 109.50));
    EXPECT_EQ(UsdJpy->Rate, 0.0091);
    EXPECT_EQ(UsdJpy->MRate, 1.0);

    Feed(List, Tick("XAUUSD", 1900.125, 1900.375));
    EXPECT_EQ(Gold->Bid, 1900.12);
    EXPECT_EQ(Gold->Ask, 1900.38);
    EXPECT_EQ(Gold->Rate, 1.0);
    EXPECT_EQ(Gold->MRate, 1900.25);
    EXPECT_EQ(EurUsd->Bid, 1.2344); // other products untouched
}

// The cross (kind 3) finds its lowercase reference usdjpy without regard to case. Until the
// references have ticks, Rate falls back to 1.0 and MRate is 0.
TEST(Products, CrossTakesItsRatesFromTheReferenceProducts)
{
    TProducts List;
    AddBare(List, "EURUSD", 1, 4);
    AddBare(List, "USDJPY", 2, 3);
    TProductItem* EurJpy = AddBare(List, "EURJPY", 3, 3, "usdjpy", "EURUSD");

    Feed(List, Tick("EURJPY", 135.1234, 135.1256));
    EXPECT_EQ(EurJpy->Bid, 135.123);
    EXPECT_EQ(EurJpy->Ask, 135.126);
    EXPECT_EQ(EurJpy->Rate, 1.0); // USDJPY has no ask yet
    EXPECT_EQ(EurJpy->MRate, 0.0); // EURUSD has had no tick: mid 0

    Feed(List, Tick("EURUSD", 1.2344, 1.2346));
    Feed(List, Tick("USDJPY", 109.45, 109.50));
    // After the reference ticks, Rate is 1 / USDJPY's ask 109.50, kept as 0.0091.
    // GetSymbolUSDPrice returns the unrounded 1 / ask for USDJPY, EURUSD's bid for EURUSD, and 0
    // for an unknown symbol. GetCrossSymbolMUSDPrice returns EURUSD's mid.
    Feed(List, Tick("EURJPY", 135.1234, 135.1256));
    EXPECT_EQ(EurJpy->Rate, 0.0091);
    // EURUSD's mid 1.2345 to the cross's 3 digits: a tie, to even.
    EXPECT_EQ(EurJpy->MRate, 1.234);
    EXPECT_DOUBLE_EQ(List.GetSymbolUSDPrice("USDJPY"), 1 / 109.5);
    EXPECT_EQ(List.GetSymbolUSDPrice("EURUSD"), 1.2344);
    EXPECT_EQ(List.GetCrossSymbolMUSDPrice("EURUSD"), 1.2345);
    EXPECT_EQ(List.GetSymbolUSDPrice("NONE"), 0.0);
}

// References that are themselves crosses (kind 3) give zero rates. Each tick writes one log line
// per lookup, so two ticks add 2 to each count. Rates preset to 5 show that the tick overwrites
// them with 0.
TEST(Products, ReferenceOfTheWrongKindGivesZeroAndALogLine)
{
    TProducts List;
    AddBare(List, "GBPJPY", 3, 3, "GBPUSD", "GBPUSD");
    TProductItem* Bad = AddBare(List, "CHFJPY", 3, 3, "GBPJPY", "GBPJPY");
    Bad->Rate = 5;
    Bad->MRate = 5;
    const std::string Usd = "Error, GetSymbolUSDPrice symbol:GBPJPY itype:3";
    const std::string Cross = "Error, GetCrossSymbolMUSDPrice symbol:GBPJPY itype:3";
    const size_t UsdBefore = CountInLog(Usd);
    const size_t CrossBefore = CountInLog(Cross);
    Feed(List, Tick("CHFJPY", 80.1, 80.2));
    Feed(List, Tick("CHFJPY", 80.1, 80.2));
    EXPECT_EQ(Bad->Rate, 0.0);
    EXPECT_EQ(Bad->MRate, 0.0);
    EXPECT_EQ(CountInLog(Usd), UsdBefore + 2);
    EXPECT_EQ(CountInLog(Cross), CrossBefore + 2);
}

// Kind 7 gets prices rounded to its 1 digit (1.25 to 1.2 and 1.35 to 1.4, ties to even), but its
// rates stay as set. A tick for an unknown symbol changes no product.
TEST(Products, OtherKindsAndUnknownSymbolsKeepTheirRates)
{
    TProducts List;
    TProductItem* Odd = AddBare(List, "ABCDEFGH", 7, 1);
    Odd->Rate = 2;
    Odd->MRate = 3;
    TProductItem* UsdX = AddBare(List, "USDX", 2, 2);
    Feed(List, Tick("ABCDEFGH", 1.25, 1.35)); // a symbol that fills all 8 bytes
    EXPECT_EQ(Odd->Bid, 1.2);
    EXPECT_EQ(Odd->Ask, 1.4);
    EXPECT_EQ(Odd->Rate, 2.0);
    EXPECT_EQ(Odd->MRate, 3.0);

    Feed(List, Tick("USDX", 5, 0));
    EXPECT_EQ(UsdX->Rate, 1.0); // an ask of 0 divides nothing

    Feed(List, Tick("NOPE", 9, 9));
    EXPECT_EQ(Odd->Bid, 1.2);
    EXPECT_EQ(UsdX->Bid, 5.0);
}

// Lookups ignore case. GetSymbolName falls back to the symbol itself. AmountToLots divides by
// DAmount, so 250000 / 100000 = 2.5; it gives 0 for an unknown symbol or a zero DAmount.
// GetPrice(true) is the bid.
TEST(Products, LookupsBySymbol)
{
    TProducts List;
    TProductItem* P = AddBare(List, "EURUSD", 1, 4);
    P->sName = "Euro";
    P->DAmount = 100000;
    TProductItem* Found = nullptr;
    EXPECT_TRUE(List.FindSymbol("eurUSD", Found));
    EXPECT_EQ(Found, P);
    EXPECT_FALSE(List.FindSymbol("GBPUSD", Found));
    EXPECT_EQ(Found, nullptr);
    EXPECT_EQ(List.GetBySymbol("EURUSD"), P);
    EXPECT_EQ(List.GetSymbolName("eurusd"), "Euro");
    EXPECT_EQ(List.GetSymbolName("GBPUSD"), "GBPUSD");
    EXPECT_EQ(List.AmountToLots("EURUSD", 250000), 2.5);
    EXPECT_EQ(List.AmountToLots("GBPUSD", 250000), 0.0);
    P->DAmount = 0;
    EXPECT_EQ(P->AmountToLots(250000), 0.0);
    EXPECT_EQ(P->GetPrice(true), P->Bid);
}

// With dUnit 0.0001, a sell stop is Ask + 30 pips = 1.2375 and a sell limit Ask − 20 pips =
// 1.2325. A buy stop is Bid − 30 pips = 1.2313 and a buy limit Bid + 20 pips = 1.2363. Hang prices
// move 10 pips: sell from the bid (1.2333, 1.2353), buy from the ask (1.2355, 1.2335).
TEST(ProductItem, StopLimitLevelsAndHangPrices)
{
    TProductItem P;
    P.Ask = 1.2345;
    P.Bid = 1.2343;
    P.StopPips = 30;
    P.LimitPips = 20;
    P.HangPips = 10;
    P.dUnit = 0.0001;
    EXPECT_EQ(P.GetPrice(true), 1.2343);
    EXPECT_EQ(P.GetPrice(false), 1.2345);

    struct TLevelCase
    {
        bool Sell, Stop;
        double Level;
        bool AtOrAbove;
    };
    const TLevelCase Levels[] = { { true, true, 1.2375, true },
                                  { true, false, 1.2325, false },
                                  { false, true, 1.2313, false },
                                  { false, false, 1.2363, true } };
    for (const TLevelCase& C : Levels) {
        // Above starts as the opposite of the expected value, so the check proves the call sets it
        // rather than leaving it untouched.
        bool Above = !C.AtOrAbove;
        EXPECT_EQ(P.GetStopLimitLevel(C.Sell, C.Stop, Above), C.Level) << C.Sell << C.Stop;
        EXPECT_EQ(Above, C.AtOrAbove) << C.Sell << C.Stop;
    }
    const TLevelCase Hangs[] = { { true, true, 1.2333, false },
                                 { true, false, 1.2353, true },
                                 { false, true, 1.2355, true },
                                 { false, false, 1.2335, false } };
    for (const TLevelCase& C : Hangs) {
        bool Above = !C.AtOrAbove;
        EXPECT_EQ(P.GetHangPrice(C.Sell, C.Stop, Above), C.Level) << C.Sell << C.Stop;
        EXPECT_EQ(Above, C.AtOrAbove) << C.Sell << C.Stop;
    }
}

} // namespace
