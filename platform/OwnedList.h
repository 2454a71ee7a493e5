#pragma once
// Index access of the owning item lists (a vector of unique pointers), with the platform's list-index error.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The item at Index; an index outside 0..count-1 raises std::out_of_range.
template <class T> T* OwnedListItem(const std::vector<std::unique_ptr<T>>& Items, int Index)
{
    if (Index < 0 || static_cast<size_t>(Index) >= Items.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return Items[static_cast<size_t>(Index)].get();
}

// The position of Item, or -1.
template <class T> int OwnedListIndexOf(const std::vector<std::unique_ptr<T>>& Items, const T* Item)
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == Item)
            return static_cast<int>(i);
    return -1;
}

// Reads the records that stand back to back in Buf's Len bytes into new items: Make gives an empty item,
// Read(Item, Data, Left, Used) fills it. All or nothing: when a record does not read (or takes no bytes)
// the result is false and Out is left empty, so the caller's list stays as it was.
template <class T, class TMake, class TRead>
bool ReadOwnedItems(const char* Buf, size_t Len, TMake Make, TRead Read, std::vector<std::unique_ptr<T>>& Out)
{
    std::vector<std::unique_ptr<T>> Items;
    for (size_t Pos = 0; Pos < Len;) {
        std::unique_ptr<T> Item = Make();
        size_t Used = 0;
        if (!Read(*Item, Buf + Pos, Len - Pos, Used) || Used == 0)
            return false;
        Items.push_back(std::move(Item));
        Pos += Used;
    }
    Out = std::move(Items);
    return true;
}
