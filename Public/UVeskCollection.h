#pragma once
// The list base of the trading data model: owning, lockable lists of records that are sorted by any
// property, searched by a key property, read from and written to property records, copied to and from
// datasets and told of every price tick.

#include "UPropertyRecord.h"
#include "UTickRec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

class TMemTable;
class TVeskCollection;

// Base of every item of a TVeskCollection: subclasses add their record properties (public members named
// like the properties, listed in GetPropTable) and, where needed, overrides.
class TVeskCollectionItem : public TRecordObject
{
public:
    TVeskCollectionItem() = default;
    TVeskCollectionItem(const TVeskCollectionItem&) = delete;
    TVeskCollectionItem& operator=(const TVeskCollectionItem&) = delete;

    TVeskCollection* Collection() const { return FCollection; }
    // Serial number given when the item joined its collection; never reused, not persisted.
    int32_t ID() const { return FID; }
    // Position in the collection, -1 without one.
    int GetIndex() const;
    // Reports a change of this item (or of all items) when the collection is not inside an update.
    void Changed(bool AllItems);

    // Copies every property to the same-named property of Dest (std::invalid_argument when Dest lacks one).
    virtual void AssignTo(TRecordObject& Dest) const;
    void Assign(const TVeskCollectionItem& Source) { Source.AssignTo(*this); }
    virtual std::string GetDisplayName() const { return ClassName(); }
    // Moves the item to Index in its collection, then reports a change of all items.
    virtual void SetIndex(int Index);
    virtual void ItemChanged() { Changed(false); }
    // Copies Source's properties by name, leaving out Names (compared ignoring case).
    virtual void AssignExcept(const TRecordObject* Source, const std::vector<std::string>& Names);
    virtual void AssignToExcept(TVeskCollectionItem* Dest, const std::vector<std::string>& Names) const;
    // Reads the record from the start of Buf, never past Len; false when it is malformed or cut off.
    virtual bool ReadFromBuf(const char* Buf, size_t Len, size_t& Used);
    // False (nothing copied) when the record is longer than MaxLen.
    virtual bool WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const;
    // Sets every property that has a same-named field in the current record; false for a missing, closed
    // or empty dataset. A text that does not convert raises EConvertError.
    virtual bool LoadFromDataSet(TMemTable* DataSet);
    // Writes every property into the same-named field unless it is read-only; needs an open dataset in edit
    // or insert state. The caller appends and posts.
    virtual bool SaveToDataSet(TMemTable* DataSet) const;
    virtual bool SaveToDataSetExcept(TMemTable* DataSet, const std::vector<std::string>& Names) const;

private:
    friend class TVeskCollection;
    TVeskCollection* FCollection = nullptr;
    int32_t FID = 0;
};

// The item class of a collection: makes new items and tells whether an item may join.
struct TVeskItemClass
{
    std::function<std::unique_ptr<TVeskCollectionItem>()> Create;
    std::function<bool(const TVeskCollectionItem&)> IsA;
};

template <class TItem> TVeskItemClass VeskItemClass()
{
    static_assert(std::is_base_of_v<TVeskCollectionItem, TItem>);
    return { [] { return std::unique_ptr<TVeskCollectionItem>(new TItem()); },
             [](const TVeskCollectionItem& Item) { return dynamic_cast<const TItem*>(&Item) != nullptr; } };
}

class TVeskCollection
{
public:
    explicit TVeskCollection(TVeskItemClass ItemClass);
    TVeskCollection(const TVeskCollection&) = delete;
    TVeskCollection& operator=(const TVeskCollection&) = delete;
    // Destroys the items without running change hooks.
    virtual ~TVeskCollection();

    virtual const char* ClassName() const { return "TVeskCollection"; }

    bool AllowDuplicates() const { return FAllowDuplicates; }
    void SetAllowDuplicates(bool Value) { FAllowDuplicates = Value; }
    bool UseLock() const { return FUseLock; }
    void SetUseLock(bool Value) { FUseLock = Value; }
    bool Sorted() const { return FSorted; }
    const std::string& SortProp() const { return FSortProp; }
    int UpdateCount() const { return FUpdateCount; }

    // Clears, then adds a copy (by property names) of every item of Source in order.
    virtual void Assign(const TVeskCollection& Source);
    // Hook after an insertion.
    virtual void Added(TVeskCollectionItem* Item);
    // Change hook: Item is null when the list as a whole changed.
    virtual void Update(TVeskCollectionItem* Item);
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // By the kind of PropName: numbers numerically (floats within 1e-12), texts ignoring case; else 0.
    virtual int CompareItems(const TVeskCollectionItem* Item1, const TVeskCollectionItem* Item2, bool Ascending,
                             const std::string& PropName) const;
    // Reads records back to back up to Len. All records are read before any joins the list: a bad or cut-off
    // record gives false and leaves the list as it was (ClearFirst included). Re-sorts a sorted list.
    virtual bool ReadFromBuf(const char* Buf, size_t Len, bool ClearFirst = false);
    // Records in list order; false at the first that does not fit, Len = the bytes written so far.
    virtual bool WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const;
    // Clears, then one item per dataset record from the first; false for a missing or closed dataset.
    virtual bool LoadFromDataSet(TMemTable* DataSet);
    // Appends and posts one dataset record per item; false at the first item that fails.
    virtual bool SaveToDataSet(TMemTable* DataSet) const;
    virtual bool SaveToDataSetExcept(TMemTable* DataSet, const std::vector<std::string>& Names) const;
    // Quicksort by PropName (middle pivot, not stable); the list is sorted from then on.
    virtual void Sort(const std::string& PropName);
    // Called by the quote store for every accepted tick; set Changed when the list changed.
    virtual void OnTickUpdate(const TTickRec& Tick, bool& Changed);

    // A new item of the item class, appended.
    TVeskCollectionItem* Add();
    TVeskCollectionItem* Insert(int Index);
    // Null when the key exists and duplicates are not allowed; otherwise a new item at Find's index with
    // PropName set to Key.
    TVeskCollectionItem* AddByKey(const std::string& PropName, const std::string& Key);
    void Delete(int Index);
    void Clear();
    // Key search ignoring case. Sorted: bisection (re-sorting first when sorted by another property), Index =
    // the match or the insertion point. Unsorted: a full scan where the last match wins, Index 0 when none.
    bool Find(const std::string& PropName, const std::string& Key, int& Index, TVeskCollectionItem*& Item);
    int GetCount() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range "List index out of bounds (N)".
    TVeskCollectionItem* GetItem(int Index) const;
    int IndexOf(const TVeskCollectionItem* Item) const;

    void Lock() const;
    void Unlock() const;

    // Attaches an item (a new one, or one taken from another collection with RemoveItem); raises
    // std::invalid_argument "Invalid property value" for an item of another class.
    TVeskCollectionItem* InsertItem(std::unique_ptr<TVeskCollectionItem> Item);
    // Detaches an item and hands it to the caller.
    std::unique_ptr<TVeskCollectionItem> RemoveItem(TVeskCollectionItem* Item);

protected:
    // For lists that keep themselves sorted by a key from the start.
    void SetSorted(bool Value) { FSorted = Value; }
    void SetSortProp(const std::string& Value) { FSortProp = Value; }

private:
    friend class TVeskCollectionItem;
    void MoveItem(int CurIndex, int NewIndex);
    void Changed();

    TVeskItemClass FItemClass;
    std::vector<std::unique_ptr<TVeskCollectionItem>> FItems;
    mutable std::recursive_mutex FLock;
    int FUpdateCount = 0;
    int32_t FNextID = 0;
    bool FAllowDuplicates = false;
    bool FUseLock = true;
    bool FSorted = false;
    std::string FSortProp;
};

// The text of Obj's property PropName against Text, ignoring case and never splitting a double-byte
// character (<0, 0, >0); a property that is not a text reads as empty.
int ComparePropText(const TRecordObject* Obj, const std::string& PropName, const std::string& Text);
// True when Name equals one of Names ignoring case.
bool NameInList(const std::string& Name, const std::vector<std::string>& Names);

// A collection of one item class, without casts: class TProducts : public TVeskCollectionT<TProductItem>.
template <class TItem, class TBase = TVeskCollection> class TVeskCollectionT : public TBase
{
public:
    TVeskCollectionT()
        : TBase(VeskItemClass<TItem>())
    {
    }

    TItem* Add() { return static_cast<TItem*>(TBase::Add()); }
    TItem* Insert(int Index) { return static_cast<TItem*>(TBase::Insert(Index)); }
    TItem* AddByKey(const std::string& PropName, const std::string& Key)
    {
        return static_cast<TItem*>(TBase::AddByKey(PropName, Key));
    }
    TItem* Items(int Index) const { return static_cast<TItem*>(TBase::GetItem(Index)); }
    // The matching item or null.
    TItem* FindItem(const std::string& PropName, const std::string& Key)
    {
        int Index = 0;
        TVeskCollectionItem* Item = nullptr;
        return TBase::Find(PropName, Key, Index, Item) ? static_cast<TItem*>(Item) : nullptr;
    }
};
