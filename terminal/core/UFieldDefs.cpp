/*
 * Rebuilds a table's fields from a list, secret columns read-only.
 */
#include "UFieldDefs.h"

void DefineFields(TMemTable& DataSet, std::initializer_list<TFieldDef> Defs)
{
    DataSet.ClearFields();
    for (const TFieldDef& Def : Defs)
        DataSet.AddField(Def.Name, Def.Type, Def.Size).SetReadOnly(Def.Secret);
}
