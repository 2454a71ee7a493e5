// The two account statements against the simulated desk: the datasets with the desk's figures in their
// order, the failed-query notice, templates of our format and foreign ones, the exports, and a second
// statement while one waits.

#include "SessionTestSupport.h"
#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UCustBillItem.h"
#include "UPropertyRecord.h"
#include "UReport.h"
#include "USoftDistribution.h"
#include "UTradeCommands.h"
#include "UWaitPump.h"
#include "UiTestApp.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace SessionTest;

namespace {

// Every test's period is measured from this day; Day - 30 is 2026-02-18, and the span Day - 30 to
// Day + 1 runs to 2026-03-21.
const TDateTime Day = EncodeDateTime(2026, 3, 20);

// The dealing config with StatementDay set to Day, so the desk's statement records fall at fixed
// distances before Day, such as the movement 20 days back at 2026-02-28.
TDeskTradingConfig SeededDealing()
{
    TDeskTradingConfig Config = DealingConfig();
    Config.StatementDay = Day;
    return Config;
}

// Gives an empty string when the file can't be opened, so a missing export fails the comparison
// that follows instead of stopping the test.
QString ReadAll(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

// Each test gets a fresh temporary program directory, a started desk, a data module signed in with
// the account loaded, and a preview hook that records what the report showed.
class StatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The QApplication has to exist before the data module or any report makes a widget.
        UiTestApp();
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FDesk.Started);
        // Points the program's files at the temporary directory; the distribution file and the
        // templates written by the tests live there, and TearDown clears it.
        SetAppDir(FDir.path().toStdString());
        // With both flags off a statement goes to OnPreview; the designer test turns ClientDebug
        // on to reach OnDesign instead.
        DebugRun = false;
        ClientDebug = false;
        TSoftDistribution D;
        D.TradeHostName = "Main";
        // Both trade hosts point at the local desk, and the tick port at the desk's quote port.
        D.TradeHost = D.TradeHostB = "127.0.0.1";
        D.TradePort = FDesk.Port();
        D.TickPort = FDesk.Desk->Port(TDeskPort::Quote);
        TMemoryStream S;
        PropRecord::WriteRecord(D, S);
        std::ofstream(Path("Distribution.dst"), std::ios::binary) << S.Bytes() << std::string(8, '\0');
        FDM = std::make_unique<TAppDM>();
        FDM->RequestTimeout = 3000;
        FDM->ProbeTimeout = 5000; // the first sign-in of the program also waits for the fonts
        FDM->DataModuleCreate();
        int Line = 0, Group = 0;
        std::string Err;
        ASSERT_TRUE(FDM->Login(PracticeId, PracticePassword, 0, Line, Group, Err)) << Err;
        ASSERT_TRUE(FDM->LoadAccountData(Err, {}, {}, {})) << Err;
        // Stands in for the preview window: it counts each preview and copies the report's
        // contents for the checks.
        FDM->Report->OnPreview = [this](TReport& R) {
            ++FPreviews;
            Capture(R);
        };
    }
    // The data module goes first, while the desk it talks to is still running. ClientDebug is a
    // global that outlives the fixture, so it is reset for the next test.
    void TearDown() override
    {
        FDM.reset();
        ClientDebug = false;
        SetAppDir({});
    }

    std::string Path(const std::string& Name) const { return JoinPath({ FDir.path().toStdString(), Name }); }

    // What the preview saw, copied while the tables still live.
    void Capture(TReport& R)
    {
        FBlocks = R.Blocks();
        FNotices = R.Notices();
        FNames.clear();
        // FNames keeps the report's dataset order, and the tests compare that order exactly.
        for (const auto& D : R.DataSets())
            FNames.push_back(D.first);
        FVariables = R.Variables();
    }

    // Returns the first block with that caption, or null, which the tests use to say a band is
    // absent.
    const TReportBlock* Block(const char* Caption) const
    {
        for (const TReportBlock& B : FBlocks)
            if (B.Caption == QString::fromUtf8(Caption))
                return &B;
        return nullptr;
    }

    // A header that isn't there gives index -1, and value(-1) yields an empty string, so the
    // result is one empty entry per row rather than a crash.
    static QStringList Column(const TReportBlock& B, const char* Header)
    {
        const qsizetype C = B.Headers.indexOf(QString::fromUtf8(Header));
        QStringList Out;
        for (const QStringList& Row : B.Rows)
            Out << Row.value(C);
        return Out;
    }

    QTemporaryDir FDir;
    TTestDesk FDesk { "127.0.0.1", 0, SeededDealing() };
    std::unique_ptr<TAppDM> FDM;
    int FPreviews = 0;
    std::vector<TReportBlock> FBlocks;
    QStringList FNotices;
    std::vector<std::string> FNames;
    // The report variables by name; the statements set startdt and enddt.
    std::map<std::string, TDateTime> FVariables;
};

TEST_F(StatementTest, TheTransactionsStatementListsThePeriodsMovementsByTime)
{
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FPreviews, 1);
    // The transactions statement's four datasets in the order the report receives them.
    EXPECT_EQ(FNames, (std::vector<std::string> { "DBCompany", "DBCustomer", "DBFundSummary", "DBFundList" }));
    EXPECT_DOUBLE_EQ(FVariables.at("startdt"), Day - 30);
    EXPECT_DOUBLE_EQ(FVariables.at("enddt"), Day + 1);
    EXPECT_TRUE(FNotices.isEmpty());
    const TReportBlock* Funds = Block("资金明细");
    ASSERT_NE(Funds, nullptr);
    // The desk sends them out of time order; the movement 40 days back is outside the period.
    EXPECT_EQ(Column(*Funds, "类型"), (QStringList { "DP", "CF", "PL", "WH", "ZZ" }));
    EXPECT_EQ(Column(*Funds, "金额"), (QStringList { "5000.00", "-8.40", "350.50", "-1200.00", "12.00" }));
    // 2026-02-28 is 20 days before Day, the earliest movement inside the period.
    EXPECT_EQ(Column(*Funds, "时间").first(), "2026-02-28 12:00:00");
    const TReportBlock* Summary = Block("资金摘要");
    ASSERT_NE(Summary, nullptr);
    ASSERT_EQ(Summary->Rows.size(), 1u);
    EXPECT_EQ(Column(*Summary, "入金"), QStringList { "5000.00" });
    EXPECT_EQ(Column(*Summary, "出金"), QStringList { "-1200.00" });
    // Opening plus the movements gives the closing balance: 5845.90 + 5000.00 - 8.40 + 350.50 -
    // 1200.00 + 12.00 = 10000.00.
    EXPECT_EQ(Column(*Summary, "期初余额"), QStringList { "5845.90" });
    EXPECT_EQ(Column(*Summary, "期末余额"), QStringList { "10000.00" });
    // Bands of the other statement are not shown.
    EXPECT_EQ(Block("平仓交易"), nullptr);
    EXPECT_EQ(Block("挂单"), nullptr);
    EXPECT_TRUE(FDM->Report->DataSets().empty()); // the tables are gone with the statement
}

TEST_F(StatementTest, AnEmptyPeriodGivesAnEmptyButListedMovementBand)
{
    // A period wholly after Day holds none of the desk's movements.
    FDM->ShowTradeStatement(Day + 10, Day + 20);
    const TReportBlock* Funds = Block("资金明细");
    ASSERT_NE(Funds, nullptr);
    EXPECT_TRUE(Funds->Rows.empty());
    EXPECT_TRUE(FNotices.isEmpty());
}

TEST_F(StatementTest, TheSingleStatementShowsClosedTradesPositionsAndOrdersInTheirOrder)
{
    std::string Err;
    TCustBillItem Position, Order;
    // State 1 makes a position and state 2 a pending order; both are three lots of 100000.
    SetBill(Position, "", PracticeId, 1, 1.0851).Amount = 300000;
    Position.Qty = 3;
    SetBill(Order, "", PracticeId, 2, 1.0700).Amount = 300000;
    Order.Qty = 3;
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Position, Err)) << Err;
    ASSERT_TRUE(FDM->ClientTrading->SendNewBill(&Order, Err)) << Err;
    // Both bills are known only once the desk's replies have reached the loaded lists.
    ASSERT_TRUE(UWaitPump::WaitFor([&] { return FDM->OpenBills->GetCount() == 1 && FDM->PendBills->GetCount() == 1; }, 2000));
    // The change is made on the terminal's list, not on the desk, so the 2.00 lots below come from
    // the list the statement reads: (300000 - 100000) / 100000.
    FDM->OpenBills->GetItem(0)->CloseAmount = 100000; // one lot of three closed

    FDM->ShowSingleStatement(Day - 30, Day + 1);
    ASSERT_EQ(FPreviews, 1);
    EXPECT_EQ(FNames, (std::vector<std::string> { "DBCompany", "DBCustomer", "DBFundSummary", "DBHistoryList",
                                                  "DBCustBills", "DBCustPendBills" }));
    const TReportBlock* History = Block("平仓交易");
    ASSERT_NE(History, nullptr);
    // By close time: 9, 5 and 3 days back; the trade 45 days back is outside.
    EXPECT_EQ(Column(*History, "平仓时间"),
              (QStringList { "2026-03-11 12:00:00", "2026-03-15 12:00:00", "2026-03-17 12:00:00" }));
    EXPECT_EQ(Column(*History, "商品"), (QStringList { "GBPUSD", "EURUSD", "EURUSD" }));
    EXPECT_EQ(Column(*History, "手数"), (QStringList { "1.00", "0.50", "2.00" }));
    EXPECT_EQ(Column(*History, "盈亏"), (QStringList { "-300.00", "-50.00", "500.00" }));
    const TReportBlock* Bills = Block("持仓单");
    ASSERT_NE(Bills, nullptr);
    EXPECT_EQ(Column(*Bills, "手数"), QStringList { "2.00" });
    const TReportBlock* Pending = Block("挂单");
    ASSERT_NE(Pending, nullptr);
    EXPECT_EQ(Column(*Pending, "手数"), QStringList { "3.00" });
    const TReportBlock* Customer = Block("账户");
    ASSERT_NE(Customer, nullptr);
    EXPECT_EQ(Column(*Customer, "账户"), QStringList { QString::fromStdString(PracticeId) });
}

TEST_F(StatementTest, AFailedQueryIsSaidAboveTheBandsAndLogged)
{
    // The command the desk fails, whether that band belongs to the single statement, and the
    // caption the notice must name.
    struct TCase
    {
        uint16_t Cmd;
        bool Single;
        const char* Caption;
    };
    const TCase Cases[] = {
        { TradeCmd::FundSummary, false, "资金摘要" },
        { TradeCmd::Funds, false, "资金明细" },
        { TradeCmd::Historys, true, "平仓交易" },
    };
    for (const TCase& C : Cases) {
        FPreviews = 0;
        // The desk fails the next request of that one command, and the other queries of the
        // statement succeed.
        FDesk.Trading->FailNext(C.Cmd, 1);
        if (C.Single)
            FDM->ShowSingleStatement(Day - 30, Day + 1);
        else
            FDM->ShowTradeStatement(Day - 30, Day + 1);
        ASSERT_EQ(FPreviews, 1) << C.Caption;
        // Exactly one notice: the fixed prefix followed by the caption of the band that failed.
        EXPECT_EQ(FNotices, QStringList { QString::fromUtf8("未能载入: ") + QString::fromUtf8(C.Caption) });
        const TReportBlock* Failed = Block(C.Caption);
        ASSERT_NE(Failed, nullptr);
        EXPECT_TRUE(Failed->Rows.empty());
        EXPECT_NE(Block("公司"), nullptr); // the rest of the statement is there
    }
}

TEST_F(StatementTest, ASecondStatementWhileOneWaitsIsIgnored)
{
    // Holding each reply for 100 ms keeps the first statement waiting long enough for the 20 ms
    // timer.
    FDesk.Desk->Config().Faults.ReplyDelayMs = 100;
    int Inner = 0;
    FDM->Report->OnPreview = [&](TReport& R) {
        ++FPreviews;
        Capture(R);
    };
    // A tick or a click during the wait starts the second one.
    QTimer::singleShot(20, [&] {
        // Stays 0 if the timer never fires; 1 shows it fired while the first statement was still
        // running.
        Inner = FDM->StatementRunning() ? 1 : -1;
        FDM->ShowSingleStatement(Day - 30, Day + 1);
    });
    // The timer can fire only because this call handles events while it waits for the desk.
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    EXPECT_EQ(Inner, 1);
    EXPECT_EQ(FPreviews, 1);
    EXPECT_NE(Block("资金明细"), nullptr);
    // The single statement started during the wait never reached the preview.
    EXPECT_EQ(Block("平仓交易"), nullptr);
    EXPECT_FALSE(FDM->StatementRunning());
}

TEST_F(StatementTest, ATemplateFileOfOurFormatIsUsedAndKeptAForeignOneIgnored)
{
    // A header line, a title with the [startdt] variable, and one band given as dataset, caption,
    // kind, then field=header pairs separated by semicolons.
    std::ofstream(Path("zub_RptCustSingle_cs.dat"), std::ios::binary)
        << "TARNVALE-REPORT 1\nTitle=Mine [startdt]\nBand=DBFundList|Moves|list|Amount=Sum;dtLog=When\n";
    FDM->ShowSingleStatement(Day - 30, Day + 1);
    // The single statement's template lists no band of its datasets.
    EXPECT_TRUE(FBlocks.empty());
    // [startdt] becomes Day - 30, written as a date.
    EXPECT_EQ(FDM->Report->Title(), "Mine 2026-02-18");
    // Without a file of its own, the transactions statement uses the template now held.
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FBlocks.size(), 1u);
    EXPECT_EQ(FBlocks[0].Caption, "Moves");
    EXPECT_EQ(FBlocks[0].Headers, (QStringList { "Sum", "When" }));
    // The five movements of the period, as in the first test.
    EXPECT_EQ(FBlocks[0].Rows.size(), 5u);

    // A file without our header is ignored, so the template already held stays in use and its
    // caption is still Moves.
    std::ofstream(Path("zub_RptCustTrade_cs.dat"), std::ios::binary) << "<?xml version=\"1.0\"?><TfrxReport/>";
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    ASSERT_EQ(FBlocks.size(), 1u);
    EXPECT_EQ(FBlocks[0].Caption, "Moves");
}

TEST_F(StatementTest, TheDeveloperKeyOpensTheDesignerWithTheDatasetsAndThePeriod)
{
    // With this flag set, a statement calls OnDesign in place of the preview.
    ClientDebug = true;
    int Designs = 0;
    FDM->Report->OnDesign = [&](TReport& R) {
        ++Designs;
        Capture(R);
    };
    FDM->ShowTradeStatement(Day - 30, Day + 1);
    EXPECT_EQ(Designs, 1);
    EXPECT_EQ(FPreviews, 0);
    EXPECT_EQ(FNames.size(), 4u);
    // The period's two variables, startdt and enddt.
    EXPECT_EQ(FVariables.size(), 2u);
}

// --- The report layer on its own ---

TEST(ReportTemplate, ParsesOurFormatAndRefusesOthers)
{
    struct TCase
    {
        std::string Text;
        bool Ok;
    };
    // Accepted: our header with a list band, and CRLF endings with a ';' comment line. Refused:
    // XML, a band kind other than list, a column with no field name, and empty text.
    const TCase Cases[] = {
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|Amount=A\n", true },
        { "TARNVALE-REPORT 1\r\n; a comment\r\nTitle=T\r\n", true },
        { "<?xml version=\"1.0\"?>\n<TfrxReport/>", false },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|grid|Amount=A\n", false },
        { "TARNVALE-REPORT 1\nBand=DBFundList|M|list|=A\n", false },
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
    // The built-in template written as text must parse back with the same bands; the fifth band is
    // compared column by column count.
    ASSERT_TRUE(TReportTemplate::Parse(BuiltIn.ToText(), Again, Error)) << Error;
    ASSERT_EQ(Again.Bands.size(), BuiltIn.Bands.size());
    EXPECT_EQ(Again.Bands[4].Caption, BuiltIn.Bands[4].Caption);
    EXPECT_EQ(Again.Bands[4].Columns.size(), BuiltIn.Bands[4].Columns.size());
}

class ReportExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestApp();
        ASSERT_TRUE(FDir.isValid());
        FTable.AddField("dtLog", TFieldType::DateTime);
        FTable.AddField("Fundtype", TFieldType::String, 10);
        FTable.AddField("Amount", TFieldType::Float);
        FTable.AddField("des", TFieldType::String, 60);
        FTable.Open();
        // Each row's text tests a different kind of escaping: markup for HTML, a separator and
        // quotes for CSV, and a line break for CSV and text.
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
        // The report knows DBFundList under the caption 资金明细, the caption the exports show.
        FReport.AddDataSet("DBFundList", &FTable);
        FReport.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
        FReport.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
        // The exports need a prepared report; the last test shows an unprepared one refusing.
        FReport.PrepareReport();
    }
    QString File(const char* Name) const { return FDir.filePath(Name); }

    QTemporaryDir FDir;
    TMemTable FTable;
    TReport FReport;
};

TEST_F(ReportExportTest, CsvHasOneLinePerMovementWithSemicolons)
{
    ASSERT_TRUE(FReport.ExportCsv(File("s.csv")));
    // Lines end in CRLF, so a bare \n inside a quoted value stays within its element.
    const QStringList Lines = ReadAll(File("s.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 5); // caption, header, three movements
    EXPECT_EQ(Lines[0], QString::fromUtf8("资金明细"));
    EXPECT_EQ(Lines[1], QString::fromUtf8("时间;类型;商品;单号;金额;说明"));
    // 商品 and 单号 are empty because the table has no such fields; the markup is not quoted because
    // it holds no separator or quote.
    EXPECT_EQ(Lines[2], "2026-03-01 09:30:00;DP;;;5000.00;<b>deposit</b>");
    // A value with a semicolon or a quote is wrapped in quotes, with each inner quote doubled.
    EXPECT_EQ(Lines[3], "2026-03-01 09:30:00;DP;;;-8.40;\"fee; \"\"late\"\"\"");
    EXPECT_EQ(Lines[4], "2026-03-01 09:30:00;DP;;;12.00;\"two\nlines\"");
}

TEST_F(ReportExportTest, TextHasNoEmptyLinesAndValuesStayOnTheirLine)
{
    ASSERT_TRUE(FReport.ExportText(File("s.txt")));
    const QString Text = ReadAll(File("s.txt"));
    const QStringList Lines = Text.split("\r\n");
    ASSERT_EQ(Lines.size(), 7); // title, caption, header, three rows, the end
    EXPECT_EQ(Lines.last(), "");
    for (int I = 0; I + 1 < Lines.size(); ++I)
        EXPECT_FALSE(Lines[I].trimmed().isEmpty()) << I;
    // The title carries startdt and enddt.
    EXPECT_EQ(Lines[0], QString::fromUtf8("账户结单 2026-03-01 - 2026-03-31"));
    // The line break inside the value became a space, which keeps the row on a single line.
    EXPECT_TRUE(Lines[5].endsWith("two lines"));
}

TEST_F(ReportExportTest, HtmlPdfOdfAndJpegAreReadableFiles)
{
    ASSERT_TRUE(FReport.ExportHtml(File("s.html")));
    const QString Html = ReadAll(File("s.html"));
    // A value is text, never markup.
    EXPECT_TRUE(Html.contains("&lt;b&gt;deposit&lt;/b&gt;"));
    EXPECT_FALSE(Html.contains("<b>deposit"));

    ASSERT_TRUE(FReport.ExportPdf(File("s.pdf")));
    QFile Pdf(File("s.pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    // Every PDF starts with this signature.
    EXPECT_TRUE(Pdf.read(5) == "%PDF-");

    ASSERT_TRUE(FReport.ExportOdf(File("s.odt")));
    QFile Odf(File("s.odt"));
    ASSERT_TRUE(Odf.open(QIODevice::ReadOnly));
    const QByteArray Head = Odf.read(80);
    // An ODF file is a zip archive whose first entry holds the document type, so both appear in
    // the first 80 bytes.
    EXPECT_TRUE(Head.startsWith("PK"));
    EXPECT_TRUE(Head.contains("application/vnd.oasis.opendocument.text"));

    ASSERT_TRUE(FReport.ExportJpeg(File("s.jpg")));
    QImage Image;
    ASSERT_TRUE(Image.load(File("s.jpg"), "JPEG"));
    EXPECT_GT(Image.height(), 50);

    // Export fails when the target directory doesn't exist.
    EXPECT_FALSE(FReport.ExportCsv(FDir.filePath("missing/s.csv")));
    TReport Unprepared;
    EXPECT_FALSE(Unprepared.ExportPdf(File("u.pdf")));
}

} // namespace
