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
    const std::string& Bytes() const { return FBytes; }

private:
    TRecordBytes& Raw(const void* P, size_t N)
    {
        FBytes.append(static_cast<const char*>(P), N);
        return *this;
    }
    std::string FBytes;
};
