// The chart's popup menu and indicator panes: the items and the indicator entries, clicks with and without a
// current pane, the removal dialog, the template save, the bar styles, the item look, and the placement of
// indicators in the windows.
#include "../engine/RecordingCanvas.h"
#include "FuncStr.h"
#include "GP.h"
#include "GPMenu.h"
#include "TChartBars.h"
#include "TestApp.h"
#include "TestFiles.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UChartObjs.h"
#include "UDbcs.h"
#include "UTextCodec.h"
#include "WhenModal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace TestSupport;

namespace {

using TNames = std::vector<std::string>;

// Turns a UTF-8 literal into the program's string form, so the Chinese captions and formula texts
// compare equal to what the menu and the chart hold.
std::string U(const char* Utf8)
{
    return FromUtf8(Utf8);
}

// Reads the caption the menu stored as the "Caption" property rather than text(), because text()
// carries the '&' hot-key mark the menu inserts (a caption "MACD" may show as "M&ACD").
std::string CaptionOf(const QAction* Item)
{
    return Item->property("Caption").toByteArray().toStdString();
}

// Collects the boxes shown and answers OK.
struct TBoxes
{
    // While this object lives, every message box is routed here: its text is kept in Texts and it
    // is answered with Ok at once, so no modal box stops the test.
    TBoxes()
    {
        SetMessageBoxHandler(
            [this](QWidget*, QMessageBox::Icon, const QString&, const QString& Text, QMessageBox::StandardButtons) {
                Texts.push_back(FromQString(Text));
                return QMessageBox::Ok;
            });
    }
    // Removing the handler on destruction gives later tests the normal boxes again, so a TBoxes
    // must be scoped to the test that needs it.
    ~TBoxes() { SetMessageBoxHandler({}); }
    std::vector<std::string> Texts;
};

class TChartMenuTest : public ::testing::Test
{
protected:
    // The library holds six indicators picked for the menu tests: QQ and ZZ name an unknown group,
    // MA sets TECHWIN:=0 so it overlays the price pane, KDJ and BAD give no group at all, and BAD
    // calls FOO, which the compile rejects. The chart is shown and exposed before the windows,
    // library and bars are set, so later mouse events land on laid-out panes.
    TChartMenuTest()
    {
        Library.AddIndicator("QQ", "TECHTITLE:=q;\r\nTECHGROUP:=nowhere;\r\nX:C;");
        Library.AddIndicator("MA", U("TECHTITLE:=均线;\r\nTECHGROUP:=趋向类指标;\r\nTECHWIN:=0;\r\nX:MA(C,5);"));
        Library.AddIndicator("ZZ", "TECHTITLE:=z;\r\nTECHGROUP:=nowhere;\r\nX:C-O;");
        Library.AddIndicator("MACD", U("TECHTITLE:=平滑;\r\nTECHGROUP:=能量类指标;\r\nX:EMA(C,12)-EMA(C,26);"));
        Library.AddIndicator("KDJ", "TECHTITLE:=k;\r\nX:LLV(L,9);");
        Library.AddIndicator("BAD", "TECHTITLE:=b;\r\nX:FOO(C);");
        Gp.resize(800, 500);
        Gp.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Gp));
        Gp.SetTechWindows(1);
        Gp.SetIndicators(&Library);
        Feed(120);
    }

    // Builds Count daily bars starting 1 Jan 2021, with the close on a sine wave around 100 of
    // height 10 and a period of about 94 bars (2π·15). The other prices stay within 1 of it. For
    // example, i = 0 gives c = 100, and i = 24 gives about 110.
    void Feed(int Count)
    {
        TestSupport::TChartBars bars;
        for (int i = 0; i < Count; ++i) {
            const double c = 100 + 10 * std::sin(i / 15.0);
            bars.Add({ TestSupport::DateNumber(QDate(2021, 1, 1).addDays(i)), 0, c - 0.5, c + 1, c - 1, c });
        }
        bars.SetInto(Gp);
    }

    // Finds a top-level popup item by its UTF-8 caption.
    QAction* Item(const char* Utf8) { return Gp.Popup()->Item(U(Utf8)); }
    // A pointer over the price pane makes it the current pane.
    // (The test moves twice: a move to where the pointer already is sends nothing.)
    void PointAtThePrice()
    {
        QTest::mouseMove(&Gp, QPoint(201, 61));
        QTest::mouseMove(&Gp, QPoint(200, 60));
    }
    // Lists (caption, tag) for each entry of the n-th indicator submenu. The submenus follow the
    // top-level order, with 0 the common menu, 1 the MA group and 3 the MACD group.
    std::vector<std::pair<std::string, int>> Entries(int Group)
    {
        std::vector<std::pair<std::string, int>> out;
        for (QAction* a : Gp.Popup()->GroupMenu(Group)->actions()) {
            out.emplace_back(CaptionOf(a), TGPMenu::Tag(a));
        }
        return out;
    }

    // The library is declared before the chart because the chart keeps a pointer to it
    // (Indicators() returns &Library). Members are destroyed in reverse order, so the chart goes
    // first.
    TIndicators Library;
    TGP Gp;
};

// Each of the 21 top-level actions, separators included, is tagged with its 1-based position. The
// draw-tool subitems all carry tag 0, so a tag alone tells a top-level item from a tool.
TEST_F(TChartMenuTest, TheMenuHoldsItsItemsInOrderTaggedByPosition)
{
    const std::vector<const char*> captions
        = { "删除指标",   "删除画线",     "-",        "缩进", "-",       "放大",     "缩小",       "-",
            "蜡烛图",     "美国线",       "-",        "画线", "-",       "常用指标", "趋向类指标", "反趋向类指标",
            "能量类指标", "压力支撑指标", "其他指标", "-",    "保存模板" };
    const QList<QAction*> top = Gp.Popup()->actions();
    ASSERT_EQ(top.size(), qsizetype(captions.size()));
    for (int i = 0; i < top.size(); ++i) {
        EXPECT_EQ(CaptionOf(top[i]), U(captions[size_t(i)])) << i;
        EXPECT_EQ(TGPMenu::Tag(top[i]), i + 1);
        EXPECT_EQ(top[i]->isSeparator(), std::string(captions[size_t(i)]) == "-");
    }
    std::vector<std::string> tools;
    for (QAction* a : Item("画线")->menu()->actions()) {
        tools.push_back(CaptionOf(a));
        EXPECT_EQ(TGPMenu::Tag(a), 0);
    }
    EXPECT_EQ(tools, (TNames { U("趋势线"), U("阻速线"), U("江恩角度线"), U("黄金分割线"), U("文字") }));
    // PopupMenu() and Popup() are two ways to reach one and the same menu.
    EXPECT_EQ(Gp.PopupMenu(), Gp.Popup());
}

TEST(TGPMenuHotKeys, EachItemMarksTheFirstLetterOrDigitNoItemBeforeItTook)
{
    const struct
    {
        QStringList Captions;
        QStringList Texts;
    } Cases[] = {
        { { "MACD", "DMI", "DMA", "TRIX" }, { "&MACD", "&DMI", "DM&A", "&TRIX" } },
        // A letter is one key in either case; Chinese captions have none.
        { { "ma", "MACD", QString::fromUtf8("删除指标") }, { "&ma", "M&ACD", QString::fromUtf8("删除指标") } },
        { { QString::fromUtf8("布林线 BOLL"), "W&R", "1", "B1" },
          { QString::fromUtf8("布林线 &BOLL"), "&W&&R", "&1", "B1" } },
    };
    // Each caption takes the first letter or digit that no earlier caption took,
    // case-insensitively. DMA finds D and M taken by DMI and MACD, so it marks A. "MACD" after
    // "ma" marks A. A literal '&' in "W&R" is doubled so it shows as text. "B1" finds B and 1 both
    // taken and gets no mark.
    for (const auto& C : Cases) {
        EXPECT_EQ(AutoHotKeyTexts(C.Captions), C.Texts) << C.Captions.join('|').toStdString();
    }
}

TEST_F(TChartMenuTest, EveryMenuGivesItsItemsHotKeysOfTheirOwnThatOpenThem)
{
    const auto texts = [](const QMenu* Menu) {
        QStringList out;
        for (const QAction* a : Menu->actions()) {
            out << a->text();
        }
        return out;
    };
    // Keys are handed out per menu: MACD gets M in both the common menu and group 3, while MA,
    // after MACD in the common menu, falls back to A.
    EXPECT_EQ(texts(Gp.Popup()->GroupMenu(0)),
              (QStringList { "&k KDJ", QString::fromUtf8("平滑 &MACD"), QString::fromUtf8("均线 M&A") }));
    EXPECT_EQ(texts(Gp.Popup()->GroupMenu(3)), (QStringList { QString::fromUtf8("平滑 &MACD"), "&k KDJ", "&b BAD" }));
    EXPECT_EQ(Item("删除指标")->text(), QString::fromUtf8("删除指标"));
    // A key opens its item.
    PointAtThePrice();
    QMenu* common = Gp.Popup()->GroupMenu(0);
    common->popup(Gp.mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(common));
    // M is MACD's key in this menu, so the press triggers MACD's entry and closes the menu, as the
    // next two checks expect.
    QTest::keyClick(common, Qt::Key_M);
    EXPECT_EQ(Gp.IndicatorNames(), (TNames { "MACD" }));
    EXPECT_FALSE(common->isVisible());
}

TEST_F(TChartMenuTest, IndicatorEntriesGoToTheCommonMenuAndTheirGroupsOnce)
{
    using TEntries = std::vector<std::pair<std::string, int>>;
    // The common names in the menu's order (MACD before MA), each "title name".
    EXPECT_EQ(Entries(0), (TEntries { { "k KDJ", 8004 }, { U("平滑 MACD"), 8003 }, { U("均线 MA"), 8001 } }));
    // An entry of no known group joins the one before it; before any, it gets none.
    EXPECT_EQ(Entries(1), (TEntries { { U("均线 MA"), 8001 }, { "z ZZ", 8002 } }));
    // KDJ and BAD name no group, so they join MACD's group, the last known group before them.
    EXPECT_EQ(Entries(3), (TEntries { { U("平滑 MACD"), 8003 }, { "k KDJ", 8004 }, { "b BAD", 8005 } }));
    EXPECT_TRUE(Entries(2).empty());
    // The menus are built once.
    TIndicators other;
    other.AddIndicator("RSI", U("TECHGROUP:=其他指标;\r\nX:C;"));
    Gp.SetIndicators(&other);
    EXPECT_TRUE(Entries(5).empty());
    EXPECT_EQ(Gp.Indicators(), &Library);
}

TEST_F(TChartMenuTest, WithoutACurrentPaneOnlyZoomAndBarStylesAct)
{
    // No mouse has moved over the chart, so there is no current pane.
    ASSERT_EQ(Gp.CurPane(), nullptr);
    // With no current pane, the indicator entry and the first draw tool both do nothing; only zoom
    // and bar style still act.
    Gp.Popup()->GroupMenu(0)->actions()[0]->trigger();
    Item("画线")->menu()->actions()[0]->trigger();
    EXPECT_TRUE(Gp.IndicatorNames().empty());
    EXPECT_FALSE(Gp.ToolActive());
    const int scale = Gp.Scale();
    Item("放大")->trigger();
    EXPECT_EQ(Gp.Scale(), 2 * scale);
    Item("美国线")->trigger();
    // The pane's style and the chart-wide KStyle() are separate values: the pane shows ksAmericia
    // while the chart reports ksBar.
    EXPECT_EQ(Gp.MainPane().KStyle, ksAmericia);
    EXPECT_EQ(Gp.KStyle(), ksBar);
}

TEST_F(TChartMenuTest, WithACurrentPaneEntriesAddIndicatorsAndToolsArm)
{
    PointAtThePrice();
    ASSERT_EQ(Gp.CurPane(), &Gp.MainPane());
    // MACD is a pane indicator, so the chart grows to two windows and window 1 gets a compiled
    // program. MA joins the price pane as its one overlay.
    Gp.Popup()->GroupMenu(3)->actions()[0]->trigger(); // MACD
    Gp.Popup()->GroupMenu(1)->actions()[0]->trigger(); // MA
    EXPECT_EQ(Gp.IndicatorNames(), (TNames { "MACD", "MA" }));
    EXPECT_EQ(Gp.TechWindows(), 2);
    EXPECT_FALSE(Gp.Window(1).Program.empty());
    EXPECT_EQ(Gp.MainPane().Overlays().size(), 1u);

    // The third tool arms the chart with a line of Kind 20, drawn in 0xC0C0C0.
    Item("画线")->menu()->actions()[2]->trigger();
    EXPECT_TRUE(Gp.ToolActive());
    EXPECT_EQ(Gp.ToolLine().Kind, 20);
    EXPECT_EQ(Gp.ToolLine().Colour, 0xC0C0C0u);

    Gp.MainPane().Drawings.push_back(std::make_unique<XXLine>());
    Item("删除画线")->trigger();
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());

    Gp.MainPane().KStyle = ksAmericia;
    // MenuPopup refreshes the bar-style checks from the current pane's KStyle, so only 美国线 shows
    // as checked.
    Gp.Popup()->MenuPopup();
    EXPECT_TRUE(Item("美国线")->isChecked());
    EXPECT_FALSE(Item("蜡烛图")->isChecked());
}

TEST_F(TChartMenuTest, WithOneWindowARightClickOnTheBottomBandKeepsTheMainPaneForTheMenu)
{
    ASSERT_EQ(Gp.TechWindows(), 1);
    // The bottom 18 pixels of the one window, with its date axis.
    const QPoint band(200, Gp.height() - 5);
    QTest::mouseMove(&Gp, band + QPoint(1, 0));
    QTest::mousePress(&Gp, Qt::RightButton, {}, band);
    // The right press on the band switches WeiStyle to wsTab but leaves the main pane current, so
    // deletion, indicator entries and tools still work from the menu.
    EXPECT_EQ(Gp.WeiStyle(), TWeiStyle::wsTab);
    ASSERT_EQ(Gp.CurPane(), &Gp.MainPane());
    QTest::mouseRelease(&Gp, Qt::RightButton, {}, band);
    Gp.MainPane().Drawings.push_back(std::make_unique<XXLine>());
    Item("删除画线")->trigger();
    EXPECT_TRUE(Gp.MainPane().Drawings.empty());
    Gp.Popup()->GroupMenu(1)->actions()[0]->trigger(); // MA
    EXPECT_EQ(Gp.IndicatorNames(), (TNames { "MA" }));
    Item("画线")->menu()->actions()[0]->trigger();
    EXPECT_TRUE(Gp.ToolActive());
}

TEST_F(TChartMenuTest, PaneIndicatorsTakeWindowsInOrderAndOverlaysRunInThePricePane)
{
    for (const char* name : { "MA", "MACD", "kdj", "KDJ", "NOPE" }) {
        // The false flag only records a name; RebuildIndicators then compiles them all.
        Gp.AddIndicator(name, false);
    }
    Gp.RebuildIndicators();
    // "kdj" and "KDJ" end as one entry, KDJ. The unknown NOPE stays in the names but takes no
    // window, so the price pane, MACD and KDJ make 3.
    EXPECT_EQ(Gp.IndicatorNames(), (TNames { "MA", "MACD", "KDJ", "NOPE" }));
    EXPECT_EQ(Gp.TechWindows(), 3);
    EXPECT_TRUE(SameText(Gp.Window(1).TECHNAME, "MACD"));
    EXPECT_TRUE(SameText(Gp.Window(2).TECHNAME, "KDJ"));
    EXPECT_TRUE(SameText(Gp.MainPane().TECHNAME, "MA"));
    // A third pane indicator makes four windows; from then on names are refused.
    Gp.AddIndicator("ZZ", true);
    EXPECT_EQ(Gp.TechWindows(), 4);
    Gp.AddIndicator("QQ", true);
    Gp.AddIndicator("MA5", true);
    EXPECT_EQ(Gp.IndicatorNames(), (TNames { "MA", "MACD", "KDJ", "NOPE", "ZZ" }));
}

TEST_F(TChartMenuTest, AWindowWhoseNewProgramFailsToCompileDrawsNothingOfTheOldOne)
{
    Gp.AddIndicator("MACD", true);
    ASSERT_FALSE(Gp.Window(1).Program.empty());
    ASSERT_FALSE(Gp.Window(1).DrawList.empty());
    // BAD is only recorded here. Unchecking the first dialog item (MACD) and pressing OK removes
    // MACD, so at the rebuild BAD takes window 1 and its compile fails on FOO.
    Gp.AddIndicator("BAD", false);
    // MACD goes: BAD takes window 1 and fails.
    WhenModal([](QWidget* Dialog) {
        auto* list = Dialog->findChild<QTreeWidget*>("lvItems");
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(Dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    Gp.ShowObjectsDialog();
    EXPECT_EQ(Gp.IndicatorNames(), TNames { "BAD" });
    EXPECT_EQ(Gp.TechWindows(), 2);
    // After the failed compile, window 1 keeps nothing of MACD: no program, draw list or name,
    // only the error text.
    EXPECT_TRUE(Gp.Window(1).Program.empty());
    EXPECT_TRUE(Gp.Window(1).DrawList.empty());
    EXPECT_TRUE(Gp.Window(1).TECHNAME.empty());
    EXPECT_FALSE(Gp.Window(1).ErrorText.empty());
}

TEST_F(TChartMenuTest, TwoOverlaysWithOneParameterNameEachComputeWithTheirOwnValue)
{
    // Two copies of one moving average, even their output named alike.
    Library.AddIndicator("MA2", "TECHWIN:=0;\r\nN:=INPUT(1,100,2,2);\r\nM:MA(C,N);");
    Library.AddIndicator("MA7", "TECHWIN:=0;\r\nN:=INPUT(1,100,7,7);\r\nM:MA(C,N);");
    // Four digits keep the printed labels within the 0.006 tolerance of the exact means.
    Gp.SetDigits(4);
    Gp.AddIndicator("MA2", false);
    Gp.AddIndicator("MA7", true);
    ASSERT_EQ(Gp.TechWindows(), 1);
    TRecordingCanvas canvas(745, 400);
    Gp.MainPane().Draw(canvas, 0, 5, -1, -1);
    std::vector<double> labels;
    for (const std::string& text : canvas.Texts()) {
        if (text.starts_with("M:")) {
            labels.push_back(std::stod(text.substr(2)));
        }
    }
    const Tbian* close = Gp.MainPane().FindVar("close");
    // This is the mean of the last N of the 120 closes; mean(2) averages bars 118 and 119.
    const auto mean = [&](int N) {
        double sum = 0;
        for (int i = 120 - N; i < 120; ++i) {
            sum += close->Values[size_t(i)];
        }
        return sum / N;
    };
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NEAR(labels[0], mean(2), 0.006);
    EXPECT_NEAR(labels[1], mean(7), 0.006);
}

TEST_F(TChartMenuTest, AFailingFormulaIsShownOnceAfterThePaintAndNeverInsideAnotherBox)
{
    // The formula fails twice: DRAWICON names NOTHING, which is undefined, and the message for the
    // second failure quotes "X:=-5".
    Library.AddIndicator("FAILS", "TECHTITLE:=f;\r\nY:C;\r\nDRAWICON(C>O,NOTHING,1);\r\nX:=-5;");
    std::vector<std::string> shown;
    int depth = 0, deepest = 0;
    // The handler acts like a message box's own event loop: while it runs, ticks arrive and the
    // chart repaints. Depth counts nesting, and the test expects it never to pass 1.
    Gp.OnFormulaMessage = [&](const std::string& Text) {
        deepest = std::max(deepest, ++depth);
        shown.push_back(Text);
        // What a message box's own event loop lets happen meanwhile: ticks come and the chart paints.
        for (int k = 0; k < 3; ++k) {
            Gp.SetValue("close", false, 101 + k, true);
            Gp.repaint();
            QCoreApplication::processEvents();
        }
        --depth;
    };
    Gp.AddIndicator("FAILS", true);
    Gp.repaint();
    // Messages wait until the event loop runs; none is shown from inside AddIndicator or the
    // paint.
    EXPECT_TRUE(shown.empty()); // nothing from inside the compile, the run or the paint
    for (int k = 0; k < 5; ++k) {
        Gp.SetValue("close", false, 100 + k, true);
        Gp.repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(deepest, 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("X:=-5"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], U("变量名: nothing 没有定义!"));
    // Compiled again, the program tells them once more.
    Gp.RebuildIndicators();
    Gp.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(TChartMenuTest, TheRemovalDialogRemovesUncheckedNamesOnOkAndNothingOnCancel)
{
    for (const char* name : { "MA", "MACD", "KDJ" }) {
        Gp.AddIndicator(name, false);
    }
    Gp.RebuildIndicators();
    PointAtThePrice();
    std::vector<std::string> titles;
    // The dialog lists titles in add order, all checked. Unchecking one and pressing Cancel must
    // leave all three indicators in place.
    WhenModal([&](QWidget* Dialog) {
        auto* list = Dialog->findChild<QTreeWidget*>("lvItems");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            titles.push_back(FromQString(list->topLevelItem(i)->text(1)));
            EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
        }
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(Dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    Item("删除指标")->trigger();
    EXPECT_EQ(titles, (TNames { U("均线"), U("平滑"), "k" }));
    EXPECT_EQ(Gp.IndicatorNames().size(), 3u);

    WhenModal([](QWidget* Dialog) {
        auto* list = Dialog->findChild<QTreeWidget*>("lvItems");
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(Dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    Item("删除指标")->trigger();
    EXPECT_EQ(Gp.IndicatorNames(), TNames { "MA" });
    // Only MA is left, and as an overlay it needs no window of its own, so the count returns to 1.
    EXPECT_EQ(Gp.TechWindows(), 1);
}

TEST_F(TChartMenuTest, TheTemplateSaveWritesTheNamesAndAFailureIsShown)
{
    Gp.AddIndicator("MA", false);
    Gp.AddIndicator("macd", false);
    PointAtThePrice();
    Item("保存模板")->trigger();
    const std::string file = JoinPath({ GetAppDir(), "chartind.dat" });
    // Each name is written in upper case, followed by CRLF; "macd" is stored as "MACD".
    EXPECT_EQ(ReadFile(file), "MA\r\nMACD\r\n");

    // A folder of that name stands where the file should be.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file)));
    TBoxes boxes;
    Item("保存模板")->trigger();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the box text begins
    // with the failure message.
    EXPECT_EQ(boxes.Texts[0].rfind(U("模板保存失败"), 0), 0u) << boxes.Texts[0];
}

TEST(TGPMenuLook, ItemsAreDrawnWithTheBoxTheSelectionAndTheCheckMark)
{
    // TestApp() is called first because this test has no fixture to set up the application before
    // painting.
    TestApp();
    QImage image(120, 22, QImage::Format_RGB32);
    const QRect rect(0, 0, 120, 22);
    {
        QPainter p(&image);
        MenuDrawItem(p, rect, { false, false, false, "Item", "" });
    }
    // A plain item has a grey strip on the left and a white body.
    EXPECT_EQ(image.pixelColor(5, 2), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixelColor(110, 2), QColor(Qt::white));
    {
        QPainter p(&image);
        MenuDrawItem(p, rect, { false, true, true, "Item", "" });
    }
    // Selected and checked, the item gets a blue border on its top row, a light-blue fill and a
    // red check mark.
    EXPECT_EQ(image.pixelColor(60, 0), QColor(49, 105, 198));
    EXPECT_EQ(image.pixelColor(110, 10), QColor(198, 211, 239));
    // The check mark's strokes: (5, 8) to (7, 10) to (12, 5), three rows thick.
    for (const QPoint pt : { QPoint(5, 8), QPoint(7, 12), QPoint(12, 5), QPoint(10, 9) }) {
        EXPECT_EQ(image.pixelColor(pt), QColor(Qt::red)) << pt.x() << "," << pt.y();
    }
    {
        QPainter p(&image);
        // With the first flag set and no caption, a grey line runs through the middle row (y = 11)
        // of the white body, and the left strip stays grey.
        MenuDrawItem(p, rect, { true, true, false, "", "" });
    }
    EXPECT_EQ(image.pixelColor(5, 2), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixelColor(60, 11), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixelColor(60, 2), QColor(Qt::white));
}

} // namespace
