/*
 * Every count given to a Tbian passes through ClampCount, so Count stays within 0 .. Capacity and
 * always indexes inside the fixed Values buffer. The list owns its series and finds them by exact
 * name comparison, the first match winning.
 */
#include "bian.h"

#include <algorithm>

namespace {

int ClampCount(int Count)
{
    return std::clamp(Count, 0, Tbian::Capacity);
}

} // namespace

Tbian::Tbian(std::string Name, int Count)
    : Name(std::move(Name))
    , Count(ClampCount(Count))
    , Values(Capacity, 0.0)
{
}

void Tbian::Assign(const Tbian& Source)
{
    Name = Source.Name;
    SetData(Source.Values.data(), Source.Count);
}

void Tbian::SetData(const double* Values, int Count)
{
    this->Count = ClampCount(Count);
    // Assigning a series to itself passes its own buffer, and then only Count changes.
    if (Values != this->Values.data()) {
        std::copy_n(Values, this->Count, this->Values.begin());
    }
}

void Tbian::SetCount(int Count)
{
    this->Count = ClampCount(Count);
}

Tbian* TbianList::Find(std::string_view LowerName) const
{
    for (const auto& item : FItems) {
        if (item->Name == LowerName) {
            return item.get();
        }
    }
    return nullptr;
}

Tbian* TbianList::Add(std::unique_ptr<Tbian> Series)
{
    FItems.push_back(std::move(Series));
    return FItems.back().get();
}

void TbianList::Clear()
{
    FItems.clear();
}
