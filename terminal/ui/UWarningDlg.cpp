/*
 * Builds a dialog with a caption label and a text browser that starts with a placeholder title. It
 * then reads confirm.rtf from the program folder, converts it to HTML and shows that in place of
 * the placeholder. When the file cannot be opened, the placeholder stays.
 */
#include "UWarningDlg.h"

#include "UNamedControl.h"

#include "ToolsUtils.h"
#include "URtfReader.h"
#include "UTextCodec.h"

#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

TfrmWarningDlg::TfrmWarningDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmWarningDlg"));
    setWindowTitle(QStringLiteral("文本内容"));
    resize(520, 420);
    auto* Layout = new QVBoxLayout(this);
    Label1 = MakeNamed<QLabel>(this, "Label1", "请认真阅读以下文字");
    Layout->addWidget(Label1);
    edtContent = MakeNamed<QTextBrowser>(this, "edtContent");
    // The agreement is a local file: nothing it names is fetched or opened.
    edtContent->setOpenLinks(false);
    edtContent->setOpenExternalLinks(false);
    edtContent->setPlainText(QStringLiteral("入市协议"));
    Layout->addWidget(edtContent);

    // FormCreate runs first, so the agreement read below is the browser's final content.
    FormCreate();
    QFile File(ToQString(JoinPath({ GetAppDir(), "confirm.rtf" })));
    if (File.open(QIODevice::ReadOnly)) {
        const QByteArray Bytes = File.readAll();
        edtContent->setHtml(URtfReader::RtfToHtml(std::string_view(Bytes.constData(), size_t(Bytes.size()))));
    }
}
