#pragma once
// The property-record serializer, the ini loader and the lockable list bases that keep records in files,
// streams, byte buffers and datasets.

#include "TMemoryStream.h"
#include "UPropertyRecord.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TMemTable;
class TCollectionEx;

// Writes and reads property records. Its own stream is emptied at the start of each buffer or object
// operation, so one serializer can serve several calls in a row.
class TSerializer
{
public:
    TMemoryStream& Stream() { return FStream; }

    // Appends Obj's record at the own stream's position (nothing for a null Obj or an empty table).
    void WriteObject(const TRecordObject* Obj);
    // Reads one record at the own stream's position; raises EReadError on malformed or short data.
    void ReadObject(TRecordObject* Obj);
    // False (Buf untouched) when the record is longer than MaxLen.
    bool WriteObjectToBuf(const TRecordObject* Obj, char* Buf, size_t MaxLen, size_t& Len);
    // Reads one record from the start of Buf, never past Len; Used = the bytes it took.
    bool ReadObjectFromBuf(TRecordObject* Obj, const char* Buf, size_t Len, size_t& Used);
    bool WriteObjectToStream(const TRecordObject* Obj, TMemoryStream& Stream);

    // Appends one item per record of Stream (from its start). Every record is read before any item joins
    // List: on a bad record the result is false and List is as it was.
    bool LoadCollectionFromStream(TCollectionEx& List, const TMemoryStream& Stream);
    // False for a missing or unreadable file, otherwise the result of LoadCollectionFromStream.
    bool LoadCollectionFromFile(TCollectionEx& List, const std::string& FileName);
    // Writes every item's record in list order; the old file stays whole when the new one cannot be written.
    bool SaveCollectionToFile(const TCollectionEx& List, const std::string& FileName);

private:
    TMemoryStream FStream;
};

// The same serializer, named for its use on single items and on whole lists.
class TSerializerObj : public TSerializer
{
};
class TSerializerCollection : public TSerializer
{
};

// Fills an object's properties from one section of an ini file; a missing key gives the property's default.
class TIniSerializer
{
public:
    // Raises std::invalid_argument "FileName is null", "Section is null" or "obj is null" (tested in that
    // order); false when Obj's class has no properties.
    bool LoadFromIni(const std::string& FileName, TRecordObject* Obj, const std::string& Section);
    // The reverse: one key per property in table order, in one write (other sections and keys stay). The same
    // argument errors; EIniFileException when the file cannot be written.
    bool SaveToIni(const std::string& FileName, const TRecordObject* Obj, const std::string& Section);
};

// Base of the items of a TCollectionEx: a record object that copies itself by property names and reads and
// writes its own record.
class TCollectionItemEx : public TRecordObject
{
public:
    TCollectionItemEx() = default;
    TCollectionItemEx(const TCollectionItemEx&) = delete;
    TCollectionItemEx& operator=(const TCollectionItemEx&) = delete;

    TCollectionEx* Collection() const { return FCollection; }
    int GetIndex() const;

    // Copies every property to the same-named property of Dest (std::invalid_argument when Dest lacks one).
    virtual void AssignTo(TRecordObject& Dest) const;
    void Assign(const TCollectionItemEx& Source) { Source.AssignTo(*this); }
    // Copies Source's properties into this item, leaving out Names (compared ignoring case).
    virtual void AssignExcept(const TRecordObject* Source, const std::vector<std::string>& Names);
    // False at once when Len is 0; logs "TCollectionItemEx.ReadObjectFromBuf Failed" for an error that escapes.
    virtual bool ReadObjectFromBuf(const char* Buf, size_t Len, size_t& Used);
    virtual bool WriteObjectToBuf(char* Buf, size_t MaxLen, size_t& Len) const;
    virtual bool WriteObjectToStream(TMemoryStream& Stream) const;

private:
    friend class TCollectionEx;
    TCollectionEx* FCollection = nullptr;
};

// The item class of a list: makes a new, unattached item.
using TCollectionItemFactory = std::function<std::unique_ptr<TCollectionItemEx>()>;

// An owning, lockable list of records that loads and saves itself to files, streams and byte buffers.
class TCollectionEx
{
public:
    explicit TCollectionEx(TCollectionItemFactory ItemClass);
    TCollectionEx(const TCollectionEx&) = delete;
    TCollectionEx& operator=(const TCollectionEx&) = delete;
    virtual ~TCollectionEx();

    // The list's class name, used in its log lines.
    virtual const char* ClassName() const { return "TCollectionEx"; }

    // The file of LoadFromFile and SaveToFile.
    std::string FileName;

    int GetCount() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range "List index out of bounds (N)".
    TCollectionItemEx* GetItem(int Index) const;
    int IndexOf(const TCollectionItemEx* Item) const;
    TCollectionItemEx* Add();
    TCollectionItemEx* Insert(int Index);
    void Delete(int Index);
    void Clear();
    // A new item of the list's item class, not yet in the list.
    std::unique_ptr<TCollectionItemEx> NewItem();
    // Takes the items over in their order, appended or, with AtFront, each put at position 0 (so reversed).
    void AddItems(std::vector<std::unique_ptr<TCollectionItemEx>> Items, bool AtFront = false);

    // A missing file is ignored; the list is not cleared.
    virtual void LoadFromFile();
    virtual bool LoadFromStream(const TMemoryStream& Stream);
    virtual bool SaveToFile();
    // Reads records back to back up to Len. All records are read before any joins the list: a bad or cut-off
    // record gives false and leaves the list as it was (ClearFirst included).
    virtual bool ReadFromBuf(const char* Buf, size_t Len, bool ClearFirst = false, bool InsertAtFront = false);
    // Writes the records in list order; on overflow false, a log line, and Len = the bytes that fitted.
    virtual bool WriteToBuf(char* Buf, size_t MaxLen, size_t& Len) const;

    void Lock() const { FLock.lock(); }
    void Unlock() const { FLock.unlock(); }

protected:
    // WriteToBuf of a list with more than Limit items gives false at once (0: no limit).
    void SetWriteItemLimit(size_t Limit) { FWriteItemLimit = Limit; }

private:
    TCollectionItemFactory FItemClass;
    std::vector<std::unique_ptr<TCollectionItemEx>> FItems;
    mutable std::recursive_mutex FLock;
    size_t FWriteItemLimit = 0;
};

// Holds a list's lock for a scope (any list with Lock and Unlock).
template <class TList> class TListLock
{
public:
    explicit TListLock(const TList& List)
        : FList(List)
    {
        FList.Lock();
    }
    ~TListLock() { FList.Unlock(); }
    TListLock(const TListLock&) = delete;
    TListLock& operator=(const TListLock&) = delete;

private:
    const TList& FList;
};

// Items of lists that can write themselves into datasets.
class TCollectionDBItem : public TCollectionItemEx
{
};

class TCollectionDBEx : public TCollectionEx
{
public:
    using TCollectionEx::TCollectionEx;
    const char* ClassName() const override { return "TCollectionDBEx"; }
    // Appends and posts one dataset record per item in order; false at the first item that does not copy.
    virtual bool SaveToDataSet(TMemTable* DataSet) const;
};

// Copies Obj's properties into the same-named, writable fields of DataSet's current record. Acts only on a
// present, open dataset in edit or insert state and an Obj with properties; true when it acted.
bool ObjectToDataSet(const TRecordObject* Obj, TMemTable* DataSet, const std::vector<std::string>& Except = {});

// Appends Count records to DataSet, filling record I by CopyOne(I) and posting it; stops with false at the
// first CopyOne that gives false (that record is cancelled). False for a missing or closed dataset.
bool SaveRecordsToDataSet(TMemTable* DataSet, size_t Count, const std::function<bool(size_t)>& CopyOne);

// A list of one item class, without casts: TCollectionExT<TMailItem> or TCollectionExT<TFundItem, TCollectionDBEx>.
template <class TItem, class TBase = TCollectionEx> class TCollectionExT : public TBase
{
public:
    TCollectionExT()
        : TBase([] { return std::unique_ptr<TCollectionItemEx>(new TItem()); })
    {
    }

    TItem* Add() { return static_cast<TItem*>(TBase::Add()); }
    TItem* Insert(int Index) { return static_cast<TItem*>(TBase::Insert(Index)); }
    TItem* Items(int Index) const { return static_cast<TItem*>(TBase::GetItem(Index)); }
};
