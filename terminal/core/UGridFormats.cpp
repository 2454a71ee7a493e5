/*
 * Produces grid cell texts by choosing decimals and passing them to the grouped or plain amount
 * formatters, and builds language keys.
 */
#include "UGridFormats.h"

#include "ToolsUtils.h"
#include "USYSResources.h"
#include "UTextCodec.h"

std::string GridText(TSYSResources* Resources, const std::string& Section, const std::string& Key,
                     const char* DefaultUtf8)
{
    return Resources ? Resources->GetRes(Section, Key, FromUtf8(DefaultUtf8)) : FromUtf8(DefaultUtf8);
}

std::string GridTitleKey(std::string_view ClassName, int Index)
{
    return std::string(ClassName) + "_GridTitle(" + std::to_string(Index) + ")";
}

std::string LotsText(double Lots, bool Grouped)
{
    // A lot size of 0.05 gets 2 decimals and 0.25 gets 1; a negative value is also below 0.1 and
    // gets 2.
    const int Decimals = Lots < 0.1 ? 2 : 1;
    return Grouped ? FormatAmount(Decimals, false, "", Lots) : FormatAmountPlain(Decimals, false, "", Lots);
}

std::string PriceText(double Price, int Digits, bool BlankForZero, bool Grouped)
{
    return Grouped ? FormatAmount(Digits, BlankForZero, "", Price) : FormatAmountPlain(Digits, BlankForZero, "", Price);
}

std::string MoneyText(double Value, bool BlankForZero)
{
    return FormatAmount(2, BlankForZero, "", Value);
}
