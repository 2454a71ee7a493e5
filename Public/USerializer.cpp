/*
 * Moves property records between the serializer's own memory stream and caller buffers, streams,
 * files, ini sections and datasets. TSerializer writes or reads records through PropRecord into
 * its FStream, then copies the bytes out or checks what was consumed. Item and list methods each
 * make a short-lived serializer per call, so no stream state carries over between calls. List
 * loads collect every item in a side vector before the list adopts any, so a failure leaves the
 * list as it was. TCollectionEx owns its items through unique_ptr and sets each item's back
 * pointer when it makes or adopts one.
 */
#include "USerializer.h"

#include "IniFile.h"
#include "MemTable.h"
#include "OwnedList.h"
#include "UDbcs.h"
#include "USysDebugLog.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <stdexcept>

void TSerializer::WriteObject(const TRecordObject* Obj)
{
    if (Obj)
        PropRecord::WriteRecord(*Obj, FStream);
}

void TSerializer::ReadObject(TRecordObject* Obj)
{
    if (Obj)
        PropRecord::ReadRecord(*Obj, FStream);
}

bool TSerializer::WriteObjectToBuf(const TRecordObject* Obj, char* Buf, size_t MaxLen, size_t& Len)
{
    try {
        FStream.Clear();
        WriteObject(Obj);
        // The size is checked before any copy, so Buf is written only when the whole record fits.
        // For example, MaxLen 100 and a 120-byte record give false, with Buf and Len untouched.
        if (FStream.Size() > MaxLen)
            return false;
        // An empty record copies nothing and reports Len 0.
        if (FStream.Size())
            std::memcpy(Buf, FStream.Data(), FStream.Size());
        Len = FStream.Size();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TSerializer::ReadObjectFromBuf(TRecordObject* Obj, const char* Buf, size_t Len, size_t& Used)
{
    FStream.Clear();
    Used = 0;
    // A null Obj counts as success, with Used left at 0.
    if (!Obj)
        return true;
    try {
        return PropRecord::ReadRecordFromBuf(*Obj, Buf, Len, Used);
    } catch (const std::exception&) {
        return false;
    }
}

bool TSerializer::WriteObjectToStream(const TRecordObject* Obj, TMemoryStream& Stream)
{
    try {
        FStream.Clear();
        WriteObject(Obj);
        Stream.Write(FStream.Bytes());
        // Cleared again so the record's bytes do not stay in the serializer after they have been
        // handed to Stream.
        FStream.Clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TSerializer::LoadCollectionFromStream(TCollectionEx& List, const TMemoryStream& Stream)
{
    FStream.Clear();
    // The input is copied into the own stream so the caller's const stream is never repositioned,
    // then rewound so reading starts at its first byte.
    FStream.Write(Stream.Bytes());
    FStream.SetPosition(0);
    std::vector<std::unique_ptr<TCollectionItemEx>> Read;
    try {
        while (FStream.Position() < FStream.Size()) {
            const size_t Start = FStream.Position();
            // The item already points back at List but is owned only by this loop until AddItems,
            // so an early return destroys it.
            std::unique_ptr<TCollectionItemEx> Item = List.NewItem();
            ReadObject(Item.get());
            // A record that takes no bytes would never end the loop.
            if (FStream.Position() == Start)
                return false;
            Read.push_back(std::move(Item));
        }
    } catch (const std::exception&) {
        return false;
    }
    // Items join at the end, after any the list already held.
    List.AddItems(std::move(Read));
    return true;
}

bool TSerializer::LoadCollectionFromFile(TCollectionEx& List, const std::string& FileName)
{
    QFile File(QString::fromStdString(FileName));
    // Both a missing file and one that fails to open give false before anything is read.
    if (!File.exists() || !File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Bytes = File.readAll();
    File.close();
    return LoadCollectionFromStream(List, TMemoryStream(Bytes.toStdString()));
}

bool TSerializer::SaveCollectionToFile(const TCollectionEx& List, const std::string& FileName)
{
    FStream.Clear();
    for (int i = 0; i < List.GetCount(); ++i)
        WriteObject(List.GetItem(i));
    QSaveFile File(QString::fromStdString(FileName));
    if (!File.open(QIODevice::WriteOnly))
        return false;
    const auto Size = static_cast<qint64>(FStream.Size());
    // commit runs only after a full write. An uncommitted QSaveFile is discarded, so the target
    // file is replaced only by a complete new one.
    const bool Ok = File.write(FStream.Data(), Size) == Size && File.commit();
    FStream.Clear();
    return Ok;
}

namespace {

void CheckIniArguments(const std::string& FileName, const TRecordObject* Obj, const std::string& Section)
{
    if (FileName.empty())
        throw std::invalid_argument("FileName is null");
    if (Section.empty())
        throw std::invalid_argument("Section is null");
    if (!Obj)
        throw std::invalid_argument("obj is null");
}

} // namespace

bool TIniSerializer::LoadFromIni(const std::string& FileName, TRecordObject* Obj, const std::string& Section)
{
    CheckIniArguments(FileName, Obj, Section);
    const TPropTable& Table = Obj->GetPropTable();
    if (Table.Empty())
        return false;
    const TIniFile Ini(FileName);
    for (const TPropInfo& P : Table.Props()) {
        // Kinds that match none of the four branches are left untouched.
        if (IsIntegerKind(P.Kind))
            P.SetOrd(*Obj, Ini.ReadInteger(Section, P.Name, 0));
        else if (P.Kind == TPropKind::Enum)
            P.SetOrd(*Obj, Ini.ReadBool(Section, P.Name, false) ? 1 : 0);
        else if (IsFloatKind(P.Kind))
            P.SetFloat(*Obj, Ini.ReadFloat(Section, P.Name, 0));
        else if (IsTextKind(P.Kind))
            P.SetText(*Obj, Ini.ReadString(Section, P.Name, ""));
    }
    return true;
}

bool TIniSerializer::SaveToIni(const std::string& FileName, const TRecordObject* Obj, const std::string& Section)
{
    CheckIniArguments(FileName, Obj, Section);
    const TPropTable& Table = Obj->GetPropTable();
    if (Table.Empty())
        return false;
    TIniFile Ini(FileName);
    // With autosave off, each Write changes only the in-memory ini, and UpdateFile at the end
    // writes the file once.
    Ini.SetAutoSave(false);
    for (const TPropInfo& P : Table.Props()) {
        if (IsIntegerKind(P.Kind))
            Ini.WriteInteger(Section, P.Name, static_cast<int32_t>(P.GetOrd(*Obj)));
        else if (P.Kind == TPropKind::Enum)
            Ini.WriteBool(Section, P.Name, P.GetOrd(*Obj) != 0);
        else if (IsFloatKind(P.Kind))
            Ini.WriteFloat(Section, P.Name, static_cast<double>(P.GetFloat(*Obj)));
        else if (IsTextKind(P.Kind))
            Ini.WriteString(Section, P.Name, P.GetText(*Obj));
    }
    Ini.UpdateFile();
    return true;
}

int TCollectionItemEx::GetIndex() const
{
    // An item that has no collection gives -1.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TCollectionItemEx::AssignTo(TRecordObject& Dest) const
{
    PropRecord::AssignProps(*this, Dest);
}

void TCollectionItemEx::AssignExcept(const TRecordObject* Source, const std::vector<std::string>& Names)
{
    if (Source)
        PropRecord::AssignProps(*Source, *this, Names);
}

bool TCollectionItemEx::ReadObjectFromBuf(const char* Buf, size_t Len, size_t& Used)
{
    // A zero length fails here without building a serializer.
    if (Len == 0)
        return false;
    try {
        TSerializerObj Serializer;
        return Serializer.ReadObjectFromBuf(this, Buf, Len, Used);
    } catch (const std::exception&) {
        USysDebugLog::LogMsg("TCollectionItemEx.ReadObjectFromBuf Failed");
        return false;
    }
}

bool TCollectionItemEx::WriteObjectToBuf(char* Buf, size_t MaxLen, size_t& Len) const
{
    TSerializerObj Serializer;
    return Serializer.WriteObjectToBuf(this, Buf, MaxLen, Len);
}

bool TCollectionItemEx::WriteObjectToStream(TMemoryStream& Stream) const
{
    TSerializerObj Serializer;
    return Serializer.WriteObjectToStream(this, Stream);
}

TCollectionEx::TCollectionEx(TCollectionItemFactory ItemClass)
    : FItemClass(std::move(ItemClass))
{
}

TCollectionEx::~TCollectionEx() = default;

TCollectionItemEx* TCollectionEx::GetItem(int Index) const
{
    return OwnedListItem(FItems, Index);
}

int TCollectionEx::IndexOf(const TCollectionItemEx* Item) const
{
    return OwnedListIndexOf(FItems, Item);
}

std::unique_ptr<TCollectionItemEx> TCollectionEx::NewItem()
{
    std::unique_ptr<TCollectionItemEx> Item = FItemClass();
    // The back pointer is set before the item joins, so Collection and GetIndex work on an item
    // that is still pending.
    Item->FCollection = this;
    return Item;
}

TCollectionItemEx* TCollectionEx::Add()
{
    std::unique_ptr<TCollectionItemEx> Item = NewItem();
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

TCollectionItemEx* TCollectionEx::Insert(int Index)
{
    TCollectionItemEx* Item = Add();
    // Add appends, and the rotate moves that last element to Index. With 3 items, Insert(1) grows
    // the list to 4 and rotates [1,4) so the new item sits at 1 and the old 1 and 2 move to 2 and
    // 3. An Index below 0, or at or past the old count, leaves the item at the end.
    if (Index >= 0 && Index < GetCount() - 1)
        std::rotate(FItems.begin() + Index, FItems.end() - 1, FItems.end());
    return Item;
}

void TCollectionEx::Delete(int Index)
{
    // GetItem raises for a bad Index, so erase only ever sees a valid position.
    GetItem(Index);
    FItems.erase(FItems.begin() + Index);
}

void TCollectionEx::Clear()
{
    FItems.clear();
}

void TCollectionEx::AddItems(std::vector<std::unique_ptr<TCollectionItemEx>> Items, bool AtFront)
{
    for (auto& Item : Items) {
        // Each adopted item gets its back pointer here. With AtFront, items A then B end up as B,
        // A.
        Item->FCollection = this;
        if (AtFront)
            FItems.insert(FItems.begin(), std::move(Item));
        else
            FItems.push_back(std::move(Item));
    }
}

void TCollectionEx::LoadFromFile()
{
    TSerializerCollection Serializer;
    // The result is dropped: a missing or bad file leaves the list unchanged and reports nothing.
    Serializer.LoadCollectionFromFile(*this, FileName);
}

bool TCollectionEx::LoadFromStream(const TMemoryStream& Stream)
{
    TSerializerCollection Serializer;
    return Serializer.LoadCollectionFromStream(*this, Stream);
}

bool TCollectionEx::SaveToFile()
{
    TSerializerCollection Serializer;
    return Serializer.SaveCollectionToFile(*this, FileName);
}

bool TCollectionEx::ReadFromBuf(const char* Buf, size_t Len, bool ClearFirst, bool InsertAtFront)
{
    // The lock is held through the whole read and the list change. ReadOwnedItems fills Read with
    // items made by NewItem, each read through its own ReadObjectFromBuf.
    TListLock Guard(*this);
    std::vector<std::unique_ptr<TCollectionItemEx>> Read;
    if (!ReadOwnedItems(
            Buf, Len, [this] { return NewItem(); },
            [](TCollectionItemEx& Item, const char* Data, size_t Left, size_t& Used) {
                return Item.ReadObjectFromBuf(Data, Left, Used);
            },
            Read))
        return false;
    // Clearing waits until every record has been read, so a bad buffer keeps the old items.
    if (ClearFirst)
        Clear();
    AddItems(std::move(Read), InsertAtFront);
    return true;
}

bool TCollectionEx::WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const
{
    // This check runs before the lock is taken.
    if (FWriteItemLimit && FItems.size() > FWriteItemLimit)
        return false;
    TListLock Guard(*this);
    size_t Pos = 0;
    for (const auto& Item : FItems) {
        size_t Written = 0;
        // Each item writes at Pos into the space that is left. With MaxLen 100 and three 40-byte
        // records, the third item gets 20 bytes, fails, and Len comes back as 80.
        if (!Item->WriteObjectToBuf(Buf + Pos, MaxLen - Pos, Written)) {
            Len = Pos;
            USysDebugLog::LogFmt("%s  %s  Not enough buf  Count: %d  maxlen: %lld)", ClassName(), "WriteToBuf",
                                 GetCount(), static_cast<long long>(MaxLen));
            return false;
        }
        Pos += Written;
    }
    Len = Pos;
    return true;
}

bool TCollectionDBEx::SaveToDataSet(TMemTable* DataSet) const
{
    TListLock Guard(*this);
    // Every item is copied with no excluded names, in list order.
    return SaveRecordsToDataSet(DataSet, size_t(GetCount()),
                                [&](size_t i) { return ObjectToDataSet(GetItem(int(i)), DataSet); });
}

bool ObjectToDataSet(const TRecordObject* Obj, TMemTable* DataSet, const std::vector<std::string>& Except)
{
    if (!DataSet || !Obj || Obj->GetPropTable().Empty())
        return false;
    // Only a record opened by Append, Insert or Edit can take values.
    if (DataSet->State() != TDataSetState::Edit && DataSet->State() != TDataSetState::Insert)
        return false;
    for (const TPropInfo& P : Obj->GetPropTable().Props()) {
        // Names in Except are matched ignoring case.
        if (std::any_of(Except.begin(), Except.end(), [&](const std::string& N) { return SameText(N, P.Name); }))
            continue;
        TField* Field = DataSet->FindField(P.Name);
        if (!Field || Field->ReadOnly())
            continue;
        if (IsIntegerKind(P.Kind))
            Field->SetAsInteger(P.GetOrd(*Obj));
        else if (P.Kind == TPropKind::Enum)
            Field->SetAsBoolean(P.GetOrd(*Obj) != 0);
        else if (IsFloatKind(P.Kind))
            Field->SetAsFloat(static_cast<double>(P.GetFloat(*Obj)));
        else
            Field->SetAsString(P.GetText(*Obj));
    }
    return true;
}

bool SaveRecordsToDataSet(TMemTable* DataSet, size_t Count, const std::function<bool(size_t)>& CopyOne)
{
    if (!DataSet || !DataSet->Active())
        return false;
    for (size_t i = 0; i < Count; ++i) {
        DataSet->Append();
        if (!CopyOne(i)) {
            // Only the failing record is cancelled; records posted before it stay in the dataset.
            DataSet->Cancel();
            return false;
        }
        DataSet->Post();
    }
    return true;
}
