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
