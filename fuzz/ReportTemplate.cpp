// The statement template reader on any file: what reads is written so that it reads back as the same
// template, and the substitution of its names over a small statement's datasets and variables never fails.

#include "UReport.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <limits>

namespace {

// One row of the fields the templates name, with a date no calendar has among them.
TMemTable& Customer()
{
    static TMemTable* Table = [] {
        auto* T = new TMemTable;
        T->AddField("CustId", TFieldType::String, 20);
        T->AddField("Balance", TFieldType::Float);
        T->AddField("Qty", TFieldType::Integer);
        T->AddField("dtLog", TFieldType::DateTime);
        T->AddField("itype", TFieldType::Integer);
        T->AddField("dUnit", TFieldType::Float);
        T->Open();
        for (int I = 0; I < 2; ++I) {
            T->Append();
            T->FieldByName("CustId").SetAsString("[startdt] 8001234");
            T->FieldByName("Balance").SetAsFloat(-1234.5);
            T->FieldByName("Qty").SetAsInteger(I + 1);
            T->FieldByName("dtLog").SetAsFloat(I ? std::numeric_limits<double>::quiet_NaN() : 46082.5);
            T->FieldByName("itype").SetAsInteger(I);
            T->FieldByName("dUnit").SetAsFloat(0.01);
            T->Post();
        }
        return T;
    }();
    return *Table;
}

} // namespace

TARNVALE_FUZZ_TARGET(ReportTemplate)
{
    FuzzSupport::EnsureGuiApp();
    TReportTemplate First;
    std::string Error;
    if (!TReportTemplate::Parse(std::string(FuzzSupport::Text(Data, Size)), First, Error))
        return 0;
    const std::string Written = First.ToText();
    TReportTemplate Second;
    if (!TReportTemplate::Parse(Written, Second, Error) || !(Second == First) || Second.ToText() != Written)
        std::abort();

    TReport Report;
    Report.SetTemplate(std::move(First));
    for (const char* Name : { "DBCustomer", "DBFundList", "DBCompany" })
        Report.AddDataSet(Name, &Customer());
    Report.AddDataSet("DBNone", nullptr);
    Report.SetVariable("startdt", 46082);
    Report.SetVariable("enddt", 1e300);
    Report.PrepareReport();
    return 0;
}
