#pragma once
// The cell texts the account and quote grids share: title keys, lots, prices and money amounts.

#include <string>
#include <string_view>

class TSYSResources;

// The language text of Key in Section (learned with the default when missing); the UTF-8 default when there
// is no language list.
std::string GridText(TSYSResources* Resources, const std::string& Section, const std::string& Key,
                     const char* DefaultUtf8);
// "<class name>_GridTitle(<index>)", the language key of a grid's column (or row) title.
std::string GridTitleKey(std::string_view ClassName, int Index);
// Lots with 2 decimals below 0.1 lot, else 1; zero shown.
std::string LotsText(double Lots, bool Grouped);
// A price with the product's decimals.
std::string PriceText(double Price, int Digits, bool BlankForZero, bool Grouped = false);
// An amount of money with 2 decimals and thousands separators.
std::string MoneyText(double Value, bool BlankForZero);
