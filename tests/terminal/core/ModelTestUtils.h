#pragma once
// Helpers of the account-model tests: records as bytes, ticks and products.

#include "UProducts.h"
#include "USerializer.h"
#include "UTickRec.h"
#include "UVeskCollection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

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

template <class TList> std::string ListBytes(const TList& List)
{
    std::string Buf(RequestSize * 4, '\0');
    size_t Len = 0;
    EXPECT_TRUE(List.WriteToBuf(Buf.data(), Buf.size(), Len));
    Buf.resize(Len);
    return Buf;
}

inline TTickRec Tick(const char* Symbol, double Bid, double Ask)
{
    TTickRec T {};
    std::strncpy(T.Symbol, Symbol, sizeof(T.Symbol));
    T.Bid = Bid;
    T.Ask = Ask;
    return T;
}

inline TProductItem* AddProduct(TProducts& List, const char* Symbol, int32_t IType, int32_t Digit, double Bid = 0,
                                double Ask = 0, double Rate = 1, const char* RefSymbol = "")
{
    TProductItem* P = List.Add();
    P->Symbol = Symbol;
    P->itype = IType;
    P->Digit = Digit;
    P->Bid = Bid;
    P->Ask = Ask;
    P->Rate = Rate;
    P->RefSymbol = RefSymbol;
    return P;
}

} // namespace ModelTest
