/*
 * Implements the record-property machinery: typed get and set through a member-pointer variant,
 * name ordering and lookup, and the binary record codec. TPropTable holds each class's TPropInfo
 * entries sorted by ComparePropNames. WriteRecord and ReadProps both walk that order and emit or
 * consume one fixed-layout value per kind, so the table order is the byte layout. Reading goes
 * through TReader over a raw byte range, which serves both ReadRecord (stream, raising EReadError)
 * and ReadRecordFromBuf (caller buffer, returning false). The Get and Set family converts between
 * the widest value forms and each member type, and out-of-range floats become 0.
 */
#include "UPropertyRecord.h"

#include "TMemoryStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

// Values are memcpy'd between members and record bytes with no byte swapping, so the host byte
// order must match the little-endian record layout.
static_assert(std::endian::native == std::endian::little, "records are little-endian and copied as they stand");
// Extended values copy the first ExtendedSize bytes of a long double, which is the whole x87 value
// only when long double has a 64-bit mantissa.
static_assert(std::numeric_limits<long double>::digits == 64, "extended values need the x87 80-bit format");

namespace {

constexpr size_t ExtendedSize = 10;

// Property names are ASCII identifiers.
bool SameName(std::string_view A, std::string_view B)
{
    // Lowers only ASCII A to Z, so names match ignoring ASCII case; ComparePropNames instead masks
    // with 0xDF, which also treats pairs such as '@' and '`' as equal.
    auto Low = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [&](char a, char b) { return Low(a) == Low(b); });
}

// Resolves a member pointer of a known type; std::get raises std::bad_variant_access if Member
// holds another type, so callers use it only where the kind pins the member type.
template <class M> M& Ref(TRecordObject& Obj, const TMemberPtr& Member)
{
    return Obj.*std::get<M TRecordObject::*>(Member);
}
template <class M> const M& Ref(const TRecordObject& Obj, const TMemberPtr& Member)
{
    return Obj.*std::get<M TRecordObject::*>(Member);
}

// Reads values either from a stream (raising) or from a bounded buffer (reporting).
class TReader
{
public:
    TReader(const char* Buf, size_t Len, size_t Total) : FBuf(Buf), FLen(Len), FTotal(Total) {}

    // Copies Count bytes and advances; with too few bytes left it returns false and leaves the
    // position unchanged. Comparing against FLen - FPos rather than FPos + Count cannot overflow.
    bool Take(void* Dst, size_t Count)
    {
        if (Count > FLen - FPos)
            return false;
        std::memcpy(Dst, FBuf + FPos, Count);
        FPos += Count;
        return true;
    }
    // Like Take, but returns a pointer into the buffer instead of copying; the pointer lives only
    // as long as the caller's buffer.
    const char* Peek(size_t Count)
    {
        if (Count > FLen - FPos)
            return nullptr;
        const char* P = FBuf + FPos;
        FPos += Count;
        return P;
    }
    size_t Pos() const { return FPos; }
    size_t Left() const { return FLen - FPos; }
    // The whole stream's size, used only by the non-strict text length check.
    size_t Total() const { return FTotal; }

private:
    const char* FBuf;
    size_t FLen;
    size_t FTotal;
    size_t FPos = 0;
};

enum class TReadStatus { Ok, Short, BadLength };

struct TReadResult
{
    TReadStatus Status = TReadStatus::Ok;
    // The raw length read from the record, kept for the error text.
    int32_t BadLength = 0;
};

// Strict: a text length is checked against the bytes left (the buffer reader); otherwise against the
// stream's total size, as the stream reader does, and a short read follows.
TReadResult ReadProps(TRecordObject& Obj, TReader& R, bool Strict)
{
    // Reads one value per property in table order, with no tags or separators; on failure it
    // returns at once, leaving the earlier properties already set on Obj.
    for (const TPropInfo& P : Obj.GetPropTable().Props()) {
        auto Short = [] { return TReadResult{TReadStatus::Short, 0}; };
        switch (P.Kind) {
        case TPropKind::Int8:
        case TPropKind::UInt8: {
            uint8_t V;
            if (!R.Take(&V, 1))
                return Short();
            // Signed kinds sign-extend through the narrow type: the byte 0xFF gives -1 for Int8
            // and 255 for UInt8.
            P.SetOrd(Obj, P.Kind == TPropKind::Int8 ? int64_t(int8_t(V)) : int64_t(V));
            break;
        }
        case TPropKind::Int16:
        case TPropKind::UInt16: {
            uint16_t V;
            if (!R.Take(&V, 2))
                return Short();
            P.SetOrd(Obj, P.Kind == TPropKind::Int16 ? int64_t(int16_t(V)) : int64_t(V));
            break;
        }
        case TPropKind::Int32:
        case TPropKind::UInt32: {
            uint32_t V;
            if (!R.Take(&V, 4))
                return Short();
            P.SetOrd(Obj, P.Kind == TPropKind::Int32 ? int64_t(int32_t(V)) : int64_t(V));
            break;
        }
        case TPropKind::Enum: {
            // Four bytes are consumed, but only the first becomes the ordinal; the other three are
            // ignored.
            uint8_t V[4];
            if (!R.Take(V, 4))
                return Short();
            P.SetOrd(Obj, V[0]);
            break;
        }
        case TPropKind::Int64:
        case TPropKind::Comp: {
            int64_t V;
            if (!R.Take(&V, 8))
                return Short();
            if (P.Kind == TPropKind::Int64)
                P.SetOrd(Obj, V);
            else
                P.SetFloat(Obj, static_cast<long double>(V));
            break;
        }
        case TPropKind::Currency: {
            int64_t V;
            if (!R.Take(&V, 8))
                return Short();
            // Currency is stored scaled by 10000: the int64 123456 reads back as 12.3456.
            P.SetFloat(Obj, static_cast<long double>(V) / 10000.0L);
            break;
        }
        case TPropKind::Single: {
            float V;
            if (!R.Take(&V, 4))
                return Short();
            P.SetFloat(Obj, V);
            break;
        }
        case TPropKind::Double:
        case TPropKind::DateTime: {
            double V;
            if (!R.Take(&V, 8))
                return Short();
            P.SetFloat(Obj, V);
            break;
        }
        case TPropKind::Extended: {
            // Zeroed first because only ExtendedSize bytes are copied into a long double that may
            // be larger.
            long double V = 0;
            if (!R.Take(&V, ExtendedSize))
                return Short();
            P.SetFloat(Obj, V);
            break;
        }
        case TPropKind::String:
        case TPropKind::WideString: {
            int32_t N;
            if (!R.Take(&N, 4))
                return Short();
            const bool Wide = P.Kind == TPropKind::WideString;
            // A zero or negative count reads no bytes. A wide count is in UTF-16 units, so N = 3
            // takes 6 bytes; the uint64 product cannot overflow.
            const uint64_t Bytes = N > 0 ? uint64_t(N) * (Wide ? 2 : 1) : 0;
            // In non-strict mode, with Total 100, 20 bytes left and N = 50, this check passes;
            // Peek then fails and the result is Short rather than BadLength.
            if (Bytes > (Strict ? R.Left() : R.Total()))
                return TReadResult{TReadStatus::BadLength, N};
            const char* Src = R.Peek(Bytes);
            if (!Src)
                return Short();
            if (Wide) {
                std::u16string S(Bytes / 2, u'\0');
                std::memcpy(S.data(), Src, Bytes);
                // Bytes is even here, so the copy fills exactly Bytes / 2 units.
                Ref<std::u16string>(Obj, P.Member) = std::move(S);
            } else {
                Ref<std::string>(Obj, P.Member).assign(Src, Bytes);
            }
            break;
        }
        }
    }
    return {};
}

} // namespace

// Enum belongs to none of the three groups, so AssignProps and Set treat it as an ordinal.
bool IsIntegerKind(TPropKind Kind)
{
    switch (Kind) {
    case TPropKind::Int8:
    case TPropKind::UInt8:
    case TPropKind::Int16:
    case TPropKind::UInt16:
    case TPropKind::Int32:
    case TPropKind::UInt32:
    case TPropKind::Int64:
        return true;
    default:
        return false;
    }
}

bool IsFloatKind(TPropKind Kind)
{
    switch (Kind) {
    case TPropKind::Single:
    case TPropKind::Double:
    case TPropKind::Extended:
    case TPropKind::Comp:
    case TPropKind::Currency:
    case TPropKind::DateTime:
        return true;
    default:
        return false;
    }
}

bool IsTextKind(TPropKind Kind)
{
    return Kind == TPropKind::String || Kind == TPropKind::WideString;
}

// Text members give 0. Floating members that are not finite, or lie outside ±9.2e18, also give 0,
// because that bound sits just inside the int64 range (about 9.22e18) and a cast beyond it is
// undefined. Other floating values truncate toward zero, so -2.7 gives -2.
int64_t TPropInfo::GetOrd(const TRecordObject& Obj) const
{
    return std::visit(
        [&](auto Ptr) -> int64_t {
            using M = std::remove_cvref_t<decltype(Obj.*Ptr)>;
            if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::u16string>)
                return 0;
            else if constexpr (std::is_floating_point_v<M>) {
                const M V = Obj.*Ptr;
                if (!std::isfinite(V) || V >= 9.2e18L || V <= -9.2e18L)
                    return 0;
                return static_cast<int64_t>(V);
            } else
                return static_cast<int64_t>(Obj.*Ptr);
        },
        Member);
}

void TPropInfo::SetOrd(TRecordObject& Obj, int64_t Value) const
{
    std::visit(
        [&](auto Ptr) {
            using M = std::remove_cvref_t<decltype(Obj.*Ptr)>;
            // A bool keeps only whether the low byte is nonzero: 256 sets false and 257 sets true.
            // Text members are left unchanged. Other types take a plain static_cast, which wraps
            // on narrow integers, so 300 stored into a uint8_t gives 44.
            if constexpr (std::is_same_v<M, bool>)
                Obj.*Ptr = (Value & 0xFF) != 0;
            else if constexpr (!std::is_same_v<M, std::string> && !std::is_same_v<M, std::u16string>)
                Obj.*Ptr = static_cast<M>(Value);
        },
        Member);
}

long double TPropInfo::GetFloat(const TRecordObject& Obj) const
{
    return std::visit(
        [&](auto Ptr) -> long double {
            using M = std::remove_cvref_t<decltype(Obj.*Ptr)>;
            if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::u16string>)
                return 0;
            else
                return static_cast<long double>(Obj.*Ptr);
        },
        Member);
}

// Integral members take the value only when it lies strictly between min - 1 and max + 1, and it
// is then truncated. For int8_t, -128.9 stores -128, while 128.0 or NaN stores 0. Text members are
// left unchanged.
void TPropInfo::SetFloat(TRecordObject& Obj, long double Value) const
{
    std::visit(
        [&](auto Ptr) {
            using M = std::remove_cvref_t<decltype(Obj.*Ptr)>;
            if constexpr (std::is_floating_point_v<M>)
                Obj.*Ptr = static_cast<M>(Value);
            else if constexpr (std::is_same_v<M, bool>)
                Obj.*Ptr = Value != 0;
            else if constexpr (std::is_integral_v<M>) {
                if (std::isfinite(Value) && Value > static_cast<long double>(std::numeric_limits<M>::min()) - 1 &&
                    Value < static_cast<long double>(std::numeric_limits<M>::max()) + 1)
                    Obj.*Ptr = static_cast<M>(Value);
                else
                    Obj.*Ptr = 0;
            }
        },
        Member);
}

// Null for every member type except std::string, including u16string.
const std::string* TPropInfo::GetStrRef(const TRecordObject& Obj) const
{
    if (auto P = std::get_if<std::string TRecordObject::*>(&Member))
        return &(Obj.**P);
    return nullptr;
}

namespace {
std::string Utf16ToUtf8(const std::u16string& S)
{
    std::string Out;
    for (size_t i = 0; i < S.size(); ++i) {
        uint32_t C = S[i];
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x1F600, which is then
        // written as four bytes. An unpaired surrogate is encoded as a three-byte value as it
        // stands.
        if (C >= 0xD800 && C < 0xDC00 && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] < 0xE000)
            C = 0x10000 + ((C - 0xD800) << 10) + (S[++i] - 0xDC00);
        if (C < 0x80)
            Out += char(C);
        else if (C < 0x800) {
            Out += char(0xC0 | (C >> 6));
            Out += char(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            Out += char(0xE0 | (C >> 12));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        } else {
            Out += char(0xF0 | (C >> 18));
            Out += char(0x80 | ((C >> 12) & 0x3F));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        }
    }
    return Out;
}

std::u16string Utf8ToUtf16(const std::string& S)
{
    std::u16string Out;
    for (size_t i = 0; i < S.size();) {
        const unsigned char B = S[i];
        uint32_t C;
        size_t N;
        if (B < 0x80) {
            C = B;
            N = 1;
        } else if ((B >> 5) == 6) {
            C = B & 0x1F;
            N = 2;
        } else if ((B >> 4) == 14) {
            C = B & 0x0F;
            N = 3;
        } else if ((B >> 3) == 30) {
            C = B & 0x07;
            N = 4;
        } else {
            Out += u'\uFFFD';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one U+FFFD and ends the conversion.
        if (i + N > S.size()) {
            Out += u'\uFFFD';
            break;
        }
        // Continuation bytes are masked to six bits without checking their top bits; C3 A9 gives
        // 0xE9.
        for (size_t k = 1; k < N; ++k)
            C = (C << 6) | (static_cast<unsigned char>(S[i + k]) & 0x3F);
        i += N;
        // Values above the BMP split into a surrogate pair: 0x1F600 gives D83D DE00.
        if (C >= 0x10000) {
            C -= 0x10000;
            Out += char16_t(0xD800 + (C >> 10));
            Out += char16_t(0xDC00 + (C & 0x3FF));
        } else
            Out += char16_t(C);
    }
    return Out;
}
} // namespace

std::string TPropInfo::GetText(const TRecordObject& Obj) const
{
    if (auto P = std::get_if<std::string TRecordObject::*>(&Member))
        return Obj.**P;
    if (auto P = std::get_if<std::u16string TRecordObject::*>(&Member))
        return Utf16ToUtf8(Obj.**P);
    return {};
}

void TPropInfo::SetText(TRecordObject& Obj, const std::string& Value) const
{
    if (auto P = std::get_if<std::string TRecordObject::*>(&Member))
        Obj.**P = Value;
    else if (auto P = std::get_if<std::u16string TRecordObject::*>(&Member))
        Obj.**P = Utf8ToUtf16(Value);
}

// Text members return their own form, so UTF-16 is not converted. For other members the Kind picks
// long double for float kinds and int64 for the rest.
TPropValue TPropInfo::Get(const TRecordObject& Obj) const
{
    if (auto P = std::get_if<std::string TRecordObject::*>(&Member))
        return Obj.**P;
    if (auto P = std::get_if<std::u16string TRecordObject::*>(&Member))
        return Obj.**P;
    if (IsFloatKind(Kind))
        return GetFloat(Obj);
    return GetOrd(Obj);
}

// Routes by the value's form. An int64 goes through SetFloat for a float kind and through SetOrd
// otherwise. A std::string aimed at a non-text member does nothing. A u16string is stored as is
// into a wide member; otherwise it is converted to UTF-8 and passed to SetText.
void TPropInfo::Set(TRecordObject& Obj, const TPropValue& Value) const
{
    std::visit(
        [&](const auto& V) {
            using V_t = std::remove_cvref_t<decltype(V)>;
            if constexpr (std::is_same_v<V_t, int64_t>) {
                if (IsFloatKind(Kind))
                    SetFloat(Obj, static_cast<long double>(V));
                else
                    SetOrd(Obj, V);
            } else if constexpr (std::is_same_v<V_t, long double>) {
                SetFloat(Obj, V);
            } else if constexpr (std::is_same_v<V_t, std::string>) {
                SetText(Obj, V);
            } else {
                if (auto P = std::get_if<std::u16string TRecordObject::*>(&Member))
                    Obj.**P = V;
                else
                    SetText(Obj, Utf16ToUtf8(V));
            }
        },
        Value);
}

int ComparePropNames(std::string_view A, std::string_view B)
{
    const size_t N = std::min(A.size(), B.size());
    for (size_t i = 0; i < N; ++i) {
        // Masking with 0xDF folds ASCII lower case onto upper case ('a' 0x61 becomes 'A' 0x41) but
        // leaves '_' 0x5F as it is, while 'x' becomes 'X' 0x58, so "B_" sorts after "BX".
        const unsigned a = static_cast<unsigned char>(A[i]) & 0xDF;
        const unsigned b = static_cast<unsigned char>(B[i]) & 0xDF;
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When the common part is equal, the shorter name comes first: "Id" sorts before "IdX".
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

TPropTable::TPropTable(std::initializer_list<TPropInfo> Props, const TPropTable* Base)
{
    // Inherited entries go first, so the stable sort keeps them ahead of the class's own entries
    // whose names compare equal.
    if (Base)
        FProps = Base->FProps;
    FProps.insert(FProps.end(), Props.begin(), Props.end());
    std::stable_sort(FProps.begin(), FProps.end(),
                     [](const TPropInfo& A, const TPropInfo& B) { return ComparePropNames(A.Name, B.Name) < 0; });
}

const TPropInfo* TPropTable::Find(std::string_view Name) const
{
    // Linear scan in record order; the first ASCII-case-insensitive match wins.
    for (const TPropInfo& P : FProps)
        if (SameName(P.Name, Name))
            return &P;
    return nullptr;
}

namespace PropRecord_Detail {
// Enum accepts a bool or uint8_t member; Comp, Currency and DateTime require a double. Every other
// kind must equal the one DefaultKind gives the member's type, so Int32 on an int16_t member
// raises.
void CheckKind(TPropKind Kind, const TMemberPtr& Member, const char* Name)
{
    bool Ok = false;
    switch (Kind) {
    case TPropKind::Enum:
        Ok = std::holds_alternative<bool TRecordObject::*>(Member) ||
             std::holds_alternative<uint8_t TRecordObject::*>(Member);
        break;
    case TPropKind::Comp:
    case TPropKind::Currency:
    case TPropKind::DateTime:
        Ok = std::holds_alternative<double TRecordObject::*>(Member);
        break;
    default: {
        const TPropKind Natural = std::visit(
            [](auto Ptr) {
                using M = std::remove_cvref_t<decltype(std::declval<TRecordObject&>().*Ptr)>;
                return DefaultKind<M>();
            },
            Member);
        Ok = Natural == Kind;
    }
    }
    if (!Ok)
        throw std::logic_error(std::string("record property of the wrong kind: ") + Name);
}
} // namespace PropRecord_Detail

namespace PropRecord {

void WriteRecord(const TRecordObject& Obj, TMemoryStream& Stream)
{
    // Writes in table order, the same order ReadProps reads, with no names or tags, so writer and
    // reader must use the same table.
    for (const TPropInfo& P : Obj.GetPropTable().Props()) {
        switch (P.Kind) {
        case TPropKind::Int8:
        case TPropKind::UInt8:
            // Narrow integers write the low bytes of the int64 ordinal, so for Int8 the value -1
            // becomes 0xFF.
            Stream.WriteValue(static_cast<uint8_t>(P.GetOrd(Obj)));
            break;
        case TPropKind::Int16:
        case TPropKind::UInt16:
            Stream.WriteValue(static_cast<uint16_t>(P.GetOrd(Obj)));
            break;
        case TPropKind::Int32:
        case TPropKind::UInt32:
            Stream.WriteValue(static_cast<uint32_t>(P.GetOrd(Obj)));
            break;
        case TPropKind::Enum: {
            // Mirrors the read side: the ordinal's low byte, then three zero bytes.
            const uint8_t V[4] = {static_cast<uint8_t>(P.GetOrd(Obj)), 0, 0, 0};
            Stream.Write(V, 4);
            break;
        }
        case TPropKind::Int64:
            Stream.WriteValue(P.GetOrd(Obj));
            break;
        case TPropKind::Comp:
        case TPropKind::Currency: {
            // Currency is scaled by 10000 before rounding to nearest under the current rounding
            // mode, so 12.34567 writes 123457. Values that are not finite, or at or beyond
            // ±9.2e18, write 0.
            long double V = P.GetFloat(Obj) * (P.Kind == TPropKind::Currency ? 10000.0L : 1.0L);
            const int64_t I = std::isfinite(V) && std::fabs(V) < 9.2e18L ? std::llrint(V) : 0;
            Stream.WriteValue(I);
            break;
        }
        case TPropKind::Single:
            Stream.WriteValue(static_cast<float>(P.GetFloat(Obj)));
            break;
        case TPropKind::Double:
        case TPropKind::DateTime:
            Stream.WriteValue(static_cast<double>(P.GetFloat(Obj)));
            break;
        case TPropKind::Extended: {
            const long double V = P.GetFloat(Obj);
            // Writes only the ten bytes holding the x87 value and skips any padding.
            Stream.Write(&V, ExtendedSize);
            break;
        }
        case TPropKind::String: {
            const std::string& S = *P.GetStrRef(Obj);
            Stream.WriteValue(static_cast<int32_t>(S.size()));
            Stream.Write(S);
            break;
        }
        case TPropKind::WideString: {
            const std::u16string& S = Ref<std::u16string>(Obj, P.Member);
            // The count is in UTF-16 units; the bytes written are twice that.
            Stream.WriteValue(static_cast<int32_t>(S.size()));
            Stream.Write(S.data(), S.size() * 2);
            break;
        }
        }
    }
}

void ReadRecord(TRecordObject& Obj, TMemoryStream& Stream)
{
    // Reads straight from the stream's memory at its current position. Total is the full stream
    // size, so the text length check follows the non-strict rule.
    TReader R(Stream.Data() + Stream.Position(), Stream.Remaining(), Stream.Size());
    const TReadResult Res = ReadProps(Obj, R, false);
    // The position moves past every byte consumed before any exception is raised, including on
    // failure.
    Stream.SetPosition(Stream.Position() + R.Pos());
    if (Res.Status == TReadStatus::BadLength)
        throw EReadError("Stream read error: Invalid string length \"" + std::to_string(Res.BadLength));
    if (Res.Status == TReadStatus::Short)
        throw EReadError();
}

bool ReadRecordFromBuf(TRecordObject& Obj, const char* Buf, size_t Len, size_t& Used)
{
    // Len serves as both the limit and the total, and the strict rule applies.
    TReader R(Buf, Len, Len);
    const TReadResult Res = ReadProps(Obj, R, true);
    // Set even on failure, to the bytes consumed before the value that failed.
    Used = R.Pos();
    return Res.Status == TReadStatus::Ok;
}

void AssignProps(const TRecordObject& Src, TRecordObject& Dst, const std::vector<std::string>& Except)
{
    const TPropTable& DstTable = Dst.GetPropTable();
    for (const TPropInfo& P : Src.GetPropTable().Props()) {
        // Excluded names are skipped before lookup, so they need not exist in Dst.
        if (std::any_of(Except.begin(), Except.end(), [&](const std::string& N) { return SameName(N, P.Name); }))
            continue;
        const TPropInfo* D = DstTable.Find(P.Name);
        if (!D)
            throw std::invalid_argument("Property " + P.Name + " does not exist");
        // The source kind picks the channel and the destination setter converts, so a float copied
        // into an integer member is truncated, or zeroed by SetFloat's range rule.
        if (IsTextKind(P.Kind))
            D->SetText(Dst, P.GetText(Src));
        else if (IsFloatKind(P.Kind))
            D->SetFloat(Dst, P.GetFloat(Src));
        else
            D->SetOrd(Dst, P.GetOrd(Src));
    }
}

} // namespace PropRecord
