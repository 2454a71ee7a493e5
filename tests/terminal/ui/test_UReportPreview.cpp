// The statement windows offscreen: the preview's pages, zoom, print and exports; the designer's datasets,
// variables and template editing; and the data module showing a statement through the installed windows.

#include "TLogTail.h"
#include "TMemoryStream.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "UAppDM.h"
#include "UClientTrading.h"
#include "UPropertyRecord.h"
#include "UReport.h"
#include "UReportDesigner.h"
#include "UReportPreview.h"
#include "UReportWindows.h"
#include "USoftDistribution.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds a path in the program's own folder, so every file a test writes or reads sits beside the
// executable; it returns a QString for the Qt file calls.
QString ProgramFile(const char* Name)
{
    return QString::fromStdString(JoinPath({ GetAppDir(), Name }));
}

// A prepared report over a small movement table (150 rows, so it runs over more than one page).
class ReportWindowTest : public ::testing::Test
{
protected:
    // Fills the table before preparing the report, so the prepared pages already hold all 150 rows
    // when a window is built from the fixture.
    void SetUp() override
    {
        FTable.AddField("dtLog", TFieldType::DateTime);
        FTable.AddField("Fundtype", TFieldType::String, 10);
        FTable.AddField("Amount", TFieldType::Float);
        FTable.Open();
        for (int I = 0; I < 150; ++I) {
            FTable.Append();
            FTable.FieldByName("dtLog").SetAsFloat(EncodeDateTime(2026, 3, 1) + I / 24.0);
            // Odd rows are "DP" with 100 and even rows "WH" with -50, so each kind has 75 rows.
            FTable.FieldByName("Fundtype").SetAsString(I % 2 ? "DP" : "WH");
            FTable.FieldByName("Amount").SetAsFloat(I % 2 ? 100 : -50);
            FTable.Post();
        }
        // The dataset name is the one the designer's tree shows and the templates' Band lines
        // name.
        FReport.AddDataSet("DBFundList", &FTable);
        FReport.SetVariable("startdt", EncodeDateTime(2026, 3, 1));
        FReport.SetVariable("enddt", EncodeDateTime(2026, 3, 31));
        // Preparing here lays out the pages that the preview counts and that every export writes.
        FReport.PrepareReport();
    }

    // Declared before FReport and so destroyed after it, which keeps the table alive for as long
    // as the report holds its address.
    TMemTable FTable;
    TReport FReport;
};

TEST_F(ReportWindowTest, ThePreviewShowsThePagesAndZooms)
{
    TfrmReportPreview Window(FReport);
    Window.show();
    // The wait for exposure and the event pass let the preview lay out its pages before they are
    // counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QApplication::processEvents();
    EXPECT_GE(Window.Preview->pageCount(), 2);
    const qreal Start = Window.Preview->zoomFactor();
    Window.actZoomIn->trigger();
    EXPECT_GT(Window.Preview->zoomFactor(), Start);
    // Two zoom-outs are needed, because one would only undo the zoom-in and land back on Start.
    Window.actZoomOut->trigger();
    Window.actZoomOut->trigger();
    EXPECT_LT(Window.Preview->zoomFactor(), Start);
    // Not editable: the window offers no way to change the report's contents.
    EXPECT_EQ(Window.findChildren<QPlainTextEdit*>().size(), 0);
}

TEST_F(ReportWindowTest, EveryExportOfTheMenuWritesItsFile)
{
    TfrmReportPreview Window(FReport);
    QString Asked;
    // The assignment is also the return value, so Asked always holds the path that the export just
    // used.
    Window.OnAskFileName = [&](const TReportExportInfo& E) { return Asked = ProgramFile("out.") + E.Suffix; };
    for (const TReportExportInfo& E : ReportExports()) {
        QAction* Action = Window.ExportAction(E.Kind);
        ASSERT_NE(Action, nullptr) << E.Suffix;
        Action->trigger();
        // A non-empty file is checked for each kind, together with the status that names the same
        // path.
        EXPECT_GT(QFile(Asked).size(), 0) << E.Suffix;
        EXPECT_EQ(Window.lblStatus->text(), QString::fromUtf8("已导出: ") + Asked);
    }
    // Loading the JPEG back proves that it is a readable image, not just a non-empty file.
    QImage Image;
    EXPECT_TRUE(Image.load(ProgramFile("out.jpg"), "JPEG"));
    const std::string Csv = TestSupport::ReadFile(ProgramFile("out.csv").toStdString());
    EXPECT_EQ(std::count(Csv.begin(), Csv.end(), '\n'), 152); // caption, header, 150 movements
}

// A name typed without a suffix is saved with the type chosen from the menu.
TEST_F(ReportWindowTest, ANameWithoutASuffixIsSavedWithTheChosenTypes)
{
    TfrmReportPreview Window(FReport);
    // A bare name with no suffix: each export must append "." plus its own suffix.
    Window.OnAskFileName = [](const TReportExportInfo&) { return ProgramFile("stmt1"); };
    for (const TReportExportInfo& E : ReportExports()) {
        Window.ExportAction(E.Kind)->trigger();
        const QString Saved = ProgramFile("stmt1.") + E.Suffix;
        EXPECT_GT(QFile(Saved).size(), 0) << E.Suffix;
        EXPECT_EQ(Window.lblStatus->text().toStdString(), (QString::fromUtf8("已导出: ") + Saved).toStdString());
    }
    // The bare name itself is never created.
    EXPECT_FALSE(QFile::exists(ProgramFile("stmt1")));
}

TEST_F(ReportWindowTest, TheExportMenuHasThePartsFormatsAndNoOdf)
{
    TfrmReportPreview Window(FReport);
    QStringList Suffixes;
    // The object names give the menu's order, and the expected list has no ODF entry.
    for (const QAction* Action : Window.btnExport->menu()->actions())
        Suffixes << Action->objectName();
    EXPECT_EQ(Suffixes,
              QStringList({ "actExport_pdf", "actExport_html", "actExport_rtf", "actExport_csv", "actExport_txt",
                            "actExport_jpg" }));
}

// The export runs on the window's thread; its dialog shows how far it is and goes when it ends.
TEST_F(ReportWindowTest, ALongExportShowsItsProgressDialog)
{
    TfrmReportPreview Window(FReport);
    // With no delay, the dialog shows from the start of the export and can be observed at once.
    Window.ProgressDelay = 0;
    Window.OnAskFileName = [](const TReportExportInfo& E) { return ProgramFile("long.") + E.Suffix; };
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    int Shown = 0, Highest = 0;
    // A zero-interval timer fires each time the event loop runs during the export, which runs on
    // this thread. Each firing records whether the dialog is visible, the highest value it reached
    // and its modality.
    QTimer Look;
    Look.setInterval(0);
    QObject::connect(&Look, &QTimer::timeout, [&] {
        const auto* Dialog = Window.findChild<QProgressDialog*>("dlgProgress");
        if (Dialog && Dialog->isVisible()) {
            ++Shown;
            Highest = std::max(Highest, Dialog->value());
            EXPECT_EQ(Dialog->windowModality(), Qt::WindowModal);
        }
    });
    Look.start();
    // The trigger returns only when the export has ended, so the checks below see the finished
    // state.
    Window.ExportAction(TReportExport::Rtf)->trigger();
    Look.stop();
    EXPECT_GT(Shown, 0);
    EXPECT_GT(Highest, 0);
    // findChild returns null afterwards, so the dialog has been removed and not merely hidden.
    EXPECT_EQ(Window.findChild<QProgressDialog*>("dlgProgress"), nullptr);
    // The report's progress callback is cleared once the export ends.
    EXPECT_FALSE(FReport.OnProgress);
    EXPECT_EQ(Window.lblStatus->text(), QString::fromUtf8("已导出: ") + ProgramFile("long.rtf"));
}

TEST_F(ReportWindowTest, ACancelledExportWritesNothingAndAFailedOneIsSaid)
{
    TfrmReportPreview Window(FReport);
    // An empty name stands for a cancelled dialog: nothing is written and the status stays empty.
    Window.OnAskFileName = [](const TReportExportInfo&) { return QString(); };
    Window.ExportAction(TReportExport::Csv)->trigger();
    EXPECT_TRUE(Window.lblStatus->text().isEmpty());

    // The log tail is taken here, so Count sees only the lines written by the failing export
    // below.
    const TestSupport::TLogTail Log;
    // The folder does not exist, so writing the file must fail.
    const QString Bad = ProgramFile("no such folder/out.csv");
    Window.OnAskFileName = [&](const TReportExportInfo&) { return Bad; };
    Window.ExportAction(TReportExport::Csv)->trigger();
    EXPECT_EQ(Window.lblStatus->text(), QString::fromUtf8("导出失败: ") + Bad);
    EXPECT_EQ(Log.Count("export to"), 1);
}

TEST_F(ReportWindowTest, PrintingGoesToThePrinterTheDialogChose)
{
    TfrmReportPreview Window(FReport);
    int Asked = 0;
    // Stands in for the print dialog and sends the output to a PDF file. It accepts the first time
    // and refuses the second.
    Window.OnAskPrinter = [&](QPrinter& Printer) {
        ++Asked;
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(ProgramFile("printed.pdf"));
        return Asked == 1; // the second time the user cancels
    };
    Window.actPrint->trigger();
    EXPECT_TRUE(TestSupport::ReadFile(ProgramFile("printed.pdf").toStdString()).starts_with("%PDF-"));
    // The file is removed so that the cancelled second print can be shown to write nothing.
    QFile::remove(ProgramFile("printed.pdf"));
    Window.actPrint->trigger();
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(QFile::exists(ProgramFile("printed.pdf")));
}

TEST_F(ReportWindowTest, TheDesignerListsTheDatasetsAndVariablesAndEditsTheTemplate)
{
    // The file name gives btnSave a place to write, and the reload below reads it back.
    FReport.SetFileName(JoinPath({ GetAppDir(), "zub_RptCustTrade_cs.dat" }));
    TfrmReportDesigner Window(FReport);
    // The first top-level item lists the datasets. DBFundList has its three fields in the order
    // they were added, so the third is Amount.
    const QTreeWidgetItem* DataSets = Window.tvData->topLevelItem(0);
    ASSERT_EQ(DataSets->childCount(), 1);
    EXPECT_EQ(DataSets->child(0)->text(0), "DBFundList");
    EXPECT_EQ(DataSets->child(0)->childCount(), 3);
    EXPECT_EQ(DataSets->child(0)->child(2)->text(0), "Amount");
    // The second item lists the variables. enddt comes before startdt although it was set after
    // it, and column 1 shows startdt's value in year-month-day form.
    const QTreeWidgetItem* Variables = Window.tvData->topLevelItem(1);
    ASSERT_GE(Variables->childCount(), 2);
    EXPECT_EQ(Variables->child(0)->text(0), "enddt");
    EXPECT_EQ(Variables->child(1)->text(1), "2026-03-01");

    // A text that does not read leaves the held template alone.
    const std::string Held = FReport.Template().ToText();
    // A template text that the report rejects. Applying it must set the error status and keep the
    // held template's text.
    Window.edtTemplate->setPlainText("TARNVALE-REPORT 1\nBand=DBFundList|M|grid|Amount=A\n");
    QTest::mouseClick(Window.btnApply, Qt::LeftButton);
    EXPECT_TRUE(Window.lblStatus->text().startsWith(QString::fromUtf8("模板有误")));
    EXPECT_EQ(FReport.Template().ToText(), Held);

    int Previews = 0;
    // The hook takes the place of showing a preview. It counts the calls and checks that the
    // single Band line gave one block.
    FReport.OnPreview = [&](TReport& R) {
        ++Previews;
        EXPECT_EQ(R.Blocks().size(), 1u);
    };
    Window.edtTemplate->setPlainText("TARNVALE-REPORT 1\nTitle=Mine\nBand=DBFundList|Moves|list|Amount:amount=A\n");
    // Preview applies the edited text first, which is why the title is now "Mine".
    QTest::mouseClick(Window.btnPreview, Qt::LeftButton);
    EXPECT_EQ(Previews, 1);
    EXPECT_EQ(FReport.Title(), "Mine");

    // Save writes the applied template to the report's file, and a fresh report loads the same
    // text from it.
    QTest::mouseClick(Window.btnSave, Qt::LeftButton);
    TReport Reloaded;
    ASSERT_TRUE(Reloaded.LoadFromFile(FReport.FileName()));
    EXPECT_EQ(Reloaded.Template().ToText(), FReport.Template().ToText());
}

// The data module shows a statement in the installed preview; not signed in, every query fails and says so.
TEST(ReportWindows, TheDataModuleShowsAStatementInTheInstalledPreview)
{
    TSoftDistribution Record;
    TMemoryStream Stream;
    // A record is serialised and written, with eight zero bytes appended, to Distribution.dst in
    // the program folder before the data module is created.
    PropRecord::WriteRecord(Record, Stream);
    ASSERT_TRUE(
        TestSupport::WriteFile(JoinPath({ GetAppDir(), "Distribution.dst" }), Stream.Bytes() + std::string(8, '\0')));
    TAppDM DM;
    // Keeps each query that fails, because nobody is signed in, short.
    DM.RequestTimeout = 100;
    DM.DataModuleCreate();
    InstallReportWindows(DM, nullptr);
    int Seen = 0;
    QStringList Notices;
    // The preview is modal: look at it from inside its own loop, then close it.
    std::function<void()> Look = [&] {
        auto* Window = qobject_cast<TfrmReportPreview*>(QApplication::activeModalWidget());
        if (!Window) {
            QTimer::singleShot(10, Look);
            return;
        }
        ++Seen;
        Notices = DM.Report->Notices();
        Window->actClose->trigger();
    };
    // Queued before the blocking call, so it first runs inside the preview's loop.
    QTimer::singleShot(0, Look);
    DM.ShowTradeStatement(EncodeDateTime(2026, 3, 1), EncodeDateTime(2026, 3, 31));
    EXPECT_EQ(Seen, 1);
    // Two notices are recorded while no one is signed in.
    EXPECT_EQ(Notices.size(), 2);
    EXPECT_FALSE(DM.StatementRunning());
    // Paired with DataModuleCreate above.
    DM.DataModuleDestroy();
}

} // namespace
