/*
 * An editor dialog for one indicator's text. Execute shows the text with LF line ends and, on OK,
 * hands it back with CR LF. OK first asks the optional OnCheckText hook and stays open on its
 * error, while the compile button test-compiles the text without closing.
 */
#include "UIndContent.h"

#include "ToolsUtilsUI.h"
#include "UGuardedSlot.h"
#include "UIndTestCompile.h"
#include "UNamedControl.h"
#include "UTextCodec.h"

#include <QPlainTextEdit>
#include <QPushButton>

TfrmIndContent::TfrmIndContent(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmIndContent"));
    setFixedSize(379, 301);
    mmConent = MakeNamed<QPlainTextEdit>(this, "mmConent");
    mmConent->setGeometry(6, 8, 367, 253);
    mmConent->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmConent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmConent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button5 = MakeNamed<QPushButton>(this, "Button5", "确定");
    Button5->setGeometry(220, 271, 75, 25);
    Button5->setDefault(true);
    Button6 = MakeNamed<QPushButton>(this, "Button6", "取消");
    Button6->setGeometry(300, 271, 75, 25);
    Button1 = MakeNamed<QPushButton>(this, "Button1", "编译");
    Button1->setGeometry(12, 269, 75, 25);
    Button1->setAutoDefault(false);
    // Both handlers run through RunGuarded, so an exception is logged and the dialog stays open
    // rather than unwinding through Qt.
    connect(Button5, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button5Click(); }); });
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
}

bool TfrmIndContent::Execute(const std::string& Caption, std::string& Text)
{
    mmConent->setPlainText(ToQString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setWindowTitle(ToQString(Caption));
    // On cancel Text keeps the caller's value.
    if (exec() != QDialog::Accepted)
        return false;
    Text = MemoText();
    return true;
}

std::string TfrmIndContent::MemoText() const
{
    // Each LF becomes CR LF, so "a\r\nb" passed to Execute comes back as "a\r\nb".
    return FromQString(mmConent->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void TfrmIndContent::Button5Click()
{
    std::string Error;
    // With no hook set, OK accepts straight away.
    if (OnCheckText && !OnCheckText(MemoText(), Error)) {
        ShowMessage(this, Error);
        return;
    }
    accept();
}

void TfrmIndContent::Button1Click()
{
    const bool Ok
        = IndicatorTestCompile(MemoText(), [this](const std::string& Message) { ShowMessage(this, Message); });
    ShowMessage(this, FromUtf8(Ok ? "编译通过" : "代码错误"));
}
