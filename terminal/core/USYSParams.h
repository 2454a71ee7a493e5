#pragma once
// The dealing server's named system parameters, with typed getters and the server's time zone.

#include "TDateTime.h"
#include "USerializer.h"

#include <cstdint>
#include <string>

class TSYSParamItem : public TCollectionDBItem
{
public:
    std::string ParamId;
    std::string ParamValue;
    int32_t State = 0; // 1 = in force

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TSYSParamItem"; }
};

class TSYSParams : public TCollectionExT<TSYSParamItem, TCollectionDBEx>
{
public:
    TSYSParams();
    const char* ClassName() const override { return "TSYSParams"; }

    TSYSParamItem* GetItem(int Index) const { return Items(Index); }
    // The first item whose ParamId equals Name ignoring case, under the lock.
    bool FindParam(const std::string& Name, TSYSParamItem*& Item);
    // The getters give the default unless the parameter exists with State 1 (and, for integers, is one).
    int32_t GetParamInt(const std::string& Name, int32_t Default);
    bool GetParamBool(const std::string& Name, bool Default); // true exactly for "1"
    std::string GetParamStr(const std::string& Name, const std::string& Default);

    // A zone lies within a day of UTC.
    static constexpr int32_t MaxZoneHours = 24;
    // "ServerTimeZone" (default -5, bounded to +-MaxZoneHours), read on first use; a value of 0 is read again
    // on every use.
    int32_t GetServerTimeZone();
    TDateTime LocalToServerTime(TDateTime Local);
    TDateTime ServerNow();

    int32_t LocalTimeZone() const { return FLocalTimeZone; }
    void SetLocalTimeZone(int32_t Hours) { FLocalTimeZone = Hours; }

private:
    // The parameter when it exists and is in force.
    TSYSParamItem* FindActive(const std::string& Name);

    int32_t FServerTimeZone = 0;
    int32_t FLocalTimeZone;
};
