#pragma once
// The tradable products with their prices and trading parameters, kept current from the quote feed (prices
// rounded to the product's digits, the two conversion rates into US dollars), and the company's own
// parameters per product.

#include "UVeskCollection.h"

#include <cstdint>
#include <string>

class TCompParams;

class TProductItem : public TVeskCollectionItem
{
public:
    double Ask = 0;
    int32_t bCanClose = 0;
    int32_t bCanOpen = 0;
    double Bid = 0;
    int32_t CanTrade = 0;
    double Comm = 0;
    double COMMCLOSE = 0;
    std::string Currency;
    int32_t CurrImgIdx = 0;
    std::string CurrRefSymbol;
    int32_t DAmount = 0;
    std::string DesCurency;
    int32_t DesImgIdx = 0;
    int32_t Digit = 0;
    std::string DSymbol;
    double dUnit = 0;
    int32_t FCOMMCAL = 0;
    double FMarginInit = 0;
    int32_t FMrgCal = 0;
    double FMrgRate = 0;
    double FPipValue = 0;
    int32_t FProfitCal = 0;
    int32_t HangPips = 0;
    int32_t itype = 0;
    int32_t LimitPips = 0;
    double MRate = 0;
    int32_t Pips = 0;
    double PrmBuy = 0;
    int32_t PRMCAL = 0;
    double PrmSell = 0;
    double Rate = 0;
    std::string RefSymbol;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    int32_t Seq = 0;
    std::string sName;
    int32_t State = 0;
    int32_t StopPips = 0;
    std::string Symbol;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TProductItem"; }
    // Reads the record; the server's Digit is bounded to 0..MaxPriceDigits, since every tick rounds to it.
    bool ReadFromBuf(const char* Buf, size_t Len, size_t& Used) override;

    // Bid when selling (closing a buy or opening a sell), Ask when buying.
    double GetPrice(bool Selling) const;
    // Amount / DAmount; 0 when DAmount is 0.
    double AmountToLots(int32_t Amount) const;
    // The nearest allowed stop-loss (Stop) or take-profit level of a position; AtOrAbove tells on which side
    // of it the user's level must lie.
    double GetStopLimitLevel(bool SellPosition, bool Stop, bool& AtOrAbove) const;
    // The nearest allowed price of a pending sell or buy, stop or limit order.
    double GetHangPrice(bool SellOrder, bool Stop, bool& AtOrAbove) const;

    // Trend of the last tick (1 up, -1 down, 0 same) and the local time of the last update (Unix seconds).
    int8_t Trend() const { return FTrend; }
    int64_t LastUpdate() const { return FLastUpdate; }

private:
    friend class TProducts;
    int8_t FTrend = 0;
    int64_t FLastUpdate = 0;
};

class TProducts : public TVeskCollectionT<TProductItem>
{
public:
    const char* ClassName() const override { return "TProducts"; }

    TProductItem* GetItem(int Index) const { return Items(Index); }
    // The first product whose Symbol equals Symbol ignoring case, under the lock.
    bool FindSymbol(const std::string& Symbol, TProductItem*& Product);
    TProductItem* GetBySymbol(const std::string& Symbol);
    // The product's sName, or the symbol itself when there is no such product.
    std::string GetSymbolName(const std::string& Symbol);
    double AmountToLots(const std::string& Symbol, int32_t Amount);
    // The profit rate a cross takes from its reference product: the Bid of a dollar-quoted product, 1 / Ask of
    // a dollar-based one; 0 (and a log line) for a product of another kind, 0 when there is none.
    double GetSymbolUSDPrice(const std::string& Symbol) const;
    // The margin rate a cross takes from its reference product: the mid price of a dollar-quoted product
    // rounded to 4 decimals; 0 (and a log line) for another kind, 0 when there is none.
    double GetCrossSymbolMUSDPrice(const std::string& Symbol) const;
    void OnTickUpdate(const TTickRec& Tick, bool& Changed) override;

    // The account's company parameters (set by the data module, not owned).
    TCompParams* CompParams = nullptr;
    int64_t LastUpdate() const { return FLastUpdate; }

private:
    int64_t FLastUpdate = 0;
};

class TCompParamItem : public TVeskCollectionItem
{
public:
    int32_t CanTrade = 0;
    double Comm = 0;
    double COMMCLOSE = 0;
    std::string CompId;
    int32_t FCOMMCAL = 0;
    double PrmBuy = 0;
    int32_t PRMCAL = 0;
    double PrmSell = 0;
    int32_t reserved_1 = 0;
    int32_t reserved_2 = 0;
    std::string reserved_3;
    std::string reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    std::string Symbol;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TCompParamItem"; }
};

class TCompParams : public TVeskCollectionT<TCompParamItem>
{
public:
    const char* ClassName() const override { return "TCompParams"; }

    TCompParamItem* GetItem(int Index) const { return Items(Index); }
    // The first item of that company and symbol (both ignoring case), under the lock.
    bool Find(const std::string& CompId, const std::string& Symbol, TCompParamItem*& Item);
    // The first matching item's CanTrade = 1; true when no item matches.
    bool CanTrade(const std::string& CompId, const std::string& Symbol);
};
