// The report layer on its own: our template format, and every export of a prepared report as a readable file.

#include "MemTable.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "UReport.h"
#include "URtfReader.h"
#include "UTextCodec.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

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
    // Each case pairs a template text with whether Parse must accept it. The header line is
    // required. Band kinds other than list, empty column expressions, unknown formats such as
    // money, dangling or doubled minus signs, empty or blank Text names and unknown keys like Page
    // are refused. Comment lines, CRLF endings and a value with more equals signs are accepted.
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
        { "TARNVALE-REPORT 1\nText= =b\n", false },
        { "TARNVALE-REPORT 1\nText=\t =b\n", false },
        { "TARNVALE-REPORT 1\nPage=A3\n", false },
        { "", false },
    };
    for (const TCase& C : Cases) {
        TReportTemplate T;
        std::string Error;
        EXPECT_EQ(TReportTemplate::Parse(C.Text, T, Error), C.Ok) << C.Text;
    }
    // The built-in template must survive a write and a re-read unchanged, compared both as text
    // and with operator==.
    const TReportTemplate BuiltIn = TReportTemplate::BuiltIn();
    TReportTemplate Again;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse(BuiltIn.ToText(), Again, Error)) << Error;
    EXPECT_EQ(Again.ToText(), BuiltIn.ToText());
    EXPECT_TRUE(Again == BuiltIn);
}

// What the designer saves is what the next load reads: every template that reads is written so that it
// reads back as the same template.
TEST(ReportTemplate, WhatReadsIsWrittenSoThatItReadsBackTheSame)
{
    // Spaces around names and separators, an empty entry between two semicolons, an empty caption,
    // an empty Footer and bytes that are not valid UTF-8 must all parse. Writing the parsed
    // template must give text that parses to an equal template.
    const char* const Texts[] = {
        "TARNVALE-REPORT 1\nText= Note =a = b \nTitle= x [startdt] \n",
        "TARNVALE-REPORT 1\nBand= DBFundList | M |list| Amount + Comm :amount: total = A ;;itype:side=\n",
        "TARNVALE-REPORT 1\nFooter=\nFooter=[DBCompany.CName]\nTitle=\xe8\xb4\xa6\xff\n",
    };
    for (const char* Text : Texts) {
        TReportTemplate First, Second;
        std::string Error;
        ASSERT_TRUE(TReportTemplate::Parse(Text, First, Error)) << Text << Error;
        ASSERT_TRUE(TReportTemplate::Parse(First.ToText(), Second, Error)) << First.ToText() << Error;
        EXPECT_TRUE(Second == First) << First.ToText();
    }
}

TEST(ReportTemplate, TheBuiltInTemplateHasABandForEveryDatasetOfBothStatements)
{
    const TReportTemplate T = TReportTemplate::BuiltIn();
    // Each of these dataset names must have a band in the built-in template; the failure message
    // names the one that is missing.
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
    // Amounts get thousands separators and two decimals, and negatives go in parentheses. -0.004
    // rounds to zero with no parentheses, and 0.005 rounds up to 0.01.
    for (const TAmount& C : { TAmount { 0, "0.00" }, TAmount { 1234567.891, "1,234,567.89" },
                              TAmount { -1200, "(1,200.00)" }, TAmount { -0.004, "0.00" }, TAmount { 0.005, "0.01" } })
        EXPECT_EQ(ReportAmountText(C.Value), C.Text) << C.Value;
    struct TPrice
    {
        double Value;
        double Unit;
        const char* Text;
    };
    // The unit sets the decimals: 0.0001 gives four, 0.01 two, 0.1 one (2340.26 becomes 2340.3). A
    // unit of 0.001 or 0 still shows four.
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
    // Each row holds the inputs and the texts the band must show. The open column is Amount minus
    // CloseAmount, and the kind text depends on both stype and itype through pendtype. An unknown
    // kind code passes through as typed, and a zero Stop shows empty.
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
        // The 100-lot row gets a 0.1 unit, so its stop 2351.3 shows one decimal; the others use
        // 0.0001, so 1.2345 keeps four.
        Table.FieldByName("dUnit").SetAsFloat(R.Amount == 100 ? 0.1 : 0.0001);
        Table.Post();
    }
    TReportTemplate T;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse("TARNVALE-REPORT 1\nBand=DBCustBills|B|list|Amount-CloseAmount:total=Open;"
                                       "stype:pendtype=Kind;Stop:price=Stop\n",
                                       T, Error))
        << Error;
    // The subtraction is written back in the same form it was read, with no spaces added or terms
    // reordered.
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
    // The Open column has no amount format, so its total has no separators: 200000 + 50000 + 70 +
    // 10 = 250080.
    EXPECT_EQ(B.Totals.value(0), "250080");
}

// An amount column's total is the sum of the amounts its rows show, to the cent, also near 10^13 where doubles'
// sums drift.
TEST(ReportBand, AnAmountsTotalIsTheSumOfTheAmountsShown)
{
    // 9675106043196.36 plus six times 12344749837.45 (74068499024.70) gives 9749174542221.06,
    // which a plain double sum may miss by a cent.
    std::vector<double> Trillions(7, 12344749837.45);
    Trillions[0] = 9675106043196.36;
    // The total adds the amounts as shown, not the raw values. Three 0.004 show 0.00 each, so the
    // total is 0.00 even though they sum to 0.012. 0.005 and -0.005 show 0.01 and (0.01) and
    // cancel. The last case mixes values that vanish with huge ones.
    const struct
    {
        std::vector<double> Amounts;
        const char* Total;
    } Cases[] = {
        { { 5000, -8.4, 12 }, "5,003.60" },
        { { 0.004, 0.004, 0.004 }, "0.00" }, // each shows 0.00
        { { -0.006, -0.006 }, "(0.02)" }, // each shows (0.01)
        { { 0.005, -0.005 }, "0.00" },
        { Trillions, "9,749,174,542,221.06" },
        { { 0.004, 0.004, 0.004, 9675106043196.36, 12344749837.45, 12344749837.45, 12344749837.45, 12344749837.45,
            12344749837.45, 12344749837.45 },
          "9,749,174,542,221.06" },
    };
    TReportTemplate T;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse("TARNVALE-REPORT 1\nBand=DBHistoryList|H|list|Netpl:amount:total=P\n", T, Error))
        << Error;
    for (const auto& C : Cases) {
        TMemTable Table;
        Table.AddField("Netpl", TFieldType::Float);
        Table.Open();
        for (const double Amount : C.Amounts) {
            Table.Append();
            Table.FieldByName("Netpl").SetAsFloat(Amount);
            Table.Post();
        }
        TReport Report;
        Report.SetTemplate(T);
        Report.AddDataSet("DBHistoryList", &Table);
        Report.PrepareReport();
        ASSERT_EQ(Report.Blocks().size(), 1u);
        const TReportBlock& B = Report.Blocks()[0];
        ASSERT_EQ(B.Rows.size(), C.Amounts.size());
        for (size_t I = 0; I < B.Rows.size(); ++I)
            EXPECT_EQ(B.Rows[I].value(0), ReportAmountText(C.Amounts[I])) << C.Total;
        EXPECT_EQ(B.Totals.value(0).toStdString(), C.Total);
    }
}

// The save dialog's name becomes the exported file: a name without a statement type's suffix gets the chosen
// type's; a name that ends with one keeps it as typed.
TEST(ReportExportName, ANameWithoutASuffixGetsTheChosenTypes)
{
    // Looks up the export entry of the given kind and returns its dialog filter string; find_if is
    // dereferenced, so the kind must be in ReportExports.
    const auto FilterOf = [](TReportExport Kind) {
        const auto& Exports = ReportExports();
        return ReportExportFilter(
            *std::find_if(Exports.begin(), Exports.end(), [&](const TReportExportInfo& E) { return E.Kind == Kind; }));
    };
    const QString Csv = FilterOf(TReportExport::Csv), Html = FilterOf(TReportExport::Html);
    EXPECT_EQ(Csv, QString::fromUtf8("CSV 文件 (*.csv)"));
    EXPECT_EQ(Html, QString::fromUtf8("HTML 文件 (*.html *.htm)"));
    EXPECT_EQ(FilterOf(TReportExport::Jpeg), QString::fromUtf8("JPEG 图片 (*.jpg *.jpeg)"));
    // A suffix is added only when the name ends in no known statement suffix, matched without
    // regard to case. A trailing dot is replaced. A dot in a folder, or in a name part that is no
    // suffix, is ignored. A filter without a suffix adds none, and an empty name stays empty.
    const struct
    {
        const char* Typed;
        QString Filter;
        const char* Saved;
    } Cases[] = {
        { "stmt1", Csv, "stmt1.csv" },
        { "/home/u/stmt1", Csv, "/home/u/stmt1.csv" },
        { "stmt1.csv", Csv, "stmt1.csv" },
        { "/home/u/stmt1.CSV", Csv, "/home/u/stmt1.CSV" },
        { "/home/u/my.statements/stmt1", Csv, "/home/u/my.statements/stmt1.csv" }, // a dot in a folder's name
        { "stmt1.", Csv, "stmt1.csv" },
        { "stmt 2024.03", Csv, "stmt 2024.03.csv" }, // a dot that starts no file type
        { "stmt1.txt", Csv, "stmt1.txt" }, // another statement type, typed on purpose
        { "stmt1.htm", Html, "stmt1.htm" },
        { "stmt1", Html, "stmt1.html" },
        { "stmt1", QString::fromUtf8("所有文件 (*)"), "stmt1" }, // no suffix to give
        { "", Csv, "" }, // cancelled
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ReportExportFileName(QString::fromUtf8(C.Typed), C.Filter).toStdString(), C.Saved)
            << C.Typed << " " << C.Filter.toStdString();
}

TEST(ReportSubstitution, NamesAreReplacedOnceAndUnknownOnesStay)
{
    TMemTable Table;
    Table.AddField("Name", TFieldType::String, 20);
    Table.Open();
    Table.Append();
    Table.FieldByName("Name").SetAsString("[enddt] <i>x</i>");
    Table.Post();
    // The title mixes a variable and a field reference, each in different letter case, with an
    // unknown plain name and a field of a dataset that was never added.
    TReport Report;
    TReportTemplate T;
    T.Title = "[StartDt] [dbx.name] [nosuch] [DBY.Name]";
    Report.SetTemplate(T);
    Report.AddDataSet("DBX", &Table);
    Report.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
    Report.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
    Report.PrepareReport();
    // Names match regardless of case. The field's value is inserted once, so the [enddt] and
    // markup inside it stay literal. [nosuch] stays, and the reference to the unregistered DBY
    // becomes empty.
    EXPECT_EQ(Report.Title(), "2026-03-01 [enddt] <i>x</i> [nosuch] ");
    // The prepared document holds the title as plain text, so the inserted markup is not
    // interpreted.
    EXPECT_EQ(Report.Document()->toPlainText(), Report.Title());
}

// A date the desk sent that no calendar has (NaN, huge) shows empty, in a field and in a variable.
TEST(ReportSubstitution, DatesThatAreNoDatesShowEmpty)
{
    // NaN, infinity and values far outside any calendar range all give an empty text.
    for (const TDateTime Bad :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e20 })
        EXPECT_EQ(ReportDateText(Bad), "") << Bad;
    EXPECT_EQ(ReportDateText(EncodeDateTime(2026, 3, 1, 9, 30)), "2026-03-01 09:30:00");

    TMemTable Table;
    Table.AddField("dtLog", TFieldType::DateTime);
    Table.Open();
    // Two bad values and one valid date at midnight; in the band, the valid one shows with no time
    // part.
    for (const TDateTime Value : { std::numeric_limits<double>::quiet_NaN(), 1e300, EncodeDateTime(2026, 3, 2) }) {
        Table.Append();
        Table.FieldByName("dtLog").SetAsFloat(Value);
        Table.Post();
    }
    TReport Report;
    TReportTemplate T;
    std::string Error;
    ASSERT_TRUE(TReportTemplate::Parse(
        "TARNVALE-REPORT 1\nTitle=[startdt]|[enddt]|[DBFundList.dtLog]\nBand=DBFundList|M|list|dtLog=T\n", T, Error));
    Report.SetTemplate(T);
    Report.AddDataSet("DBFundList", &Table);
    // Both period variables are invalid as well, so the title keeps only its two separators; the
    // field reference in it also comes out empty.
    Report.SetVariable("startdt", std::numeric_limits<double>::quiet_NaN());
    Report.SetVariable("enddt", 1e300);
    Report.PrepareReport();
    EXPECT_EQ(Report.Title(), "||");
    ASSERT_EQ(Report.Blocks().size(), 1u);
    ASSERT_EQ(Report.Blocks()[0].Rows.size(), 3u);
    EXPECT_EQ(Report.Blocks()[0].Rows[0][0], "");
    EXPECT_EQ(Report.Blocks()[0].Rows[1][0], "");
    EXPECT_EQ(Report.Blocks()[0].Rows[2][0], "2026-03-02");
}

// Fixture with three fund movements whose descriptions carry markup, a semicolon with quotes, and
// a line break. It is prepared once with no SetTemplate call, and each test exports it into the
// application directory.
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
    // Builds the path of an export file under GetAppDir.
    QString File(const char* Name) const { return QString::fromStdString(GetAppDir()) + "/" + Name; }

    TMemTable FTable;
    TReport FReport;
};

TEST_F(ReportExportTest, CsvHasOneLinePerMovementWithSemicolons)
{
    ASSERT_TRUE(FReport.ExportCsv(File("s.csv")));
    // Lines end in CRLF, so splitting on CRLF keeps the quoted value's bare newline inside its own
    // line.
    const QStringList Lines = ReadText(File("s.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 5); // caption, header, three movements
    EXPECT_EQ(Lines[0], QString::fromUtf8("资金明细"));
    EXPECT_EQ(Lines[1], QString::fromUtf8("时间;类型;单号;数量;买卖;商品;开仓时间;开仓价;平仓时间;平仓价;金额;说明"));
    // Columns the movement lacks stay as empty fields between semicolons. Markup is written
    // unquoted because it contains no semicolon, quote or newline.
    EXPECT_EQ(Lines[2], "2026-03-01 09:30:00;DP;;;;;;;;;5,000.00;<b>deposit</b>");
    // A value with a semicolon or a quote is wrapped in quotes, with its own quotes doubled.
    EXPECT_EQ(Lines[3], "2026-03-01 09:30:00;DP;;;;;;;;;(8.40);\"fee; \"\"late\"\"\"");
    EXPECT_EQ(Lines[4], "2026-03-01 09:30:00;DP;;;;;;;;;12.00;\"two\nlines\"");
}

TEST_F(ReportExportTest, TextHasNoEmptyLinesAndValuesStayOnTheirLine)
{
    ASSERT_TRUE(FReport.ExportText(File("s.txt")));
    const QString Text = ReadText(File("s.txt"));
    // The file ends with CRLF, so the split leaves one final empty element, and no other line may
    // be empty or blank.
    const QStringList Lines = Text.split("\r\n");
    ASSERT_EQ(Lines.size(), 10); // title, caption, header, three rows, totals, two footer lines, the end
    EXPECT_EQ(Lines.last(), "");
    for (int I = 0; I + 1 < Lines.size(); ++I)
        EXPECT_FALSE(Lines[I].trimmed().isEmpty()) << I;
    EXPECT_EQ(Lines[0], QString::fromUtf8("账户结单 2026-03-01 - 2026-03-31"));
    // The description's newline becomes a space, so the row stays on one line.
    EXPECT_TRUE(Lines[5].endsWith("two lines"));
    // The totals line sums 5000 - 8.40 + 12 = 5003.60.
    EXPECT_TRUE(Lines[6].startsWith(QString::fromUtf8("合计")));
    EXPECT_TRUE(Lines[6].endsWith("5,003.60"));
    EXPECT_TRUE(Lines[8].contains("BRANTMOOR"));
}

TEST_F(ReportExportTest, HtmlPdfRtfAndJpegAreReadableFiles)
{
    ASSERT_TRUE(FReport.ExportHtml(File("s.html")));
    const QString Html = ReadText(File("s.html"));
    // A value is text, never markup.
    EXPECT_TRUE(Html.contains("&lt;b&gt;deposit&lt;/b&gt;"));
    EXPECT_FALSE(Html.contains("<b>deposit"));

    // Each binary format is checked only by its signature or by loading it: the PDF magic, an RTF
    // header naming code page 936, and a JPEG that QImage decodes to more than 50 rows.
    ASSERT_TRUE(FReport.ExportPdf(File("s.pdf")));
    QFile Pdf(File("s.pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Pdf.read(5) == "%PDF-");

    ASSERT_TRUE(FReport.ExportRtf(File("s.rtf")));
    EXPECT_TRUE(TestSupport::ReadFile(File("s.rtf").toStdString()).starts_with("{\\rtf1\\ansi\\ansicpg936"));

    ASSERT_TRUE(FReport.ExportJpeg(File("s.jpg")));
    QImage Image;
    ASSERT_TRUE(Image.load(File("s.jpg"), "JPEG"));
    EXPECT_GT(Image.height(), 50);

    // An export fails when its folder does not exist, and every kind fails on a report that was
    // never prepared.
    EXPECT_FALSE(FReport.ExportCsv(File("missing/s.csv")));
    TReport Unprepared;
    for (const TReportExportInfo& E : ReportExports())
        EXPECT_FALSE(Unprepared.Export(E.Kind, File("u.") + E.Suffix)) << E.Suffix;
}

// A statement of several pages: the account in Chinese, and a few hundred movements with amounts and prices.
class LongStatementTest : public ::testing::Test
{
protected:
    // One customer row has braces in its name and a negative balance, to show parentheses. The 240
    // movements are I / 96 of a day, that is 15 minutes, apart. They alternate sides, symbols and
    // price units of 0.0001 and 0.1, and every third row carries a non-ASCII type text.
    void SetUp() override
    {
        FCustomer.AddField("FirstName", TFieldType::String, 40);
        FCustomer.AddField("CustId", TFieldType::String, 20);
        FCustomer.AddField("Balance", TFieldType::Float);
        FCustomer.AddField("usedMrgScale", TFieldType::Float);
        FCustomer.Open();
        FCustomer.Append();
        FCustomer.FieldByName("FirstName").SetAsString(FromUtf8("张三 {测试}"));
        FCustomer.FieldByName("CustId").SetAsString("8001234");
        FCustomer.FieldByName("Balance").SetAsFloat(-12345.678);
        FCustomer.FieldByName("usedMrgScale").SetAsFloat(12.5);
        FCustomer.Post();
        FMoves.AddField("dtLog", TFieldType::DateTime);
        FMoves.AddField("Fundtype", TFieldType::String, 10);
        FMoves.AddField("BillId", TFieldType::Integer);
        FMoves.AddField("Qty", TFieldType::Integer);
        FMoves.AddField("itype", TFieldType::Integer);
        FMoves.AddField("Symbol", TFieldType::String, 20);
        FMoves.AddField("OpenPrice", TFieldType::Float);
        FMoves.AddField("Amount", TFieldType::Float);
        FMoves.AddField("dUnit", TFieldType::Float);
        FMoves.Open();
        for (int I = 0; I < 240; ++I) {
            FMoves.Append();
            FMoves.FieldByName("dtLog").SetAsFloat(EncodeDateTime(2026, 3, 1, 9, 30) + I / 96.0);
            FMoves.FieldByName("Fundtype").SetAsString(I % 3 ? "DP" : FromUtf8("调整"));
            FMoves.FieldByName("BillId").SetAsInteger(700000 + I);
            FMoves.FieldByName("Qty").SetAsInteger(I % 7);
            FMoves.FieldByName("itype").SetAsInteger(I % 2);
            FMoves.FieldByName("Symbol").SetAsString(I % 2 ? FromUtf8("欧元美元") : "XAUUSD");
            FMoves.FieldByName("OpenPrice").SetAsFloat(I % 2 ? 1.08354 + I / 10000.0 : 2340.26 + I);
            FMoves.FieldByName("dUnit").SetAsFloat(I % 2 ? 0.0001 : 0.1);
            // Amounts step through -2, -1, 0, 1 and 2 times 1234.567, plus I, giving both negative
            // and positive values.
            FMoves.FieldByName("Amount").SetAsFloat((I % 5 - 2) * 1234.567 + I);
            FMoves.Post();
        }
        FReport.AddDataSet("DBCustomer", &FCustomer);
        FReport.AddDataSet("DBFundList", &FMoves);
        FReport.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
        FReport.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
        FReport.PrepareReport();
        // The fixture needs at least three laid-out pages, so that the page-break checks have
        // breaks to count.
        ASSERT_GE(FReport.Document()->pageCount(), 3);
    }
    QString File(const char* Name) const { return QString::fromStdString(GetAppDir()) + "/" + Name; }

    // The figures of a text in their order: amounts, prices, counts, dates and times.
    static QStringList Figures(const QString& Text)
    {
        // Matches an optional opening parenthesis, a digit, then digits, commas and dots, with an
        // optional closing parenthesis and percent sign. So (12,345.68) and 12.5% each count as
        // one figure.
        static const QRegularExpression Figure(QStringLiteral("\\(?\\d[\\d,.]*\\)?%?"));
        QStringList Out;
        for (auto It = Figure.globalMatch(Text); It.hasNext();)
            Out << It.next().captured(0);
        return Out;
    }
    static QString HtmlText(const QString& Html)
    {
        // Lets Qt parse the HTML and keeps only its plain text, which drops tags and decodes
        // entities.
        QTextDocument Doc;
        Doc.setHtml(Html);
        return Doc.toPlainText();
    }
    QStringList HtmlFigures()
    {
        // Exports HTML to a fixed file and returns the figures of its text; the other formats are
        // compared against this sequence.
        EXPECT_TRUE(FReport.ExportHtml(File("s.html")));
        return Figures(HtmlText(QString::fromStdString(TestSupport::ReadFile(File("s.html").toStdString()))));
    }

    TMemTable FCustomer;
    TMemTable FMoves;
    TReport FReport;
};

TEST_F(LongStatementTest, RtfReadsBackWithEveryFigureTheColumnsAndThePageBreaks)
{
    ASSERT_TRUE(FReport.ExportRtf(File("s.rtf")));
    const std::string Rtf = TestSupport::ReadFile(File("s.rtf").toStdString());
    // Every character is an escape or plain ASCII: the file is 7-bit.
    EXPECT_TRUE(std::all_of(Rtf.begin(), Rtf.end(), [](char C) { return (unsigned char)C < 0x80; }));
    const QString Text = URtfReader::RtfToPlainText(Rtf);
    const QStringList Html = HtmlFigures();
    // More than five figures per movement must appear, so the comparison below covers the rows and
    // not only the header.
    ASSERT_GT(Html.size(), 240 * 5);
    EXPECT_EQ(Figures(Text), Html);
    const QStringList Lines = Text.split('\n');
    // The account's name with its braces, the single band's title: value rows, the band's columns.
    EXPECT_TRUE(Lines.contains(QString::fromUtf8("名称\t张三 {测试}")));
    EXPECT_TRUE(Lines.contains(QString::fromUtf8("余额\t(12,345.68)")));
    // The last block is the movements band. Its header, second row and totals must each appear as
    // one tab-separated line.
    const TReportBlock& Moves = FReport.Blocks().back();
    EXPECT_TRUE(Lines.contains(Moves.Headers.join('\t')));
    EXPECT_TRUE(Lines.contains(Moves.Rows[1].join('\t')));
    EXPECT_TRUE(Lines.contains(Moves.Totals.join('\t')));
    // A page break where the laid-out pages break.
    qsizetype Breaks = 0;
    // Counts every page control word in the raw RTF; there must be one fewer of them than the
    // document has pages.
    for (size_t At = Rtf.find("\\page"); At != std::string::npos; At = Rtf.find("\\page", At + 1))
        ++Breaks;
    EXPECT_EQ(Breaks, FReport.Document()->pageCount() - 1);
}

// An independent reader (unrtf, a Debian package that scripts/setup installs) finds the same figures and text.
TEST_F(LongStatementTest, UnrtfReadsTheSameFiguresAsTheHtmlExport)
{
    // The test is skipped, not failed, when the tool cannot be found on the executable search
    // path.
    const QString Unrtf = QStandardPaths::findExecutable("unrtf");
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/setup installs it); the RTF export is not checked by it";
    ASSERT_TRUE(FReport.ExportRtf(File("s.rtf")));
    QProcess Process;
    // unrtf writes the converted HTML to standard output, and the 60-second limit stops a run that
    // hangs.
    Process.start(Unrtf, { "--html", File("s.rtf") });
    ASSERT_TRUE(Process.waitForFinished(60000));
    ASSERT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
    const QString Read = HtmlText(QString::fromUtf8(Process.readAllStandardOutput()));
    // The independent reader must find the same sequence of figures as the HTML export, plus the
    // customer name with its braces and the non-ASCII symbol.
    EXPECT_EQ(Figures(Read), HtmlFigures());
    EXPECT_TRUE(Read.contains(QString::fromUtf8("张三 {测试}")));
    EXPECT_TRUE(Read.contains(QString::fromUtf8("欧元美元")));
    EXPECT_TRUE(Read.contains("BRANTMOOR"));
}

// A desktop that names its font in Chinese: the reader takes the family back from the font table, as the code
// page's bytes it is written in, and finds its ASCII name beside it.
TEST_F(LongStatementTest, UnrtfTakesAFamilyNamedInChineseBack)
{
    const QString Unrtf = QStandardPaths::findExecutable("unrtf");
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/setup installs it); the RTF export is not checked by it";
    const QString Family = QString::fromUtf8("文泉驿正黑");
    // The application font is switched only around PrepareReport and restored at once. The
    // document takes the family as its default font, and later tests keep the old one.
    const QFont Before = QGuiApplication::font();
    QGuiApplication::setFont(QFont(Family));
    FReport.PrepareReport();
    QGuiApplication::setFont(Before);
    ASSERT_EQ(FReport.Document()->defaultFont().family(), Family);
    ASSERT_TRUE(FReport.ExportRtf(File("s.rtf")));
    // The font table must carry the ASCII alternative name next to the family.
    EXPECT_NE(TestSupport::ReadFile(File("s.rtf").toStdString()).find("{\\*\\falt WenQuanYi Zen Hei}"),
              std::string::npos);
    QProcess Process;
    Process.start(Unrtf, { "--html", File("s.rtf") });
    ASSERT_TRUE(Process.waitForFinished(60000));
    ASSERT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
    const QByteArray Html = Process.readAllStandardOutput();
    const qsizetype Face = Html.indexOf("<font face=\"");
    ASSERT_GE(Face, 0);
    // 12 is the length of the font face prefix with its opening quote. The name runs to the next
    // quote, and its raw bytes are decoded as GBK.
    const qsizetype Start = Face + 12;
    const QByteArray Read = Html.mid(Start, Html.indexOf('"', Start) - Start);
    EXPECT_EQ(QString(QStringDecoder("GBK").decode(Read)), Family);
    EXPECT_TRUE(QString::fromUtf8(Html).contains("BRANTMOOR"));
}

TEST_F(LongStatementTest, EveryExportReportsItsProgressUpToTheEnd)
{
    // Each export kind runs with a callback that records every (Done, Total) pair. The pairs must
    // start at 0, end with Done equal to Total, and never go backwards.
    for (const TReportExportInfo& E : ReportExports()) {
        std::vector<std::pair<int, int>> Seen;
        FReport.OnProgress = [&](int Done, int Total) { Seen.emplace_back(Done, Total); };
        ASSERT_TRUE(FReport.Export(E.Kind, File("p.") + E.Suffix)) << E.Suffix;
        ASSERT_GE(Seen.size(), 2u) << E.Suffix;
        EXPECT_EQ(Seen.front().first, 0) << E.Suffix;
        EXPECT_EQ(Seen.back().first, Seen.back().second) << E.Suffix;
        EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end())) << E.Suffix;
        // A long export says where it is in between, but not for every single row.
        if (E.Kind != TReportExport::Jpeg) {
            // The bounds are more than three calls and at most 102, for 240 rows; a JPEG export is
            // exempt and needs only its start and end.
            EXPECT_GT(Seen.size(), 3u) << E.Suffix;
            EXPECT_LE(Seen.size(), 102u) << E.Suffix;
        }
    }
}

} // namespace
