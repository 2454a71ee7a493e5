// The indicator library dialog and the indicator text dialog, driven offscreen while they run modally.

#include "FuncStr.h"
#include "TestApp.h"
#include "ToolsUtilsUI.h"
#include "UIndContent.h"
#include "UIndicatorsCfg.h"
#include "UTextCodec.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs Act on the next modal window other than Except, once it is shown.
void WhenModal(std::function<void(QWidget*)> Act, QWidget* Except = nullptr)
{
    // The timer polls from inside whatever event loop is running, which is how Act gets to run
    // while Execute is blocked in its modal loop. It is stopped and queued for deletion before Act
    // is called. That ordering matters because Act often clicks something that opens a nested
    // modal loop, and the timer would otherwise keep firing and run Act again.
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Act, Except] {
        // Except lets a nested WhenModal skip the outer dialog, which stays the active modal
        // widget until the inner box or dialog is actually shown.
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || Modal == Except)
            return;
        Timer->stop();
        Timer->deleteLater();
        Act(Modal);
    });
    Timer->start();
}

// An absent item yields an empty string, so a wrong row or column fails the comparison instead of
// dereferencing null.
QString Cell(const QTableWidget* Grid, int Row, int Column)
{
    const QTableWidgetItem* Item = Grid->item(Row, Column);
    return Item ? Item->text() : QString();
}

// KDJ is added first, so it is row 0 and the indicator selected when the dialog opens. It has two
// INPUT lines, giving two parameter rows, and its last line starts with '*', which the first test
// expects to see in the remark box. Lines are separated with \r\n.
void Library(TIndicators& List)
{
    List.AddIndicator("KDJ",
                      "TECHTITLE:=Stochastics;\r\nTECHGROUP:=Counter;\r\nN:=INPUT(1,100,9,9);\r\n"
                      "M1:=INPUT(1,100,3,3);\r\nK:SMA(C,N,1);\r\n* the KDJ note");
    List.AddIndicator("MA",
                      "TECHTITLE:=Average;\r\nTECHGROUP:=Trend;\r\nTECHWIN:=0;\r\nM:=INPUT(1,250,5,5);\r\nX:MA(C,M);");
}

// Collects the boxes the dialogs show and answers them with Answer.
struct TBoxes
{
    // The handler stays installed for the object's lifetime, and the destructor restores the
    // default for later tests. Answer is read each time a box appears, so a test can change it
    // between clicks. Texts keeps every box in the order shown.
    TBoxes()
    {
        SetMessageBoxHandler(
            [this](QWidget*, QMessageBox::Icon, const QString&, const QString& Text, QMessageBox::StandardButtons) {
                Texts.push_back(Text);
                return Answer;
            });
    }
    ~TBoxes() { SetMessageBoxHandler({}); }
    std::vector<QString> Texts;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

class IndicatorsCfg : public ::testing::Test
{
protected:
    // Makes sure the shared test application exists before any widget is built.
    void SetUp() override { TestSupport::TestApp(); }
};

} // namespace

TEST_F(IndicatorsCfg, ShowsTheListAndTheFirstIndicatorAndStoresParameterValuesOnOk)
{
    TIndicators List;
    Library(List);
    TfrmIndicatorsCfg Dialog;
    bool Checked = false;
    // Every check runs inside Execute's modal loop. Checked proves the callback ran at all,
    // because if it never fired, none of its EXPECTs would execute and nothing would fail.
    WhenModal([&](QWidget*) {
        EXPECT_EQ(Dialog.grdInds->rowCount(), 2);
        EXPECT_EQ(Cell(Dialog.grdInds, 1, 0), "MA");
        EXPECT_EQ(Cell(Dialog.grdInds, 1, 1), "Average");
        EXPECT_EQ(Cell(Dialog.grdInds, 1, 2), "Trend");
        EXPECT_FALSE(Dialog.Button1->isVisible());
        EXPECT_FALSE(Dialog.Button3->isVisible());
        EXPECT_EQ(Dialog.windowTitle(), "KDJ - Stochastics");
        EXPECT_EQ(Dialog.grdParms->rowCount(), 2);
        EXPECT_EQ(Cell(Dialog.grdParms, 1, 0), "M1");
        EXPECT_EQ(Cell(Dialog.grdParms, 1, 1), "3");
        EXPECT_EQ(Dialog.mmRemark->toPlainText(), "* the KDJ note\n");

        // Moving the current row switches the window title and the parameter grid to that row's
        // indicator.
        Dialog.grdInds->setCurrentCell(1, 0);
        EXPECT_EQ(Dialog.windowTitle(), "MA - Average");
        EXPECT_EQ(Dialog.grdParms->rowCount(), 1);
        EXPECT_EQ(Cell(Dialog.grdParms, 0, 0), "M");
        // The parameter edit goes into the dialog's working copy and reaches List only when
        // Execute returns after OK.
        Dialog.grdParms->item(0, 1)->setText("8");
        // Without the developer flag the list's texts are not changed.
        Dialog.grdInds->item(1, 1)->setText("renamed");
        EXPECT_EQ(Dialog.Working().GetItem(1)->STitle, "Average");
        Checked = true;
        // Button5 accepts the dialog, so Execute returns true and the working copy is written
        // back.
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, false));
    EXPECT_TRUE(Checked);
    EXPECT_EQ(List.GetItem(1)->Parameters.GetItem(0)->Value, "8");
    EXPECT_EQ(List.GetItem(1)->STitle, "Average");
    // KDJ's N was never edited and keeps its value from the INPUT line, 9.
    EXPECT_EQ(List.GetItem(0)->Parameters.GetItem(0)->Value, "9");
}

TEST_F(IndicatorsCfg, CancelLeavesTheLibraryUntouched)
{
    TIndicators List;
    Library(List);
    // The serialized text covers every field, so one comparison shows that the parameter edit made
    // before Cancel reached nothing in List.
    const std::string Before = List.SaveToText();
    TfrmIndicatorsCfg Dialog;
    WhenModal([&](QWidget*) {
        Dialog.grdParms->item(0, 1)->setText("1");
        QTest::mouseClick(Dialog.Button6, Qt::LeftButton);
    });
    // Button6 cancels, so Execute returns false. The second argument turns on the developer mode
    // used in the next tests.
    EXPECT_FALSE(Dialog.Execute(List, true));
    EXPECT_EQ(List.SaveToText(), Before);
}

TEST_F(IndicatorsCfg, DeveloperEditsTitlesAndGroupsAndAddsAndDeletes)
{
    TIndicators List;
    Library(List);
    TBoxes Boxes;
    TfrmIndicatorsCfg Dialog;
    WhenModal([&](QWidget*) {
        EXPECT_TRUE(Dialog.Button1->isVisible());
        EXPECT_TRUE(Dialog.Button3->isVisible());
        Dialog.grdInds->item(1, 1)->setText("New title");
        Dialog.grdInds->item(1, 2)->setText("Other");

        // The inner handler must be registered before the click, because the click blocks inside
        // the input dialog's own loop until it is answered.
        WhenModal(
            [](QWidget* Modal) {
                auto* Input = qobject_cast<QInputDialog*>(Modal);
                ASSERT_NE(Input, nullptr);
                EXPECT_EQ(Input->windowTitle(), QString::fromUtf8("指标"));
                EXPECT_EQ(Input->labelText(), QString::fromUtf8("请输入名称:"));
                Input->setTextValue("KDJ");
                Input->accept();
            },
            &Dialog);
        // Adding a name that already exists appends a third row rather than refusing or reusing
        // the first.
        QTest::mouseClick(Dialog.Button3, Qt::LeftButton);
        EXPECT_EQ(Dialog.grdInds->rowCount(), 3);
        EXPECT_EQ(Cell(Dialog.grdInds, 2, 0), "KDJ");
        EXPECT_EQ(Dialog.Working().GetCount(), 3) << "a name already there is added again";

        // Each delete click asks for confirmation. Answering No keeps all three entries, Answer
        // Yes then removes row 0, so Boxes.Texts ends with exactly two confirmations.
        Boxes.Answer = QMessageBox::No;
        Dialog.grdInds->setCurrentCell(0, 0);
        QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(Dialog.Working().GetCount(), 3);
        Boxes.Answer = QMessageBox::Yes;
        Dialog.grdInds->setCurrentCell(0, 0);
        QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(Dialog.Working().GetCount(), 2);
        EXPECT_EQ(Dialog.grdInds->rowCount(), 2);
        // After the deletion MA moves up to row 0 and becomes current, and the title already shows
        // the title edited in the grid above.
        EXPECT_EQ(Cell(Dialog.grdInds, 0, 0), "MA");
        EXPECT_EQ(Dialog.windowTitle(), "MA - New title");
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, true));
    // The saved order follows the grid: the edited MA, then the added KDJ.
    ASSERT_EQ(List.GetCount(), 2);
    EXPECT_EQ(List.GetItem(0)->SName, "MA");
    EXPECT_EQ(List.GetItem(0)->STitle, "New title");
    EXPECT_EQ(List.GetItem(0)->GroupName, "Other");
    EXPECT_EQ(List.GetItem(1)->SName, "KDJ");
    ASSERT_EQ(Boxes.Texts.size(), 2u);
    EXPECT_EQ(Boxes.Texts[0], QString::fromUtf8("是否确定要删除该指标？"));
}

TEST_F(IndicatorsCfg, AnIndicatorAddedToAnEmptyLibraryTakesTheBlankRowAndDeletesCleanly)
{
    TIndicators List;
    TBoxes Boxes;
    TfrmIndicatorsCfg Dialog;
    WhenModal([&](QWidget*) {
        // An empty library still shows one blank row and an empty title.
        EXPECT_EQ(Dialog.grdInds->rowCount(), 1);
        EXPECT_EQ(Dialog.windowTitle(), "");
        WhenModal(
            [](QWidget* Modal) {
                auto* Input = qobject_cast<QInputDialog*>(Modal);
                ASSERT_NE(Input, nullptr);
                Input->setTextValue("NEW");
                Input->accept();
            },
            &Dialog);
        // The first indicator fills that blank row instead of appending, so the row count stays 1.
        QTest::mouseClick(Dialog.Button3, Qt::LeftButton);
        EXPECT_EQ(Dialog.grdInds->rowCount(), 1);
        EXPECT_EQ(Cell(Dialog.grdInds, 0, 0), "NEW");
        Dialog.grdInds->setCurrentCell(0, 0);
        // Boxes answers Yes by default, so this delete goes through and the working copy is left
        // empty.
        QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(Dialog.Working().GetCount(), 0);
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, true));
    EXPECT_EQ(List.GetCount(), 0);
}

TEST_F(IndicatorsCfg, DoubleClickEditsTheFullTextForTheDeveloperOnly)
{
    TIndicators List;
    Library(List);
    TfrmIndicatorsCfg Dialog;
    WhenModal([&](QWidget*) {
        WhenModal(
            [](QWidget* Modal) {
                auto* Content = qobject_cast<TfrmIndContent*>(Modal);
                ASSERT_NE(Content, nullptr);
                EXPECT_EQ(Content->windowTitle(), "MA");
                // The text shown starts with a TECHNAME line built from the indicator's name and
                // uses \n line ends. The replacement text leaves TECHNAME out, and the name stays
                // MA.
                EXPECT_TRUE(Content->mmConent->toPlainText().startsWith("TECHNAME:=MA;\nTECHTITLE:=Average;\n"));
                Content->mmConent->setPlainText("TECHTITLE:=Edited;\nTECHGROUP:=G2;\nN:=INPUT(1,9,2,3);\nX:C;");
                QTest::mouseClick(Content->Button5, Qt::LeftButton);
            },
            &Dialog);
        // The signal is emitted directly instead of simulating a mouse double click on the cell.
        emit Dialog.grdInds->cellDoubleClicked(1, 0);
        EXPECT_EQ(Cell(Dialog.grdInds, 1, 1), "Edited");
        EXPECT_EQ(Cell(Dialog.grdInds, 1, 2), "G2");
        EXPECT_EQ(Dialog.windowTitle(), "MA - Edited");
        EXPECT_EQ(Cell(Dialog.grdParms, 0, 0), "N");
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, true));
    // Only the line that is neither a header nor an INPUT remains in the program, stored with
    // \r\n.
    EXPECT_EQ(List.GetItem(1)->SProgram, "X:C;\r\n");
    EXPECT_TRUE(List.GetItem(1)->MainWin) << "a text without TECHWIN keeps the placement";

    TfrmIndicatorsCfg Plain;
    WhenModal([&](QWidget*) {
        // Without the developer flag a double click opens nothing: the list dialog itself stays
        // the active modal widget.
        emit Plain.grdInds->cellDoubleClicked(1, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), &Plain);
        QTest::mouseClick(Plain.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Plain.Execute(List, false));
    EXPECT_EQ(List.GetItem(1)->STitle, "Edited");
}

TEST_F(IndicatorsCfg, AParameterLineThatWouldNotReadBackIsRefusedWithAMessageWhenSaved)
{
    TIndicators List;
    Library(List);
    TBoxes Boxes;
    Boxes.Answer = QMessageBox::Ok;
    TfrmIndicatorsCfg Dialog;
    WhenModal([&](QWidget*) {
        WhenModal(
            [&](QWidget* Modal) {
                auto* Content = qobject_cast<TfrmIndContent*>(Modal);
                ASSERT_NE(Content, nullptr);
                // The second line has no usable parameter name, so saving it must be refused with
                // a box quoting that line.
                Content->mmConent->setPlainText("TECHTITLE:=Average;\n:=:=INPUT(1,2,3,4);\nX:C;");
                QTest::mouseClick(Content->Button5, Qt::LeftButton);
                ASSERT_EQ(Boxes.Texts.size(), 1u);
                EXPECT_TRUE(Boxes.Texts[0].contains(":=:=INPUT(1,2,3,4);")) << Boxes.Texts[0].toStdString();
                EXPECT_EQ(QApplication::activeModalWidget(), Content) << "the text stays open to be mended";
                Content->mmConent->setPlainText("TECHTITLE:=Average;\nN:=INPUT(1,9,3,4);\nX:C;");
                QTest::mouseClick(Content->Button5, Qt::LeftButton);
            },
            &Dialog);
        emit Dialog.grdInds->cellDoubleClicked(1, 0);
        EXPECT_EQ(Cell(Dialog.grdParms, 0, 0), "N");
        // A value that would change its line is refused too; the cell shows the value kept.
        for (const char* Broken : { "5)", "TECHNAME" }) {
            SCOPED_TRACE(Broken);
            const size_t Before = Boxes.Texts.size();
            Dialog.grdParms->item(0, 1)->setText(Broken);
            EXPECT_EQ(Boxes.Texts.size(), Before + 1);
            // Reading back() only after checking the count keeps an old box from being mistaken
            // for the new one and avoids back() on an empty vector.
            const QString Box = Boxes.Texts.size() > Before ? Boxes.Texts.back() : QString();
            EXPECT_TRUE(Box.contains(Broken) && Box.contains("整数")) << Box.toStdString();
            EXPECT_EQ(Cell(Dialog.grdParms, 0, 1), "4");
        }
        // A pasted line break would split the line in two, losing the value on the next load.
        for (const char* Broken : { "5\n6", "5\r6", "5\r\n6" }) {
            SCOPED_TRACE(Broken);
            const size_t Before = Boxes.Texts.size();
            Dialog.grdParms->item(0, 1)->setText(Broken);
            EXPECT_EQ(Boxes.Texts.size(), Before + 1);
            EXPECT_TRUE(Boxes.Texts.back().contains("5 ") && Boxes.Texts.back().contains("换行"))
                << Boxes.Texts.back().toStdString();
            EXPECT_EQ(Cell(Dialog.grdParms, 0, 1), "4");
        }
        const size_t Shown = Boxes.Texts.size();
        // A valid value shows no box and is kept.
        Dialog.grdParms->item(0, 1)->setText("6");
        EXPECT_EQ(Boxes.Texts.size(), Shown);
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, true));
    ASSERT_EQ(List.GetItem(1)->Parameters.GetCount(), 1);
    // The value is the fourth INPUT argument. Traced: INPUT(1,9,3,4) with value 6 is written back
    // as INPUT(1,9,3,6), leaving the other three as they were.
    EXPECT_EQ(List.GetItem(1)->Parameters.GetItem(0)->ToInputLine(), "N:=INPUT(1,9,3,6);");
    EXPECT_EQ(List.GetItem(1)->SProgram, "X:C;\r\n");
}

// Typed into the cell's editor as a trader does: what is refused shows its reason and leaves the value as it
// was; a stored bound holding a blank does not stand in the way of a valid value.
TEST_F(IndicatorsCfg, ATypedParameterValueThatIsNoWholeNumberInItsRangeIsRefusedAndTheCellKeepsItsValue)
{
    TIndicators List;
    // SHORT's range is 2..200. N's upper bound is the text "2 50", with a space in it.
    List.AddIndicator("MACD", "SHORT:=INPUT(2,200,12,12);\r\nN:=INPUT(1,2 50,5,10);\r\nDIF:EMA(C,SHORT);");
    TBoxes Boxes;
    Boxes.Answer = QMessageBox::Ok;
    TfrmIndicatorsCfg Dialog;
    // Type enters the text through the grid's real line editor and Return, the same path a user's
    // typing takes, rather than calling setText on the item.
    const auto Type = [&](int Row, const QString& Text) {
        QTableWidget* Grid = Dialog.grdParms;
        QTableWidgetItem* Item = Grid->item(Row, 1);
        // Making the cell current opens its editor, unless it was current already.
        Grid->setCurrentItem(Item);
        if (!Grid->indexWidget(Grid->indexFromItem(Item)))
            Grid->editItem(Item);
        auto* Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->indexFromItem(Item)));
        ASSERT_NE(Editor, nullptr);
        Editor->selectAll();
        QTest::keyClicks(Editor, Text);
        // Return commits the editor. The committed text reaches the item only after the queued
        // call processed below.
        QTest::keyClick(Editor, Qt::Key_Return);
        // The editor hands its text over in a queued call.
        QCoreApplication::processEvents();
    };
    WhenModal([&](QWidget*) {
        EXPECT_EQ(Cell(Dialog.grdParms, 0, 0), "SHORT");
        const struct
        {
            const char* Typed;
            const char* Reason;
        } Refused[] = {
            { "abc", "参数值必须是整数。" },
            { "0", "参数值必须在 2 到 200 之间。" },
            { "500", "参数值必须在 2 到 200 之间。" },
            // It would change the indicator's program.
            { "5;6", "参数值必须是整数。" },
            { "5 6", "参数值不能含有空格。" },
        };
        for (const auto& C : Refused) {
            SCOPED_TRACE(C.Typed);
            Boxes.Texts.clear();
            Type(0, C.Typed);
            // No fatal assertion here: it would leave the dialog's modal loop running.
            EXPECT_EQ(Boxes.Texts.size(), 1u);
            const QString Box = Boxes.Texts.empty() ? QString() : Boxes.Texts.back();
            EXPECT_TRUE(Box.contains(C.Typed)) << Box.toStdString();
            EXPECT_TRUE(Box.endsWith(QString::fromUtf8(C.Reason))) << Box.toStdString();
            EXPECT_EQ(Cell(Dialog.grdParms, 0, 1), "12");
            // The working indicator keeps 12 as well, so a refused value never reaches the data.
            EXPECT_EQ(Dialog.Working().GetItem(0)->Parameters.GetItem(0)->Value, "12");
        }
        Boxes.Texts.clear();
        // 200 is accepted as SHORT's upper bound, so the upper end of the range counts as valid.
        Type(0, "200");
        // The malformed stored bound "2 50" does not block 20.
        Type(1, "20");
        // The streamed message is evaluated only when the check fails, and the vector is non-empty
        // then, so front() is never called on an empty vector.
        EXPECT_TRUE(Boxes.Texts.empty()) << Boxes.Texts.front().toStdString();
        EXPECT_EQ(Cell(Dialog.grdParms, 0, 1), "200");
        EXPECT_EQ(Cell(Dialog.grdParms, 1, 1), "20");
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute(List, false));
    EXPECT_EQ(List.GetItem(0)->Parameters.GetItem(0)->Value, "200");
    EXPECT_EQ(List.GetItem(0)->Parameters.GetItem(1)->Value, "20");
    EXPECT_EQ(List.GetItem(0)->Parameters.GetItem(1)->VRangeE, "2 50") << "the stored range is left as it was";
}

TEST_F(IndicatorsCfg, ContentDialogReturnsTheEditedTextOnOkOnly)
{
    TfrmIndContent Dialog;
    std::string Text = "A:=1;\r\nB:=2;";
    WhenModal([&](QWidget*) {
        EXPECT_EQ(Dialog.windowTitle(), "Caption");
        // Execute shows the \r\n-separated text with plain \n line ends.
        EXPECT_EQ(Dialog.mmConent->toPlainText(), "A:=1;\nB:=2;");
        Dialog.mmConent->setPlainText("X:C;\nY:O;");
        QTest::mouseClick(Dialog.Button5, Qt::LeftButton);
    });
    EXPECT_TRUE(Dialog.Execute("Caption", Text));
    // On OK the edited lines are joined back with \r\n and written into Text.
    EXPECT_EQ(Text, "X:C;\r\nY:O;");
    WhenModal([&](QWidget*) {
        Dialog.mmConent->setPlainText("lost");
        QTest::mouseClick(Dialog.Button6, Qt::LeftButton);
    });
    // After Cancel, Execute returns false and Text keeps the value from the previous OK, not
    // "lost".
    EXPECT_FALSE(Dialog.Execute("Caption", Text));
    EXPECT_EQ(Text, "X:C;\r\nY:O;");
}

TEST_F(IndicatorsCfg, ContentDialogTestCompileSaysWhetherTheCodeCompiles)
{
    const struct
    {
        const char* Text;
        std::vector<const char*> Boxes;
    } Cases[] = {
        { "X:MA(C,3);", { "编译通过" } },
        { "X:FOO(1);", { "第1行 函数:FOO 尚不支持!", "代码错误" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        // A fresh box collector and dialog for each case keep box counts from leaking between
        // cases. Button1 compiles directly without Execute, so no modal loop or WhenModal is
        // needed.
        TBoxes Boxes;
        Boxes.Answer = QMessageBox::Ok;
        TfrmIndContent Dialog;
        Dialog.mmConent->setPlainText(C.Text);
        QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
        // Code that compiles gives one box. An unknown function gives two: one naming the line and
        // function, then a general error.
        ASSERT_EQ(Boxes.Texts.size(), C.Boxes.size());
        for (size_t i = 0; i < C.Boxes.size(); ++i)
            EXPECT_EQ(Boxes.Texts[i], QString::fromUtf8(C.Boxes[i]));
    }
}
