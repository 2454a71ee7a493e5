#pragma once
// Builds expected property-record bytes field by field (little-endian), for golden tests written from the
// field order tables.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class TRecordBytes
{
public:
    TRecordBytes& I32(int32_t V) { return Raw(&V, 4); }
    TRecordBytes& F64(double V) { return Raw(&V, 8); }
    TRecordBytes& Str(std::string_view S)
    {
        I32(static_cast<int32_t>(S.size()));
        FBytes.append(S);
        return *this;
    }
    // Field := V, then V's bytes: a fixture's field and its expected bytes written from one value.
    template <class TField> TRecordBytes& I32(TField& Field, int32_t V)
    {
        Field = V;
        return I32(V);
    }
    template <class TField> TRecordBytes& F64(TField& Field, double V)
    {
        Field = V;
        return F64(V);
    }
    TRecordBytes& Str(std::string& Field, std::string_view S)
    {
        Field = S;
        return Str(S);
    }
    const std::string& Bytes() const { return FBytes; }

private:
    TRecordBytes& Raw(const void* P, size_t N)
    {
        FBytes.append(static_cast<const char*>(P), N);
        return *this;
    }
    std::string FBytes;
};
