#pragma once
// An in-memory table with typed, named fields: the dataset stand-in that the lists copy records into and
// the account statements are built from.

#include "SysUtils.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A dataset operation in the wrong state, or an unknown field.
class EDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TFieldType { String, Integer, Float, DateTime, Boolean };

enum class TDataSetState { Inactive, Browse, Edit, Insert };

class TMemTable;

class TField
{
public:
    const std::string& FieldName() const { return FName; }
    TFieldType DataType() const { return FType; }
    // Longest text of a String field (0: no limit); longer texts are cut to it.
    int Size() const { return FSize; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    // The current record's value; an empty value reads as 0, false or "".
    bool IsNull() const;
    int64_t AsInteger() const;
    double AsFloat() const;
    std::string AsString() const;
    bool AsBoolean() const;
    // Set values need edit or insert state and a writable field; texts are converted to the field's type.
    void SetAsInteger(int64_t Value);
    void SetAsFloat(double Value);
    void SetAsString(const std::string& Value);
    void SetAsBoolean(bool Value);

private:
    friend class TMemTable;
    using TValue = std::variant<std::monostate, int64_t, double, std::string, bool>;
    TField(TMemTable& Table, size_t Index, std::string Name, TFieldType Type, int Size);
    const TValue& Value() const;
    void Store(TValue Value);

    TMemTable& FTable;
    size_t FIndex;
    std::string FName;
    TFieldType FType;
    int FSize;
    bool FReadOnly = false;
};

class TMemTable
{
public:
    TMemTable();
    ~TMemTable();
    TMemTable(const TMemTable&) = delete;
    TMemTable& operator=(const TMemTable&) = delete;

    // Field definitions: only while the table is closed.
    void ClearFields();
    TField& AddField(const std::string& Name, TFieldType Type, int Size = 0);
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField& Fields(int Index) const;
    // Field names are matched ignoring case; FindField gives null, FieldByName raises EDatabaseError.
    TField* FindField(const std::string& Name) const;
    TField& FieldByName(const std::string& Name) const;

    // Opening keeps no rows of an earlier opening.
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    TDataSetState State() const { return FState; }

    // Append posts a pending edit first; Post stores the record, Cancel drops it.
    void Append();
    void Edit();
    void Post();
    void Cancel();

    void First();
    void Next();
    bool Eof() const;
    bool IsEmpty() const { return FRows.empty(); }
    int RecordCount() const { return static_cast<int>(FRows.size()); }
    // The current record's position from 0, -1 on an empty table.
    int RecNo() const;

    // Sorts the rows by one field, ascending (texts by bytes), equal rows keeping their order; goes to the first.
    void SortOn(const std::string& FieldName);

private:
    friend class TField;
    using TRow = std::vector<TField::TValue>;
    void CheckActive() const;
    void CheckBrowse();
    const TField::TValue& CurrentValue(size_t Field) const;
    void SetCurrentValue(size_t Field, TField::TValue Value);

    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TRow> FRows;
    TRow FBuffer; // the record being edited or inserted
    size_t FCurrent = 0;
    bool FEof = true;
    TDataSetState FState = TDataSetState::Inactive;
};
