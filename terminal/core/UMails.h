/*
 * TMailItem holds one message's fields and lists them through GetPropTable. TMails collects such
 * items through TCollectionExT, so its lookups hand back TMailItem pointers.
 */
#pragma once
// The broadcast messages that the server pushes to the terminal.

#include "TDateTime.h"
#include "USerializer.h"

#include <cstdint>
#include <string>

class TMailItem : public TCollectionDBItem
{
public:
    std::string content;
    int32_t cType = 0;
    TDateTime dt = 0;
    TDateTime dtEnd = 0;
    TDateTime dtStart = 0;
    int32_t FId = 0;
    int32_t itype = 0;
    std::string mailfrom;
    std::string mailto;
    std::string remark;
    int32_t sendok = 0;
    int32_t state = 0;
    std::string subject;

    // Any field added to the class needs its own entry in the table in UMails.cpp.
    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TMailItem"; }
};

class TMails : public TCollectionExT<TMailItem, TCollectionDBEx>
{
public:
    const char* ClassName() const override { return "TMails"; }
    // Raises std::out_of_range outside 0..count-1.
    TMailItem* GetItem(int Index) const { return Items(Index); }
};
