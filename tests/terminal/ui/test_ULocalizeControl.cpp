/*
 * Tests LocalizeControl, which sets the texts of a form and its named children from a resource
 * table and learns the keys it does not find. Lookups are keyed by the form's name, or by a
 * section the caller passes, and by each component's object name. The fixture builds one form with
 * a case for each rule: a tagged label, an unnamed label, a blank label, an action shown by a tool
 * button, a button bound to an action, menu dividers, a line edit and a group box. It then seeds
 * Res with the entries to apply. Each test calls LocalizeControl once and checks both the widgets
 * and what Res holds afterwards.
 */
#include "ULocalizeControl.h"

#include "USYSResources.h"

#include "TestApp.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Resource texts are narrow bytes. The label translated from this value is expected to read
// QString::fromUtf8("确定"), and a caption of that QString is expected to be learned back as this
// same value.
const char* const GbkOk = "\xC8\xB7\xB6\xA8"; // 确定

QApplication& App()
{
    return TestSupport::TestApp();
}

// Scans every item and compares ClassId and ResID exactly, with case counting. Tests use it to
// prove that a key was never stored.
bool HasKey(const TSYSResources& Res, const std::string& ClassId, const std::string& ResID)
{
    for (int I = 0; I < Res.GetCount(); ++I)
        if (Res.GetItem(I)->ClassId == ClassId && Res.GetItem(I)->ResID == ResID)
            return true;
    return false;
}

// The widget is created with Parent, so Qt's parent ownership frees it with the form. The object
// name is what LocalizeControl keys on, and an empty Name leaves the widget unnamed.
template <class T> T* Make(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* W = new T(Text, Parent);
    W->setObjectName(Name);
    return W;
}

class LocalizeControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.setObjectName("frmTest");
        Form.setWindowTitle("Design form");
        // Tagged with TagKeepText, so its text stays and no lblKeep key is ever learned.
        Keep = Make<QLabel>(&Form, "lblKeep", "Keep");
        Keep->setProperty("Tag", TagKeepText);
        Learned = Make<QLabel>(&Form, "lblNew", "New label");
        Translated = Make<QLabel>(&Form, "lblTr", "Old");
        EmptyInFile = Make<QLabel>(&Form, "lblEmptyText", "Design");
        NoCaption = Make<QLabel>(&Form, "lblBlank", "");
        // An unnamed label. The empty key checked at the end of the first test shows that it is
        // never stored.
        Make<QLabel>(&Form, "", "No name");
        Go = new QAction("Go", &Form);
        Go->setObjectName("actGo");
        Tool = new QToolButton(&Form);
        Tool->setObjectName("tbGo");
        // The tool button shows the text of its default action, so translating Go also changes the
        // button.
        Tool->setDefaultAction(Go);
        Bound = Make<QPushButton>(&Form, "btnBound", "Bound");
        // A button bound to an action through the Action property keeps its own text, and no
        // btnBound key is added.
        Bound->setProperty("Action", QVariant::fromValue(Go));
        Group = new QGroupBox("Group", &Form);
        Group->setObjectName("grpOptions");
        Check = Make<QCheckBox>(Group, "chkRemember", "Remember");
        Menu = new QMenu("File", &Form);
        Menu->setObjectName("mnuFile");
        // The separator and the "-" action are menu dividers; neither is looked up.
        QAction* Sep = Menu->addSeparator();
        Sep->setObjectName("mnuSep");
        Dash = new QAction("-", &Form);
        Dash->setObjectName("mnuDash");
        Edit = new QLineEdit("typed", &Form);
        Edit->setObjectName("edtName");

        // An empty Caption. The form's title still takes it, while components keep their design
        // text when their entry is empty.
        Res.AddRes("frmTest", "Caption", "", false);
        // Section and key are in upper case, yet lblTr is still translated, so the lookup ignores
        // case.
        Res.AddRes("FRMTEST", "LBLTR", GbkOk, false);
        Res.AddRes("frmTest", "lblEmptyText", "", false);
        Res.AddRes("frmTest", "actGo", "Go now", false);
        Res.AddRes("frmTest", "chkRemember", "Keep me", false);
        Res.AddRes("frmTest", "mnuFile", "&File", false);
    }

    // Declared before Res and Form, so it is initialized first, because members are built in
    // declaration order. Qt needs the QApplication to exist before any QWidget is made.
    QApplication& FApp = App(); // before any widget
    TSYSResources Res;
    QWidget Form;
    QLabel *Keep, *Learned, *Translated, *EmptyInFile, *NoCaption;
    QAction *Go, *Dash;
    QToolButton* Tool;
    QPushButton* Bound;
    QGroupBox* Group;
    QCheckBox* Check;
    QMenu* Menu;
    QLineEdit* Edit;
};

TEST_F(LocalizeControlTest, TranslatesByComponentName)
{
    LocalizeControl(Res, &Form);

    EXPECT_EQ(Form.windowTitle(), ""); // the form takes even an empty text
    EXPECT_EQ(Translated->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(EmptyInFile->text(), "Design"); // an empty text is not applied to a component
    EXPECT_EQ(Go->text(), "Go now");
    EXPECT_EQ(Tool->text(), "Go now"); // from its action
    EXPECT_EQ(Bound->text(), "Bound");
    EXPECT_EQ(Check->text(), "Keep me");
    EXPECT_EQ(Menu->title(), "&File");
    EXPECT_EQ(Keep->text(), "Keep");
    EXPECT_EQ(Dash->text(), "-");
    EXPECT_EQ(Edit->text(), "typed");
    EXPECT_TRUE(Form.updatesEnabled());

    // New keys are learned with the design caption; skipped components are never looked up.
    EXPECT_EQ(Learned->text(), "New label");
    EXPECT_EQ(Res.GetRes("frmTest", "lblNew", "?"), "New label");
    EXPECT_EQ(Res.GetRes("frmTest", "grpOptions", "?"), "Group");
    // Each of these components is skipped and stays without a key. The empty name is the unnamed
    // label.
    for (const char* Skipped : { "lblKeep", "lblBlank", "tbGo", "btnBound", "mnuSep", "mnuDash", "edtName", "" })
        EXPECT_FALSE(HasKey(Res, "frmTest", Skipped)) << Skipped;
}

TEST_F(LocalizeControlTest, GivenSectionAndAFormThatKeepsItsCaption)
{
    // With TagKeepText on the form itself, the title keeps its design text and no Caption key is
    // learned.
    Form.setProperty("Tag", TagKeepText);
    Res.AddRes("dlgOther", "lblTr", "Other", false);
    // With a section passed, keys are read from and learned into dlgOther instead of the form's
    // own name frmTest.
    LocalizeControl(Res, &Form, "dlgOther");
    EXPECT_EQ(Form.windowTitle(), "Design form");
    EXPECT_FALSE(HasKey(Res, "dlgOther", "Caption"));
    EXPECT_EQ(Translated->text(), "Other");
    EXPECT_TRUE(HasKey(Res, "dlgOther", "lblNew"));
    EXPECT_FALSE(HasKey(Res, "frmTest", "lblNew"));
}

TEST_F(LocalizeControlTest, NewFormCaptionIsLearned)
{
    QWidget Other;
    Other.setObjectName("frmFresh");
    Other.setWindowTitle(QString::fromUtf8("确定"));
    LocalizeControl(Res, &Other);
    EXPECT_EQ(Other.windowTitle(), QString::fromUtf8("确定"));
    // The caption is learned from a QString and stored as the bytes GbkOk holds, the reverse of
    // the conversion checked in the first test.
    EXPECT_EQ(Res.GetRes("frmFresh", "Caption", "?"), GbkOk);
}

} // namespace
