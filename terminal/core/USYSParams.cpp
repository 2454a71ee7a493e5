/*
 * Reads named server parameters as integers, booleans or strings and converts the local clock to
 * the server's time zone. Each getter falls back to the caller's default when the parameter is
 * missing or not in force. FindParam searches the collection under its list lock, and every typed
 * getter goes through FindActive, so a parameter whose State is not 1 acts as absent. The server
 * zone is kept once a non-zero value has been read.
 */
#include "USYSParams.h"

#include "SysUtils.h"
#include "ToolsUtils.h"
#include "UDbcs.h"

#include <algorithm>

const TPropTable& TSYSParamItem::GetPropTable() const
{
    static const TPropTable Table {
        Prop("ParamId", &TSYSParamItem::ParamId),
        Prop("ParamValue", &TSYSParamItem::ParamValue),
        Prop("State", &TSYSParamItem::State),
    };
    return Table;
}

TSYSParams::TSYSParams()
    : FLocalTimeZone(GetLocalTimeZone())
{
}

bool TSYSParams::FindParam(const std::string& Name, TSYSParamItem*& Item)
{
    TListLock<TCollectionEx> Guard(*this);
    for (int I = 0; I < GetCount(); ++I)
        if (SameText(Items(I)->ParamId, Name)) {
            Item = Items(I);
            return true;
        }
    Item = nullptr;
    return false;
}

TSYSParamItem* TSYSParams::FindActive(const std::string& Name)
{
    TSYSParamItem* Item = nullptr;
    // A parameter that exists with any State other than 1 gives nullptr, just like a missing one.
    return FindParam(Name, Item) && Item->State == 1 ? Item : nullptr;
}

int32_t TSYSParams::GetParamInt(const std::string& Name, int32_t Default)
{
    const TSYSParamItem* Item = FindActive(Name);
    return Item ? StrToIntDef(Item->ParamValue, Default) : Default;
}

bool TSYSParams::GetParamBool(const std::string& Name, bool Default)
{
    const TSYSParamItem* Item = FindActive(Name);
    return Item ? Item->ParamValue == "1" : Default;
}

std::string TSYSParams::GetParamStr(const std::string& Name, const std::string& Default)
{
    const TSYSParamItem* Item = FindActive(Name);
    return Item ? Item->ParamValue : Default;
}

int32_t TSYSParams::GetServerTimeZone()
{
    // A stored 30 becomes 24, and a missing parameter gives -5.
    if (FServerTimeZone == 0)
        FServerTimeZone = std::clamp(GetParamInt("ServerTimeZone", -5), -MaxZoneHours, MaxZoneHours);
    return FServerTimeZone;
}

TDateTime TSYSParams::LocalToServerTime(TDateTime Local)
{
    // Shifts by the difference between the local zone captured at construction (or set later) and
    // the server zone.
    return ConvertTimeZone(FLocalTimeZone, GetServerTimeZone(), Local);
}

TDateTime TSYSParams::ServerNow()
{
    return LocalToServerTime(NowDateTime());
}
