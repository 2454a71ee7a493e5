/*
 * Gives each closed-trade record its property table and lays out the closed-trade statement table.
 * The property table is built once on the first call and returned by reference afterward; only
 * OPENDT and CLOSEDT carry the DateTime kind. The statement layout stands apart from that table:
 * its column names, their spelling and their order are all set here.
 */
#include "UCustHistorys.h"

#include "UFieldDefs.h"

const TPropTable& TCustHistoryItem::GetPropTable() const
{
    // Each entry pairs the name the record is exchanged under with its member; the reserved
    // members are included like the rest.
    static const TPropTable Table {
        Prop("AMOUNT", &TCustHistoryItem::AMOUNT),
        Prop("Checksum", &TCustHistoryItem::Checksum),
        Prop("CLOSEBILLID", &TCustHistoryItem::CLOSEBILLID),
        Prop("CLOSEDT", &TCustHistoryItem::CLOSEDT, TPropKind::DateTime),
        Prop("CLOSEPRICE", &TCustHistoryItem::CLOSEPRICE),
        Prop("Comm", &TCustHistoryItem::Comm),
        Prop("CommSett", &TCustHistoryItem::CommSett),
        Prop("CompId", &TCustHistoryItem::CompId),
        Prop("CUSTID", &TCustHistoryItem::CUSTID),
        Prop("CustName", &TCustHistoryItem::CustName),
        Prop("DUNIT", &TCustHistoryItem::DUNIT),
        Prop("FID", &TCustHistoryItem::FID),
        Prop("ITYPE", &TCustHistoryItem::ITYPE),
        Prop("LEVERAGE", &TCustHistoryItem::LEVERAGE),
        Prop("Limit", &TCustHistoryItem::Limit),
        Prop("MTMPL", &TCustHistoryItem::MTMPL),
        Prop("Netpl", &TCustHistoryItem::Netpl),
        Prop("OPENBILLID", &TCustHistoryItem::OPENBILLID),
        Prop("OPENDT", &TCustHistoryItem::OPENDT, TPropKind::DateTime),
        Prop("OPENPRICE", &TCustHistoryItem::OPENPRICE),
        Prop("PIPS", &TCustHistoryItem::PIPS),
        Prop("Prms", &TCustHistoryItem::Prms),
        Prop("QTY", &TCustHistoryItem::QTY),
        Prop("reserved_1", &TCustHistoryItem::reserved_1),
        Prop("reserved_2", &TCustHistoryItem::reserved_2),
        Prop("reserved_3", &TCustHistoryItem::reserved_3),
        Prop("reserved_4", &TCustHistoryItem::reserved_4),
        Prop("reserved_5", &TCustHistoryItem::reserved_5),
        Prop("reserved_6", &TCustHistoryItem::reserved_6),
        Prop("STATE", &TCustHistoryItem::STATE),
        Prop("Stop", &TCustHistoryItem::Stop),
        Prop("SYMBOL", &TCustHistoryItem::SYMBOL),
        Prop("UNITSIZE", &TCustHistoryItem::UNITSIZE),
    };
    return Table;
}

void TCustHistorys::BuildHistoryFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    // Twenty-four columns in statement order; OPENBILLID, CLOSEBILLID, CustId and Symbol are 20
    // wide, Amount and pips are integers while dUnit is a float, and the last column, TradeNum,
    // has no counterpart among the record's members.
    DefineFields(DataSet,
                 { Int("FId"),
                   Text("OPENBILLID", 20),
                   Text("CLOSEBILLID", 20),
                   Text("CustId", 20),
                   Text("Symbol", 20),
                   Int("itype"),
                   Int("Qty"),
                   Float("dUnit"),
                   Int("UnitSize"),
                   Int("Amount"),
                   Float("OpenPrice"),
                   Date("OPENDT"),
                   Float("CLOSEPRICE"),
                   Date("CLOSEDT"),
                   Float("Stop"),
                   Float("Limit"),
                   Int("pips"),
                   Float("MTMpl"),
                   Float("Comm"),
                   Float("Prms"),
                   Float("Netpl"),
                   Int("LEVERAGE"),
                   Int("STATE"),
                   Float("TradeNum") });
}
