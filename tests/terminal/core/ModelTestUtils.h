#pragma once
// Helpers of the account-model tests: records as bytes, their round trips, statement layouts, ticks and
// products.

#include "MemTable.h"
#include "UProducts.h"
#include "USerializer.h"
#include "UTickRec.h"
#include "UVeskCollection.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ModelTest {

constexpr size_t RequestSize = 8187;

inline std::string RecordOf(const TVeskCollectionItem& Item)
{
    std::string Buf(RequestSize, '\0');
    size_t Len = 0;
    EXPECT_TRUE(Item.WriteToBuf(Buf.data(), Buf.size(), Len));
    Buf.resize(Len);
    return Buf;
}

inline std::string RecordOf(const TCollectionItemEx& Item)
{
    std::string Buf(RequestSize, '\0');
    size_t Len = 0;
    EXPECT_TRUE(Item.WriteObjectToBuf(Buf.data(), Buf.size(), Len));
    Buf.resize(Len);
    return Buf;
}

inline bool ReadRecord(TVeskCollectionItem& Item, const std::string& Bytes, size_t& Used)
{
    return Item.ReadFromBuf(Bytes.data(), Bytes.size(), Used);
}

inline bool ReadRecord(TCollectionItemEx& Item, const std::string& Bytes, size_t& Used)
{
    return Item.ReadObjectFromBuf(Bytes.data(), Bytes.size(), Used);
}

// Item writes Golden; Golden reads whole into a fresh item that writes it again; cut short by a byte it is
// refused. The copy is returned for the caller's own checks.
template <class TItem> std::unique_ptr<TItem> ExpectRecordRoundTrip(const TItem& Item, const std::string& Golden)
{
    EXPECT_EQ(RecordOf(Item), Golden);
    auto Copy = std::make_unique<TItem>();
    size_t Used = 0;
    EXPECT_TRUE(ReadRecord(*Copy, Golden, Used));
    EXPECT_EQ(Used, Golden.size());
    EXPECT_EQ(RecordOf(*Copy), Golden);
    TItem Cut;
    EXPECT_FALSE(ReadRecord(Cut, Golden.substr(0, Golden.size() - 1), Used));
    return Copy;
}

template <class TList> std::string ListBytes(const TList& List)
{
    std::string Buf(RequestSize * 4, '\0');
    size_t Len = 0;
    EXPECT_TRUE(List.WriteToBuf(Buf.data(), Buf.size(), Len));
    Buf.resize(Len);
    return Buf;
}

// The bytes of List read into Copy write the same bytes again; those bytes cut short by CutBy are refused,
// with or without clearing first, and leave Copy as it was.
template <class TList> void ExpectListRoundTrip(const TList& List, TList& Copy, size_t CutBy = 1)
{
    const std::string Bytes = ListBytes(List);
    ASSERT_TRUE(Copy.ReadFromBuf(Bytes.data(), Bytes.size(), true));
    EXPECT_EQ(ListBytes(Copy), Bytes);
    for (bool ClearFirst : { false, true }) {
        EXPECT_FALSE(Copy.ReadFromBuf(Bytes.data(), Bytes.size() - CutBy, ClearFirst)) << ClearFirst;
        EXPECT_EQ(ListBytes(Copy), Bytes) << ClearFirst;
    }
}

// A statement layout: field name, type and, for texts, size.
using TLayout = std::vector<std::tuple<const char*, TFieldType, int>>;

inline void ExpectLayout(const TMemTable& Table, const TLayout& Expected)
{
    ASSERT_EQ(Table.FieldCount(), int(Expected.size()));
    for (int I = 0; I < Table.FieldCount(); ++I) {
        const auto& [Name, Type, Size] = Expected[I];
        EXPECT_EQ(Table.Fields(I).FieldName(), Name);
        EXPECT_EQ(Table.Fields(I).DataType(), Type) << Name;
        if (Type == TFieldType::String) {
            EXPECT_EQ(Table.Fields(I).Size(), Size) << Name;
        }
    }
}

inline TTickRec Tick(const char* Symbol, double Bid, double Ask, int8_t Trend = 0)
{
    TTickRec T {};
    std::memcpy(T.Symbol, Symbol, std::min(std::strlen(Symbol), sizeof(T.Symbol)));
    T.Bid = Bid;
    T.Ask = Ask;
    T.Trend = Trend;
    return T;
}

inline TProductItem* AddProduct(TProducts& List, const char* Symbol, int32_t IType, int32_t Digit, double Bid = 0,
                                double Ask = 0, double Rate = 1, const char* RefSymbol = "",
                                const char* CurrRefSymbol = "")
{
    TProductItem* P = List.Add();
    P->Symbol = Symbol;
    P->itype = IType;
    P->Digit = Digit;
    P->Bid = Bid;
    P->Ask = Ask;
    P->Rate = Rate;
    P->RefSymbol = RefSymbol;
    P->CurrRefSymbol = CurrRefSymbol;
    return P;
}

} // namespace ModelTest
