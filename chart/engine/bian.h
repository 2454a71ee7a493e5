// A named series of the formula engine (one 64-bit value per bar, bar 0 the oldest) and a list of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tbian
{
public:
    static constexpr int Capacity = 20000;

    // Name and count set, all Capacity values zero; Count is kept within 0 .. Capacity.
    Tbian(std::string Name, int Count);

    void Assign(const Tbian& Source);
    // Count := Count (kept within 0 .. Capacity), then the first Count values copied from Values.
    void SetData(const double* Values, int Count);
    void SetCount(int Count);

    std::string Name;
    std::int32_t Count = 0;
    // Allocated once with Capacity values, never resized, so appending a bar never reallocates.
    std::vector<double> Values;
};

// Series owned by a list, looked up by their lower-case names.
class TbianList
{
public:
    Tbian* Find(std::string_view LowerName) const;
    Tbian* Add(std::unique_ptr<Tbian> Series);
    void Clear();
    int Count() const { return int(FItems.size()); }
    Tbian* Item(int Index) const { return FItems[std::size_t(Index)].get(); }

private:
    std::vector<std::unique_ptr<Tbian>> FItems;
};
