#pragma once
// Record properties of the data classes and the untagged binary property record built from them.
// Each data class declares its properties once, in a static table; the table is sorted by the
// record order rule (bytes ANDed with 0xDF, a prefix first), which every file and link depends on.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class TMemoryStream;

enum class TPropKind : uint8_t {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Enum, // 4 bytes, the ordinal in the first; a bool or uint8_t member
    Int64,
    Single,
    Double,
    Extended, // 10 bytes x87; a long double member
    Comp,     // a double member, written as a rounded int64
    Currency, // a double member, written as int64 of value x 10000
    DateTime, // a double member: days since 1899-12-30
    String,   // a std::string member: int32 length + bytes
    WideString // a std::u16string member: int32 count + UTF-16 units
};

bool IsIntegerKind(TPropKind Kind);
bool IsFloatKind(TPropKind Kind);
bool IsTextKind(TPropKind Kind);

class TRecordObject;

// Members are held as pointers to members of TRecordObject (a static_cast of the derived class's
// member pointer, valid because every data class derives from TRecordObject without virtual bases).
using TMemberPtr = std::variant<int8_t TRecordObject::*, uint8_t TRecordObject::*, int16_t TRecordObject::*,
                                uint16_t TRecordObject::*, int32_t TRecordObject::*, uint32_t TRecordObject::*,
                                bool TRecordObject::*, int64_t TRecordObject::*, float TRecordObject::*,
                                double TRecordObject::*, long double TRecordObject::*, std::string TRecordObject::*,
                                std::u16string TRecordObject::*>;

// A property value in its widest form: ordinals as int64, floats as long double, texts as bytes.
using TPropValue = std::variant<int64_t, long double, std::string, std::u16string>;

struct TPropInfo
{
    std::string Name;
    TPropKind Kind;
    TMemberPtr Member;

    TPropValue Get(const TRecordObject& Obj) const;
    void Set(TRecordObject& Obj, const TPropValue& Value) const;
    // Ordinal kinds as int64, float kinds truncated toward zero, texts 0.
    int64_t GetOrd(const TRecordObject& Obj) const;
    void SetOrd(TRecordObject& Obj, int64_t Value) const;
    // Float kinds; ordinal kinds converted; texts 0.
    long double GetFloat(const TRecordObject& Obj) const;
    void SetFloat(TRecordObject& Obj, long double Value) const;
    // The text of a String property without a copy; nullptr for other kinds.
    const std::string* GetStrRef(const TRecordObject& Obj) const;
    // Text kinds (a wide text as UTF-8); "" for other kinds.
    std::string GetText(const TRecordObject& Obj) const;
    void SetText(TRecordObject& Obj, const std::string& Value) const;
};

// The record order: bytes compared with each ANDed with 0xDF, unsigned; a prefix before a longer name.
int ComparePropNames(std::string_view A, std::string_view B);

class TPropTable
{
public:
    // Props of the class itself; Base (may be null) gives the inherited ones.
    TPropTable(std::initializer_list<TPropInfo> Props, const TPropTable* Base = nullptr);

    const std::vector<TPropInfo>& Props() const { return FProps; }
    bool Empty() const { return FProps.empty(); }
    // Case-insensitive (ASCII) lookup by name; nullptr when absent.
    const TPropInfo* Find(std::string_view Name) const;

private:
    std::vector<TPropInfo> FProps; // in record order
};

// Base of every class with record properties.
class TRecordObject
{
public:
    virtual ~TRecordObject() = default;
    virtual const TPropTable& GetPropTable() const = 0;
    virtual const char* ClassName() const = 0;
};

namespace PropRecord_Detail {
template <class M> constexpr TPropKind DefaultKind()
{
    if constexpr (std::is_same_v<M, int8_t>)
        return TPropKind::Int8;
    else if constexpr (std::is_same_v<M, uint8_t>)
        return TPropKind::UInt8;
    else if constexpr (std::is_same_v<M, int16_t>)
        return TPropKind::Int16;
    else if constexpr (std::is_same_v<M, uint16_t>)
        return TPropKind::UInt16;
    else if constexpr (std::is_same_v<M, int32_t>)
        return TPropKind::Int32;
    else if constexpr (std::is_same_v<M, uint32_t>)
        return TPropKind::UInt32;
    else if constexpr (std::is_same_v<M, bool>)
        return TPropKind::Enum;
    else if constexpr (std::is_same_v<M, int64_t>)
        return TPropKind::Int64;
    else if constexpr (std::is_same_v<M, float>)
        return TPropKind::Single;
    else if constexpr (std::is_same_v<M, double>)
        return TPropKind::Double;
    else if constexpr (std::is_same_v<M, long double>)
        return TPropKind::Extended;
    else if constexpr (std::is_same_v<M, std::string>)
        return TPropKind::String;
    else if constexpr (std::is_same_v<M, std::u16string>)
        return TPropKind::WideString;
    else
        static_assert(sizeof(M) == 0, "no record kind for this member type");
}
// Raises std::logic_error when Kind does not fit the member's type.
void CheckKind(TPropKind Kind, const TMemberPtr& Member, const char* Name);
} // namespace PropRecord_Detail

// One table entry: Prop("Symbol", &TSymbolTicks::Symbol), or with a kind that the type alone does not
// tell: Prop("OpenTime", &TCustBillItem::OpenTime, TPropKind::DateTime).
template <class T, class M> TPropInfo Prop(const char* Name, M T::* Member)
{
    static_assert(std::is_base_of_v<TRecordObject, T>);
    return TPropInfo{Name, PropRecord_Detail::DefaultKind<M>(), static_cast<M TRecordObject::*>(Member)};
}
template <class T, class M> TPropInfo Prop(const char* Name, M T::* Member, TPropKind Kind)
{
    static_assert(std::is_base_of_v<TRecordObject, T>);
    TPropInfo Info{Name, Kind, static_cast<M TRecordObject::*>(Member)};
    PropRecord_Detail::CheckKind(Kind, Info.Member, Name);
    return Info;
}

// The byte codec of one record. Writing appends to Stream at its position; reading starts at its position.
// Read errors raise EReadError: "Stream read error" for short data, and for a string length larger than the
// stream's total size "Stream read error: Invalid string length \"N".
namespace PropRecord {
void WriteRecord(const TRecordObject& Obj, TMemoryStream& Stream);
void ReadRecord(TRecordObject& Obj, TMemoryStream& Stream);
// Reads straight from a caller's buffer: never past Len; false on a short value or a text longer than
// the bytes left. Used = bytes the record took.
bool ReadRecordFromBuf(TRecordObject& Obj, const char* Buf, size_t Len, size_t& Used);
// Copies every property of Src to the same-named property of Dst (ordinals as ordinals, floats as floats,
// texts as texts), leaving out Except (compared ignoring case). A name Dst lacks raises std::invalid_argument.
void AssignProps(const TRecordObject& Src, TRecordObject& Dst, const std::vector<std::string>& Except = {});
} // namespace PropRecord
