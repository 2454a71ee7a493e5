#pragma once
// The dataset layouts of the account statements: one routine that defines a table's fields from a list.

#include "MemTable.h"

#include <initializer_list>

struct TFieldDef
{
    const char* Name;
    TFieldType Type;
    int Size = 0;
    // A password or digest column: read-only, so no record copy ever fills it.
    bool Secret = false;
};

// Clears the table's field definitions and adds Defs in order; the table must be closed.
void DefineFields(TMemTable& DataSet, std::initializer_list<TFieldDef> Defs);

namespace FieldDefs {
inline TFieldDef Text(const char* Name, int Size)
{
    return { Name, TFieldType::String, Size };
}
inline TFieldDef SecretText(const char* Name, int Size)
{
    return { Name, TFieldType::String, Size, true };
}
inline TFieldDef Int(const char* Name)
{
    return { Name, TFieldType::Integer };
}
inline TFieldDef Float(const char* Name)
{
    return { Name, TFieldType::Float };
}
inline TFieldDef Date(const char* Name)
{
    return { Name, TFieldType::DateTime };
}
} // namespace FieldDefs
