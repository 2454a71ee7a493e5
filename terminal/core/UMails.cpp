/*
 * Pairs each TMailItem field with the name it is stored under, marking the three dates as
 * DateTime.
 */
#include "UMails.h"

const TPropTable& TMailItem::GetPropTable() const
{
    // Built once on the first call and shared by every item.
    static const TPropTable Table {
        Prop("content", &TMailItem::content),
        Prop("cType", &TMailItem::cType),
        Prop("dt", &TMailItem::dt, TPropKind::DateTime),
        Prop("dtEnd", &TMailItem::dtEnd, TPropKind::DateTime),
        Prop("dtStart", &TMailItem::dtStart, TPropKind::DateTime),
        Prop("FId", &TMailItem::FId),
        Prop("itype", &TMailItem::itype),
        Prop("mailfrom", &TMailItem::mailfrom),
        Prop("mailto", &TMailItem::mailto),
        Prop("remark", &TMailItem::remark),
        Prop("sendok", &TMailItem::sendok),
        Prop("state", &TMailItem::state),
        Prop("subject", &TMailItem::subject),
    };
    return Table;
}
