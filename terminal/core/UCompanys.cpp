/*
 * Describes a company to the generic property machinery member by member, and lays out the
 * narrower set of columns a company statement shows. The property table covers every member; the
 * columns cover 21 of them and leave out the dates, rates, margin limits, login data and reserved
 * fields.
 */
#include "UCompanys.h"

#include "UFieldDefs.h"

const TPropTable& TCompanyItem::GetPropTable() const
{
    // Built once on first use and shared by every item; each entry ties a name spelled as its
    // member to that member's pointer, listed alphabetically ignoring case, and the three dates
    // carry the DateTime kind so they are handled as dates.
    static const TPropTable Table {
        Prop("AccountId", &TCompanyItem::AccountId),
        Prop("Address", &TCompanyItem::Address),
        Prop("CheckSum", &TCompanyItem::CheckSum),
        Prop("CName", &TCompanyItem::CName),
        Prop("Comm", &TCompanyItem::Comm),
        Prop("COMMRATE", &TCompanyItem::COMMRATE),
        Prop("CompId", &TCompanyItem::CompId),
        Prop("CType", &TCompanyItem::CType),
        Prop("CustIdPrefix", &TCompanyItem::CustIdPrefix),
        Prop("dtLogin", &TCompanyItem::dtLogin, TPropKind::DateTime),
        Prop("dtLogout", &TCompanyItem::dtLogout, TPropKind::DateTime),
        Prop("dtOpen", &TCompanyItem::dtOpen, TPropKind::DateTime),
        Prop("Email", &TCompanyItem::Email),
        Prop("Fax", &TCompanyItem::Fax),
        Prop("Grade", &TCompanyItem::Grade),
        Prop("HomePage", &TCompanyItem::HomePage),
        Prop("IPLogin", &TCompanyItem::IPLogin),
        Prop("Linker", &TCompanyItem::Linker),
        Prop("Mnmt", &TCompanyItem::Mnmt),
        Prop("Mobile", &TCompanyItem::Mobile),
        Prop("MrgLimit", &TCompanyItem::MrgLimit),
        Prop("MrgLimitRate", &TCompanyItem::MrgLimitRate),
        Prop("MRGRATE", &TCompanyItem::MRGRATE),
        Prop("MTMPLRATE", &TCompanyItem::MTMPLRATE),
        Prop("Online", &TCompanyItem::Online),
        Prop("OrderIdPrefix", &TCompanyItem::OrderIdPrefix),
        Prop("Password", &TCompanyItem::Password),
        Prop("PCompID", &TCompanyItem::PCompID),
        Prop("PCustIdPrefix", &TCompanyItem::PCustIdPrefix),
        Prop("POrderIdPrefix", &TCompanyItem::POrderIdPrefix),
        Prop("PostCode", &TCompanyItem::PostCode),
        Prop("QtyList", &TCompanyItem::QtyList),
        Prop("reserved_1", &TCompanyItem::reserved_1),
        Prop("reserved_2", &TCompanyItem::reserved_2),
        Prop("reserved_3", &TCompanyItem::reserved_3),
        Prop("reserved_4", &TCompanyItem::reserved_4),
        Prop("reserved_5", &TCompanyItem::reserved_5),
        Prop("reserved_6", &TCompanyItem::reserved_6),
        Prop("ShortName", &TCompanyItem::ShortName),
        Prop("state", &TCompanyItem::state),
        Prop("TAXRATE", &TCompanyItem::TAXRATE),
        Prop("Tel", &TCompanyItem::Tel),
    };
    // The same table object comes back on every call, so callers may keep its address.
    return Table;
}

// Only the columns below are declared; any property left out here has no place in the table.
void TCompanys::BuildCompanyFieldDefs(TMemTable& DataSet)
{
    using namespace FieldDefs;
    // The numbers after text columns are their widths, so the four id prefixes take two each;
    // Password is the one column declared as secret text.
    DefineFields(DataSet,
                 { Text("CompId", 20),
                   Text("PCompID", 20),
                   SecretText("Password", 50),
                   Int("Grade"),
                   Text("CName", 100),
                   Text("ShortName", 100),
                   Text("HomePage", 100),
                   Text("Email", 100),
                   Text("Address", 100),
                   Text("PostCode", 10),
                   Text("Fax", 50),
                   Text("Tel", 20),
                   Text("Linker", 20),
                   Text("Mobile", 50),
                   Float("Comm"),
                   Float("Mnmt"),
                   Text("PCustIdPrefix", 2),
                   Text("POrderIdPrefix", 2),
                   Text("CustIdPrefix", 2),
                   Text("OrderIdPrefix", 2),
                   Int("state") });
}
