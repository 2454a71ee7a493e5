/*
 * TField holds no data: it reads and writes through its table by its column index, and TMemTable
 * keeps each row as a vector of variant values in field order. In Browse state a field sees the
 * row at FCurrent; Append and Edit fill FBuffer and switch the state, and Post moves the buffer
 * into FRows. Every store converts the value to the field's type, so a column holds values of one
 * kind or empty ones. Moving the cursor or appending first posts a pending edit or insert.
 */
#include "MemTable.h"

#include "UDbcs.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

bool TextToBoolean(const std::string& S)
{
    // Matching ignores case and surrounding blanks, so " TRUE " is true; an empty text is false,
    // and anything else raises EConvertError.
    const QByteArray T = QByteArray::fromStdString(S).trimmed().toLower();
    if (T == "true" || T == "t" || T == "1")
        return true;
    if (T == "false" || T == "f" || T == "0" || T.isEmpty())
        return false;
    throw EConvertError("'" + S + "' is not a valid boolean value");
}

int64_t FloatToInteger(double V)
{
    // The 9.2e18 limit keeps the value below the largest int64 before llround. Halves round away
    // from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(V) || std::fabs(V) >= 9.2e18)
        throw EConvertError("'" + FloatToStr(V) + "' is not a valid integer value");
    return static_cast<int64_t>(std::llround(V));
}

} // namespace

TField::TField(TMemTable& Table, size_t Index, std::string Name, TFieldType Type, int Size)
    : FTable(Table)
    , FIndex(Index)
    , FName(std::move(Name))
    , FType(Type)
    , FSize(Size)
{
}

const TField::TValue& TField::Value() const
{
    // The value is read through the table, so it follows the cursor and, while editing, the
    // buffer.
    return FTable.CurrentValue(FIndex);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(Value());
}

int64_t TField::AsInteger() const
{
    const TValue& V = Value();
    if (auto I = std::get_if<int64_t>(&V))
        return *I;
    if (auto D = std::get_if<double>(&V))
        return FloatToInteger(*D);
    // Texts go through StrToInt, so they must fit 32 bits or EConvertError is raised; an empty
    // value gives 0.
    if (auto S = std::get_if<std::string>(&V))
        return StrToInt(*S);
    if (auto B = std::get_if<bool>(&V))
        return *B ? 1 : 0;
    return 0;
}

double TField::AsFloat() const
{
    const TValue& V = Value();
    if (auto I = std::get_if<int64_t>(&V))
        return static_cast<double>(*I);
    if (auto D = std::get_if<double>(&V))
        return *D;
    if (auto S = std::get_if<std::string>(&V))
        return StrToFloat(*S);
    if (auto B = std::get_if<bool>(&V))
        return *B ? 1 : 0;
    return 0;
}

std::string TField::AsString() const
{
    const TValue& V = Value();
    if (auto I = std::get_if<int64_t>(&V))
        return IntToStr(*I);
    if (auto D = std::get_if<double>(&V))
        return FloatToStr(*D);
    if (auto S = std::get_if<std::string>(&V))
        return *S;
    if (auto B = std::get_if<bool>(&V))
        return *B ? "True" : "False";
    return {};
}

bool TField::AsBoolean() const
{
    const TValue& V = Value();
    if (auto I = std::get_if<int64_t>(&V))
        return *I != 0;
    if (auto D = std::get_if<double>(&V))
        return *D != 0;
    if (auto S = std::get_if<std::string>(&V))
        return TextToBoolean(*S);
    if (auto B = std::get_if<bool>(&V))
        return *B;
    return false;
}

// Converts to the field's own type, so every read of a field sees one representation.
void TField::Store(TValue V)
{
    // The read-only check comes before any conversion, so nothing is stored or converted for a
    // read-only field.
    if (FReadOnly)
        throw EDatabaseError("Field '" + FName + "' cannot be modified");
    TValue Out;
    switch (FType) {
    case TFieldType::String: {
        std::string S = std::visit(
            [&](const auto& X) -> std::string {
                using X_t = std::decay_t<decltype(X)>;
                if constexpr (std::is_same_v<X_t, std::string>)
                    return X;
                else if constexpr (std::is_same_v<X_t, int64_t>)
                    return IntToStr(X);
                else if constexpr (std::is_same_v<X_t, double>)
                    return FloatToStr(X);
                else if constexpr (std::is_same_v<X_t, bool>)
                    return X ? "True" : "False";
                else
                    return {};
            },
            V);
        // Size 0 means no limit; a longer text is cut to FSize through AnsiTruncate.
        if (FSize > 0 && S.size() > size_t(FSize))
            S = AnsiTruncate(S, size_t(FSize));
        Out = std::move(S);
        break;
    }
    case TFieldType::Integer:
        if (auto D = std::get_if<double>(&V))
            Out = FloatToInteger(*D);
        else if (auto S = std::get_if<std::string>(&V))
            Out = StrToInt(*S);
        else if (auto B = std::get_if<bool>(&V))
            Out = int64_t(*B ? 1 : 0);
        else
            Out = V;
        break;
    case TFieldType::Float:
    // DateTime values are stored as doubles, the same as Float.
    case TFieldType::DateTime:
        if (auto I = std::get_if<int64_t>(&V))
            Out = static_cast<double>(*I);
        else if (auto S = std::get_if<std::string>(&V))
            Out = StrToFloat(*S);
        else if (auto B = std::get_if<bool>(&V))
            Out = *B ? 1.0 : 0.0;
        else
            Out = V;
        break;
    case TFieldType::Boolean:
        if (auto I = std::get_if<int64_t>(&V))
            Out = *I != 0;
        else if (auto D = std::get_if<double>(&V))
            Out = *D != 0;
        else if (auto S = std::get_if<std::string>(&V))
            Out = TextToBoolean(*S);
        else
            Out = V;
        break;
    }
    // A conversion error is raised before the state check here, so an unconvertible text raises
    // EConvertError even when the table is not editing.
    FTable.SetCurrentValue(FIndex, std::move(Out));
}

void TField::SetAsInteger(int64_t Value)
{
    Store(Value);
}

void TField::SetAsFloat(double Value)
{
    Store(Value);
}

void TField::SetAsString(const std::string& Value)
{
    Store(Value);
}

void TField::SetAsBoolean(bool Value)
{
    Store(Value);
}

TMemTable::TMemTable() = default;
TMemTable::~TMemTable() = default;

void TMemTable::ClearFields()
{
    // Rows are vectors indexed by field position, so fields can change only while no rows exist.
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    FFields.clear();
}

TField& TMemTable::AddField(const std::string& Name, TFieldType Type, int Size)
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    if (FindField(Name))
        throw EDatabaseError("Duplicate field name '" + Name + "'");
    // The new field's index is its position, which is also its slot in every row and in FBuffer.
    FFields.push_back(std::unique_ptr<TField>(new TField(*this, FFields.size(), Name, Type, Size)));
    return *FFields.back();
}

TField& TMemTable::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        throw EDatabaseError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FFields[size_t(Index)];
}

TField* TMemTable::FindField(const std::string& Name) const
{
    for (const auto& F : FFields)
        if (SameText(F->FieldName(), Name))
            return F.get();
    return nullptr;
}

TField& TMemTable::FieldByName(const std::string& Name) const
{
    if (TField* F = FindField(Name))
        return *F;
    throw EDatabaseError("Field '" + Name + "' not found");
}

void TMemTable::Open()
{
    // Opening an open table returns at once and keeps its rows.
    if (Active())
        return;
    FRows.clear();
    FCurrent = 0;
    FEof = true;
    FState = TDataSetState::Browse;
}

void TMemTable::Close()
{
    // Rows and any pending edit are dropped; the field definitions stay.
    FRows.clear();
    FBuffer.clear();
    FState = TDataSetState::Inactive;
}

void TMemTable::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// A pending edit or insert is posted before the cursor moves, as datasets do.
void TMemTable::CheckBrowse()
{
    CheckActive();
    if (FState != TDataSetState::Browse)
        Post();
}

void TMemTable::Append()
{
    CheckBrowse();
    // Every value of the new record starts empty, and FCurrent stays on the old row until Post.
    FBuffer.assign(FFields.size(), TField::TValue {});
    FState = TDataSetState::Insert;
}

void TMemTable::Edit()
{
    CheckActive();
    // In Edit or Insert state the call changes nothing and the buffer is kept.
    if (FState != TDataSetState::Browse)
        return;
    if (FRows.empty() || FCurrent >= FRows.size())
        throw EDatabaseError("Cannot modify an empty dataset");
    // The edit works on a copy, so Cancel leaves the stored row unchanged.
    FBuffer = FRows[FCurrent];
    FState = TDataSetState::Edit;
}

void TMemTable::Post()
{
    CheckActive();
    if (FState == TDataSetState::Insert) {
        // An inserted record always goes to the end and becomes the current row.
        FRows.push_back(std::move(FBuffer));
        FCurrent = FRows.size() - 1;
    } else if (FState == TDataSetState::Edit) {
        FRows[FCurrent] = std::move(FBuffer);
    }
    FBuffer.clear();
    FEof = false;
    FState = TDataSetState::Browse;
}

void TMemTable::Cancel()
{
    CheckActive();
    // After cancelling an insert the cursor is back on the row it was on before Append.
    FBuffer.clear();
    FState = TDataSetState::Browse;
}

void TMemTable::First()
{
    CheckBrowse();
    FCurrent = 0;
    FEof = FRows.empty();
}

void TMemTable::Next()
{
    CheckBrowse();
    // On the last row FCurrent stays put and only FEof is set; with 3 rows, Next at row 2 sets Eof
    // while the fields still read row 2.
    if (FCurrent + 1 < FRows.size())
        ++FCurrent;
    else
        FEof = true;
}

bool TMemTable::Eof() const
{
    // A closed or empty table always counts as at its end.
    return !Active() || FEof || FRows.empty();
}

int TMemTable::RecNo() const
{
    return FRows.empty() ? -1 : static_cast<int>(FCurrent);
}

void TMemTable::SortOn(const std::string& FieldName)
{
    // The field is looked up first, so an unknown name raises before a pending edit is posted.
    const size_t F = FieldByName(FieldName).FIndex;
    CheckBrowse();
    // Variants compare by alternative first, so empty values sort before the stored ones.
    std::stable_sort(FRows.begin(), FRows.end(), [F](const TRow& A, const TRow& B) { return A[F] < B[F]; });
    First();
}

const TField::TValue& TMemTable::CurrentValue(size_t Field) const
{
    // A closed table or one with no current row reads as one shared empty value.
    static const TField::TValue Empty;
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return FBuffer[Field];
    if (!Active() || FRows.empty() || FCurrent >= FRows.size())
        return Empty;
    return FRows[FCurrent][Field];
}

void TMemTable::SetCurrentValue(size_t Field, TField::TValue Value)
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    // The value lands in the buffer; FRows changes only on Post.
    FBuffer[Field] = std::move(Value);
}
