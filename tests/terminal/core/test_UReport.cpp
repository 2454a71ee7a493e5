// The report layer on its own: our template format, and every export of a prepared report as a readable file.

#include "MemTable.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "UReport.h"

#include <QFile>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString ReadText(const QString& FileName)
{
    return QString::fromStdString(TestSupport::ReadFile(FileName.toStdString()));
}

TEST(ReportTemplate, ParsesOurFormatAndRefusesOthers)
{
    struct TCase
    {
        std::string Text;
        bool Ok;
    };
    const TCase Cases[] = {
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|Amount=A\n", true },
        { "TARNVALE-REPORT 1\r\n; a comment\r\nTitle=T\r\n", true },
        { "<?xml version=\"1.0\"?>\n<TfrxReport/>", false },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|grid|Amount=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|Amount+Comm:amount:total=A;itype:side=S\nFooter=F\n", true },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|Amount:money=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBCustBills|M|list|Amount - CloseAmount+Comm:total=A;-Prms=P\n", true },
        { "TARNVALE-REPORT 1\nBand=DBCustBills|M|list|Amount-=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBCustBills|M|list|Amount+-CloseAmount=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBCustPendBills|M|list|stype:pendtype=T\n", true },
        { "TARNVALE-REPORT 1\nText=Note=a = b\n", true },
        { "TARNVALE-REPORT 1\nText==b\n", false },
        { "TARNVALE-REPORT 1\nPage=A3\n", false },
        { "", false },
    };
    for (const TCase& C : Cases) {
        TReportTemplate T;
        std::string Error;
        EXPECT_EQ(TReportTemplate::Parse(C.Text, T, Error), C.Ok) << C.Text;
    }
    const TReportTemplate BuiltIn = TReportTemplate::BuiltIn();
    TReportTemplate Again;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse(BuiltIn.ToText(), Again, Error)) << Error;
    EXPECT_EQ(Again.ToText(), BuiltIn.ToText());
    ASSERT_EQ(Again.Bands.size(), BuiltIn.Bands.size());
    EXPECT_EQ(Again.Footer, BuiltIn.Footer);
}

TEST(ReportTemplate, TheBuiltInTemplateHasABandForEveryDatasetOfBothStatements)
{
    const TReportTemplate T = TReportTemplate::BuiltIn();
    for (const char* Name :
         { "DBCustomer", "DBFundSummary", "DBFundList", "DBHistoryList", "DBCustBills", "DBCustPendBills" })
        EXPECT_TRUE(std::any_of(T.Bands.begin(), T.Bands.end(), [&](const TReportBand& B) {
            return B.DataSet == Name;
        })) << Name;
}

TEST(ReportNumbers, AmountsAndPricesAsTheStatementsShowThem)
{
    struct TAmount
    {
        double Value;
        const char* Text;
    };
    for (const TAmount& C : { TAmount { 0, "0.00" }, TAmount { 1234567.891, "1,234,567.89" },
                              TAmount { -1200, "(1,200.00)" }, TAmount { -0.004, "0.00" }, TAmount { 0.005, "0.01" } })
        EXPECT_EQ(ReportAmountText(C.Value), C.Text) << C.Value;
    struct TPrice
    {
        double Value;
        double Unit;
        const char* Text;
    };
    for (const TPrice& C :
         { TPrice { 1.083549, 0.0001, "1.0835" }, TPrice { 151.2, 0.01, "151.20" }, TPrice { 2340.26, 0.1, "2340.3" },
           TPrice { 1.2, 0.001, "1.2000" }, TPrice { 1.2, 0, "1.2000" } })
        EXPECT_EQ(ReportPriceText(C.Value, C.Unit), C.Text) << C.Value << " " << C.Unit;
}

TEST(ReportBand, ColumnsSubtractFieldsNameOrderKindsAndLeaveAMissingLevelBlank)
{
    TMemTable Table;
    Table.AddField("itype", TFieldType::Integer);
    Table.AddField("stype", TFieldType::String, 4);
    Table.AddField("Amount", TFieldType::Integer);
    Table.AddField("CloseAmount", TFieldType::Integer);
    Table.AddField("Stop", TFieldType::Float);
    Table.AddField("dUnit", TFieldType::Float);
    Table.Open();
    const struct
    {
        int Side;
        const char* Kind;
        int Amount, Closed;
        double Stop;
        const char* Open;
        const char* KindText;
        const char* StopText;
    } Rows[] = {
        { 1, "EL", 300000, 100000, 0, "200000", "买入限价", "" },
        { 0, "ES", 50000, 0, 1.2345, "50000", "卖出止损", "1.2345" },
        { 1, "ES", 100, 30, 2351.3, "70", "买入止损", "2351.3" },
        { 0, "XX", 10, 0, 0, "10", "XX", "" },
    };
    for (const auto& R : Rows) {
        Table.Append();
        Table.FieldByName("itype").SetAsInteger(R.Side);
        Table.FieldByName("stype").SetAsString(R.Kind);
        Table.FieldByName("Amount").SetAsInteger(R.Amount);
        Table.FieldByName("CloseAmount").SetAsInteger(R.Closed);
        Table.FieldByName("Stop").SetAsFloat(R.Stop);
        Table.FieldByName("dUnit").SetAsFloat(R.Amount == 100 ? 0.1 : 0.0001);
        Table.Post();
    }
    TReportTemplate T;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse("TARNVALE-REPORT 1\nBand=DBCustBills|B|list|Amount-CloseAmount:total=Open;"
                                       "stype:pendtype=Kind;Stop:price=Stop\n",
                                       T, Error))
        << Error;
    EXPECT_NE(T.ToText().find("Amount-CloseAmount:total=Open"), std::string::npos) << "written as it was read";
    TReport Report;
    Report.SetTemplate(T);
    Report.AddDataSet("DBCustBills", &Table);
    Report.PrepareReport();
    ASSERT_EQ(Report.Blocks().size(), 1u);
    const TReportBlock& B = Report.Blocks()[0];
    ASSERT_EQ(B.Rows.size(), std::size(Rows));
    for (size_t I = 0; I < B.Rows.size(); ++I) {
        EXPECT_EQ(B.Rows[I], (QStringList { Rows[I].Open, QString::fromUtf8(Rows[I].KindText), Rows[I].StopText }))
            << I;
    }
    EXPECT_EQ(B.Totals.value(0), "250080");
}

TEST(ReportSubstitution, NamesAreReplacedOnceAndUnknownOnesStay)
{
    TMemTable Table;
    Table.AddField("Name", TFieldType::String, 20);
    Table.Open();
    Table.Append();
    Table.FieldByName("Name").SetAsString("[enddt] <i>x</i>");
    Table.Post();
    TReport Report;
    TReportTemplate T;
    T.Title = "[StartDt] [dbx.name] [nosuch] [DBY.Name]";
    Report.SetTemplate(T);
    Report.AddDataSet("DBX", &Table);
    Report.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
    Report.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
    Report.PrepareReport();
    EXPECT_EQ(Report.Title(), "2026-03-01 [enddt] <i>x</i> [nosuch] ");
    EXPECT_EQ(Report.Document()->toPlainText(), Report.Title());
}

class ReportExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FTable.AddField("dtLog", TFieldType::DateTime);
        FTable.AddField("Fundtype", TFieldType::String, 10);
        FTable.AddField("Amount", TFieldType::Float);
        FTable.AddField("des", TFieldType::String, 60);
        FTable.Open();
        const struct
        {
            double Amount;
            const char* Des;
        } Rows[] = { { 5000, "<b>deposit</b>" }, { -8.4, "fee; \"late\"" }, { 12, "two\nlines" } };
        for (const auto& R : Rows) {
            FTable.Append();
            FTable.FieldByName("dtLog").SetAsFloat(EncodeDateTime(2026, 3, 1, 9, 30));
            FTable.FieldByName("Fundtype").SetAsString("DP");
            FTable.FieldByName("Amount").SetAsFloat(R.Amount);
            FTable.FieldByName("des").SetAsString(R.Des);
            FTable.Post();
        }
        FReport.AddDataSet("DBFundList", &FTable);
        FReport.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
        FReport.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
        FReport.PrepareReport();
    }
    QString File(const char* Name) const { return QString::fromStdString(GetAppDir()) + "/" + Name; }

    TMemTable FTable;
    TReport FReport;
};

TEST_F(ReportExportTest, CsvHasOneLinePerMovementWithSemicolons)
{
    ASSERT_TRUE(FReport.ExportCsv(File("s.csv")));
    const QStringList Lines = ReadText(File("s.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 5); // caption, header, three movements
    EXPECT_EQ(Lines[0], QString::fromUtf8("资金明细"));
    EXPECT_EQ(Lines[1], QString::fromUtf8("时间;类型;单号;数量;买卖;商品;开仓时间;开仓价;平仓时间;平仓价;金额;说明"));
    EXPECT_EQ(Lines[2], "2026-03-01 09:30:00;DP;;;;;;;;;5,000.00;<b>deposit</b>");
    EXPECT_EQ(Lines[3], "2026-03-01 09:30:00;DP;;;;;;;;;(8.40);\"fee; \"\"late\"\"\"");
    EXPECT_EQ(Lines[4], "2026-03-01 09:30:00;DP;;;;;;;;;12.00;\"two\nlines\"");
}

TEST_F(ReportExportTest, TextHasNoEmptyLinesAndValuesStayOnTheirLine)
{
    ASSERT_TRUE(FReport.ExportText(File("s.txt")));
    const QString Text = ReadText(File("s.txt"));
    const QStringList Lines = Text.split("\r\n");
    ASSERT_EQ(Lines.size(), 10); // title, caption, header, three rows, totals, two footer lines, the end
    EXPECT_EQ(Lines.last(), "");
    for (int I = 0; I + 1 < Lines.size(); ++I)
        EXPECT_FALSE(Lines[I].trimmed().isEmpty()) << I;
    EXPECT_EQ(Lines[0], QString::fromUtf8("账户结单 2026-03-01 - 2026-03-31"));
    EXPECT_TRUE(Lines[5].endsWith("two lines"));
    EXPECT_TRUE(Lines[6].startsWith(QString::fromUtf8("合计")));
    EXPECT_TRUE(Lines[6].endsWith("5,003.60"));
    EXPECT_TRUE(Lines[8].contains("BRANTMOOR"));
}

TEST_F(ReportExportTest, HtmlPdfOdfAndJpegAreReadableFiles)
{
    ASSERT_TRUE(FReport.ExportHtml(File("s.html")));
    const QString Html = ReadText(File("s.html"));
    // A value is text, never markup.
    EXPECT_TRUE(Html.contains("&lt;b&gt;deposit&lt;/b&gt;"));
    EXPECT_FALSE(Html.contains("<b>deposit"));

    ASSERT_TRUE(FReport.ExportPdf(File("s.pdf")));
    QFile Pdf(File("s.pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Pdf.read(5) == "%PDF-");

    ASSERT_TRUE(FReport.ExportOdf(File("s.odt")));
    QFile Odf(File("s.odt"));
    ASSERT_TRUE(Odf.open(QIODevice::ReadOnly));
    const QByteArray Head = Odf.read(80);
    EXPECT_TRUE(Head.startsWith("PK"));
    EXPECT_TRUE(Head.contains("application/vnd.oasis.opendocument.text"));

    ASSERT_TRUE(FReport.ExportJpeg(File("s.jpg")));
    QImage Image;
    ASSERT_TRUE(Image.load(File("s.jpg"), "JPEG"));
    EXPECT_GT(Image.height(), 50);

    EXPECT_FALSE(FReport.ExportCsv(File("missing/s.csv")));
    TReport Unprepared;
    for (const TReportExportInfo& E : ReportExports())
        EXPECT_FALSE(Unprepared.Export(E.Kind, File("u.") + E.Suffix)) << E.Suffix;
}

} // namespace
