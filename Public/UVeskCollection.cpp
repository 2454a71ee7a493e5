/*
 * Holds an owned, ordered list of property-record items and the operations shared by collections
 * built on it: adding, moving and removing items, sorting and finding by a named property, and
 * copying items to and from buffers and memory tables. Items enter the list through InsertItem,
 * which links each back to the collection and gives it a new ID; RemoveItem unlinks it. Change
 * notices go to the overridable Update and are held back while BeginUpdate calls outnumber
 * EndUpdate calls. Find keeps a sorted list sorted by the searched property and binary-searches
 * it.
 */
#include "UVeskCollection.h"

#include "MemTable.h"
#include "OwnedList.h"
#include "UDbcs.h"
#include "USerializer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The property of a name, looked up once per item class while a search walks a list.
class TPropCache
{
public:
    explicit TPropCache(const std::string& Name)
        : FName(Name)
    {
    }
    // The name is looked up again only when the item's property table differs from the last one,
    // so a list of one item class needs a single lookup.
    const TPropInfo* Get(const TRecordObject& Obj)
    {
        const TPropTable& Table = Obj.GetPropTable();
        if (&Table != FTable) {
            FTable = &Table;
            FInfo = Table.Find(FName);
        }
        return FInfo;
    }

private:
    // A reference to the caller's name, so the cache must not outlive that string.
    const std::string& FName;
    const TPropTable* FTable = nullptr;
    const TPropInfo* FInfo = nullptr;
};

// A String property is compared in place; a wide text through its bytes; any other kind reads as empty.
int CompareKeyText(const TRecordObject& Obj, const TPropInfo* Prop, std::string_view Text)
{
    if (Prop) {
        if (const std::string* S = Prop->GetStrRef(Obj))
            return CompareText(*S, Text);
        if (Prop->Kind == TPropKind::WideString)
            return CompareText(Prop->GetText(Obj), Text);
    }
    // A missing property, or one of another kind, compares as an empty text, so such items search
    // as if their key were empty.
    return CompareText({}, Text);
}

template <class T> int Sign(T A, T B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Equal within 1e-12 of the smaller magnitude (at least 1e-12); a NaN sorts first, so the order stays total.
int CompareFloats(long double A, long double B)
{
    if (std::isnan(A) || std::isnan(B))
        return Sign(!std::isnan(A), !std::isnan(B));
    // For A = 1000 and B = 1000.0000000001 the tolerance is 1e-9 and the difference 1e-10, so they
    // compare equal; near zero the floor of 1e-12 applies.
    const long double Eps = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12L, 1e-12L);
    if (std::fabs(A - B) <= Eps)
        return 0;
    return A < B ? -1 : 1;
}

using TItems = std::vector<std::unique_ptr<TVeskCollectionItem>>;

// The platform list's classic quicksort: middle pivot, indices moving inward, recursion on the left part and
// iteration on the right; not stable. The bounds tests only matter for a comparator that is not consistent.
template <class TCompare> void QuickSort(TItems& List, int L, int R, const TCompare& Compare)
{
    int I;
    do {
        I = L;
        int J = R;
        // The pivot is held as a pointer to the middle item, so it stays the same while swaps move
        // that item to another index.
        const TVeskCollectionItem* P = List[size_t(L + R) >> 1].get();
        do {
            while (I < R && Compare(List[size_t(I)].get(), P) < 0)
                ++I;
            while (J > L && Compare(List[size_t(J)].get(), P) > 0)
                --J;
            // Items equal to the pivot are swapped too, which stops both scans and keeps each part
            // shrinking.
            if (I <= J) {
                std::swap(List[size_t(I)], List[size_t(J)]);
                ++I;
                --J;
            }
        } while (I <= J);
        // The left part recurses; the right part becomes the next pass of the outer loop.
        if (L < J)
            QuickSort(List, L, J, Compare);
        L = I;
    } while (I < R);
}

} // namespace

int ComparePropText(const TRecordObject* Obj, const std::string& PropName, const std::string& Text)
{
    // A null object compares as an empty text.
    if (!Obj)
        return CompareText({}, Text);
    return CompareKeyText(*Obj, Obj->GetPropTable().Find(PropName), Text);
}

bool NameInList(const std::string& Name, const std::vector<std::string>& Names)
{
    return std::any_of(Names.begin(), Names.end(), [&](const std::string& N) { return SameText(N, Name); });
}

// ---- TVeskCollectionItem

int TVeskCollectionItem::GetIndex() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TVeskCollectionItem::Changed(bool AllItems)
{
    // Inside an update block no notice is sent; the closing EndUpdate sends one for the whole
    // list.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

void TVeskCollectionItem::AssignTo(TRecordObject& Dest) const
{
    PropRecord::AssignProps(*this, Dest);
}

void TVeskCollectionItem::SetIndex(int Index)
{
    const int Cur = GetIndex();
    // Nothing happens for an item outside a collection, a target outside 0..Count-1 or the item's
    // own index.
    if (Cur < 0 || Index < 0 || Index >= FCollection->GetCount() || Index == Cur)
        return;
    FCollection->MoveItem(Cur, Index);
    // Notifies for the whole list, as a move shifts every item in between.
    Changed(true);
}

void TVeskCollectionItem::AssignExcept(const TRecordObject* Source, const std::vector<std::string>& Names)
{
    if (Source)
        PropRecord::AssignProps(*Source, *this, Names);
}

void TVeskCollectionItem::AssignToExcept(TVeskCollectionItem* Dest, const std::vector<std::string>& Names) const
{
    if (Dest)
        Dest->AssignExcept(this, Names);
}

bool TVeskCollectionItem::ReadFromBuf(const char* Buf, size_t Len, size_t& Used)
{
    TSerializerObj Serializer;
    // Used reports how many bytes of Buf the item took, so items can be read one after another.
    return Serializer.ReadObjectFromBuf(this, Buf, Len, Used);
}

bool TVeskCollectionItem::WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const
{
    TSerializerObj Serializer;
    return Serializer.WriteObjectToBuf(this, Buf, MaxLen, Len);
}

bool TVeskCollectionItem::LoadFromDataSet(TMemTable* DataSet)
{
    // Only the data set's current record is read; an inactive or empty set gives false and changes
    // nothing.
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return false;
    for (const TPropInfo& P : GetPropTable().Props()) {
        const TField* Field = DataSet->FindField(P.Name);
        // Properties without a matching field keep their values.
        if (!Field)
            continue;
        if (IsIntegerKind(P.Kind))
            P.SetOrd(*this, Field->AsInteger());
        else if (P.Kind == TPropKind::Enum)
            P.SetOrd(*this, Field->AsBoolean() ? 1 : 0);
        else if (IsFloatKind(P.Kind))
            P.SetFloat(*this, Field->AsFloat());
        else
            P.SetText(*this, Field->AsString());
    }
    return true;
}

bool TVeskCollectionItem::SaveToDataSet(TMemTable* DataSet) const
{
    return ObjectToDataSet(this, DataSet);
}

bool TVeskCollectionItem::SaveToDataSetExcept(TMemTable* DataSet, const std::vector<std::string>& Names) const
{
    return ObjectToDataSet(this, DataSet, Names);
}

// ---- TVeskCollection

TVeskCollection::TVeskCollection(TVeskItemClass ItemClass)
    : FItemClass(std::move(ItemClass))
{
}

TVeskCollection::~TVeskCollection()
{
    // With the count already raised, Clear's own begin and end never bring it back to 0, so no
    // notice goes out during destruction.
    FUpdateCount = 1;
    Clear();
}

void TVeskCollection::Assign(const TVeskCollection& Source)
{
    if (&Source == this)
        return;
    // The whole copy sends one notice; the catch closes the block before rethrowing so the count
    // stays balanced, leaving the list partly copied.
    BeginUpdate();
    try {
        Clear();
        // Each new item comes from this collection's own item class and then takes the source
        // item's properties.
        for (const auto& Item : Source.FItems)
            Item->AssignTo(*Add());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVeskCollection::Added(TVeskCollectionItem*) { }

void TVeskCollection::Update(TVeskCollectionItem*) { }

void TVeskCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TVeskCollection::EndUpdate()
{
    if (--FUpdateCount == 0)
        Update(nullptr);
}

int TVeskCollection::CompareItems(const TVeskCollectionItem* Item1, const TVeskCollectionItem* Item2, bool Ascending,
                                  const std::string& PropName) const
{
    // Gives 0 when an item is null, one lacks the property or the two kinds differ; descending
    // order comes from swapping the items.
    if (!Item1 || !Item2)
        return 0;
    if (!Ascending)
        std::swap(Item1, Item2);
    const TPropInfo* P1 = Item1->GetPropTable().Find(PropName);
    const TPropInfo* P2 = Item2->GetPropTable().Find(PropName);
    if (!P1 || !P2 || P1->Kind != P2->Kind)
        return 0;
    if (IsIntegerKind(P1->Kind))
        return Sign(P1->GetOrd(*Item1), P2->GetOrd(*Item2));
    if (IsFloatKind(P1->Kind))
        return CompareFloats(P1->GetFloat(*Item1), P2->GetFloat(*Item2));
    if (P1->Kind == TPropKind::String)
        return CompareText(*P1->GetStrRef(*Item1), *P2->GetStrRef(*Item2));
    if (P1->Kind == TPropKind::WideString)
        return CompareText(P1->GetText(*Item1), P2->GetText(*Item2));
    return 0;
}

bool TVeskCollection::ReadFromBuf(const char* Buf, size_t Len, bool ClearFirst)
{
    // Items are read into a separate list first, so a buffer that fails to read leaves the
    // collection unchanged.
    TListLock Guard(*this);
    TItems Read;
    if (!ReadOwnedItems(
            Buf, Len, [this] { return FItemClass.Create(); },
            [](TVeskCollectionItem& Item, const char* Data, size_t Left, size_t& Used) {
                return Item.ReadFromBuf(Data, Left, Used);
            },
            Read))
        return false;
    if (ClearFirst)
        Clear();
    // Read items are appended in buffer order, then the list is re-sorted if it is kept sorted.
    for (auto& Item : Read)
        InsertItem(std::move(Item));
    if (FSorted && !FSortProp.empty())
        Sort(FSortProp);
    return true;
}

bool TVeskCollection::WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const
{
    TListLock Guard(*this);
    size_t Pos = 0;
    for (const auto& Item : FItems) {
        size_t Written = 0;
        // Each item writes after the bytes already written, into the room left; on failure Len
        // counts only the items written before.
        if (!Item->WriteToBuf(Buf + Pos, MaxLen - Pos, Written)) {
            Len = Pos;
            return false;
        }
        Pos += Written;
    }
    Len = Pos;
    return true;
}

bool TVeskCollection::LoadFromDataSet(TMemTable* DataSet)
{
    if (!DataSet || !DataSet->Active())
        return false;
    Clear();
    TListLock Guard(*this);
    bool Result = true;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // An item is added before its record is read, so a record that fails leaves that item in
        // the list, and the read stops there.
        if (!Add()->LoadFromDataSet(DataSet)) {
            Result = false;
            break;
        }
    }
    if (FSorted && !FSortProp.empty())
        Sort(FSortProp);
    return Result;
}

bool TVeskCollection::SaveToDataSet(TMemTable* DataSet) const
{
    TListLock Guard(*this);
    return SaveRecordsToDataSet(DataSet, FItems.size(), [&](size_t i) { return FItems[i]->SaveToDataSet(DataSet); });
}

bool TVeskCollection::SaveToDataSetExcept(TMemTable* DataSet, const std::vector<std::string>& Names) const
{
    TListLock Guard(*this);
    return SaveRecordsToDataSet(DataSet, FItems.size(),
                                [&](size_t i) { return FItems[i]->SaveToDataSetExcept(DataSet, Names); });
}

void TVeskCollection::Sort(const std::string& PropName)
{
    // The property is remembered even for an empty list, so later reads and Find keep to it.
    FSortProp = PropName;
    TListLock Guard(*this);
    if (!FItems.empty())
        QuickSort(FItems, 0, GetCount() - 1, [&](const TVeskCollectionItem* A, const TVeskCollectionItem* B) {
            return CompareItems(A, B, true, PropName);
        });
    FSorted = true;
}

void TVeskCollection::OnTickUpdate(const TTickRec&, bool&) { }

TVeskCollectionItem* TVeskCollection::Add()
{
    return InsertItem(FItemClass.Create());
}

TVeskCollectionItem* TVeskCollection::Insert(int Index)
{
    // The item is added at the end and then moved; an Index outside the list leaves it at the end.
    TVeskCollectionItem* Item = Add();
    Item->SetIndex(Index);
    return Item;
}

TVeskCollectionItem* TVeskCollection::AddByKey(const std::string& PropName, const std::string& Key)
{
    int Index = 0;
    TVeskCollectionItem* Found = nullptr;
    // A found key with duplicates not allowed adds nothing and gives null; otherwise Index is the
    // sorted insertion point, or for an unsorted list the last match or 0.
    if (Find(PropName, Key, Index, Found) && !FAllowDuplicates)
        return nullptr;
    TVeskCollectionItem* Item = Insert(Index);
    if (const TPropInfo* P = Item->GetPropTable().Find(PropName))
        P->SetText(*Item, Key);
    return Item;
}

void TVeskCollection::Delete(int Index)
{
    // The item handed back by RemoveItem is not kept, so it is destroyed here.
    RemoveItem(GetItem(Index));
}

void TVeskCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    // Removing from the back each time avoids a search, as RemoveItem checks the last item first.
    while (!FItems.empty())
        RemoveItem(FItems.back().get());
    EndUpdate();
}

bool TVeskCollection::Find(const std::string& PropName, const std::string& Key, int& Index, TVeskCollectionItem*& Item)
{
    Item = nullptr;
    TPropCache Prop(PropName);
    if (FSorted) {
        // A sorted list is re-sorted by the searched property first, so the binary search walks
        // the order it compares by.
        if (!SameText(FSortProp, PropName))
            Sort(PropName);
        int L = 0;
        int H = GetCount() - 1;
        while (L <= H) {
            const int I = (L + H) / 2;
            TVeskCollectionItem* Cur = FItems[size_t(I)].get();
            const int C = CompareKeyText(*Cur, Prop.Get(*Cur), Key);
            if (C == 0) {
                Index = I;
                Item = Cur;
                return true;
            }
            // C > 0 means the item's key sorts after Key, so the search goes left.
            if (C > 0)
                H = I - 1;
            else
                L = I + 1;
        }
        // On a miss L is where Key would go to keep the order: for keys A, C, E and Key D, L ends
        // at 2.
        Index = L;
        return false;
    }
    Index = 0;
    // An unsorted list is walked to the end, so the last matching item is the one returned.
    for (size_t i = 0; i < FItems.size(); ++i) {
        TVeskCollectionItem* Cur = FItems[i].get();
        if (CompareKeyText(*Cur, Prop.Get(*Cur), Key) == 0) {
            Index = static_cast<int>(i);
            Item = Cur;
        }
    }
    return Item != nullptr;
}

TVeskCollectionItem* TVeskCollection::GetItem(int Index) const
{
    return OwnedListItem(FItems, Index);
}

int TVeskCollection::IndexOf(const TVeskCollectionItem* Item) const
{
    return OwnedListIndexOf(FItems, Item);
}

void TVeskCollection::Lock() const
{
    if (FUseLock)
        FLock.lock();
}

void TVeskCollection::Unlock() const
{
    if (FUseLock)
        FLock.unlock();
}

TVeskCollectionItem* TVeskCollection::InsertItem(std::unique_ptr<TVeskCollectionItem> Item)
{
    // An item not of the collection's item class throws before the list changes.
    if (!Item || !FItemClass.IsA(*Item))
        throw std::invalid_argument("Invalid property value");
    TVeskCollectionItem* P = Item.get();
    FItems.push_back(std::move(Item));
    P->FCollection = this;
    // IDs rise with each insertion and are not reset by Clear or RemoveItem.
    P->FID = FNextID++;
    Added(P);
    Changed();
    return P;
}

std::unique_ptr<TVeskCollectionItem> TVeskCollection::RemoveItem(TVeskCollectionItem* Item)
{
    if (!Item || Item->FCollection != this)
        return nullptr;
    // The last item is the common case (Clear, a list emptied from its end).
    const int Index = !FItems.empty() && FItems.back().get() == Item ? GetCount() - 1 : IndexOf(Item);
    if (Index < 0)
        return nullptr;
    std::unique_ptr<TVeskCollectionItem> Out = std::move(FItems[size_t(Index)]);
    // Erasing shifts the later items down by one.
    FItems.erase(FItems.begin() + Index);
    Out->FCollection = nullptr;
    Changed();
    return Out;
}

void TVeskCollection::MoveItem(int CurIndex, int NewIndex)
{
    // Both indices must already be in range; SetIndex checks them before calling.
    std::unique_ptr<TVeskCollectionItem> Item = std::move(FItems[size_t(CurIndex)]);
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, std::move(Item));
}

void TVeskCollection::Changed()
{
    // Update(nullptr) is the whole-list notice; Added and Update do nothing here, so only a
    // subclass that overrides them acts on the notices.
    if (FUpdateCount == 0)
        Update(nullptr);
}
