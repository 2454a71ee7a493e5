/*
 * A broadcast viewer that is held back while a modal window is up. It watches every application
 * event: when a modal window blocks the viewer while it is visible, it hides and marks itself
 * held. When a window is unblocked or a modal widget hides, it queues a fresh show-or-hold check.
 * ShowMessages jumps to the newest mail. The arrow buttons move FIndex, and ShowMessageAt asks
 * AccountRules::MailPlace whether that index shows a mail and which steps stay enabled. Dismiss
 * sets a flag that ShowOrHold tests first, so nothing brings the window back afterwards.
 */
#include "UBroadcastDlg.h"

#include "UAccountRules.h"
#include "UMails.h"
#include "UNamedControl.h"
#include "UOrderDlgParts.h"
#include "UTextCodec.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmBroadcastDlg::TfrmBroadcastDlg(TAppDM* DM, QWidget* Parent)
    : TfrmBaseDlgEx(DM, Parent)
{
    setObjectName(QStringLiteral("frmBroadcastDlg"));
    setWindowTitle(QString::fromUtf8("系统广播"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(480, 360);
    BuildComponents();
    FormCreate();
    // A window is told when a modal window blocks or frees it: the viewer follows that for itself, and while
    // held (it may have no window of its own yet) it looks out for any modal window going.
    qApp->installEventFilter(this);
}

bool TfrmBroadcastDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    // Only a visible viewer is held, because a hidden one that gets blocked has nothing to restore
    // later.
    if (Type == QEvent::WindowBlocked && Watched == this && isVisible()) {
        FHeld = true;
        hide();
    } else if (FHeld
               && (Type == QEvent::WindowUnblocked
                   || (Type == QEvent::Hide && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->isModal())))
        // Once the modal window has gone: it may not have been the last one up.
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { ShowIfHeld(); }); }, Qt::QueuedConnection);
    // The base result is returned, so the viewer never swallows another object's event.
    return TfrmBaseDlgEx::eventFilter(Watched, Event);
}

void TfrmBroadcastDlg::ShowIfHeld()
{
    if (FHeld)
        ShowOrHold();
}

void TfrmBroadcastDlg::Dismiss()
{
    FDismissed = true;
    FHeld = false;
    hide();
}

void TfrmBroadcastDlg::ShowOrHold()
{
    if (FDismissed)
        return;
    const QWidget* Modal = QApplication::activeModalWidget();
    // Only another window being modal holds the viewer; the viewer itself being the active modal
    // widget does not.
    FHeld = Modal && Modal != this;
    if (FHeld) {
        hide();
        return;
    }
    show();
    raise();
}

void TfrmBroadcastDlg::BuildComponents()
{
    auto* G = new QGridLayout(this);
    Edit1 = MakeReadOnlyEdit(this, "Edit1");
    Edit2 = MakeReadOnlyEdit(this, "Edit2");
    G->addWidget(MakeNamed<QLabel>(this, "Label1", "主题"), 0, 0);
    G->addWidget(Edit1, 0, 1);
    G->addWidget(MakeNamed<QLabel>(this, "Label2", "发送人"), 1, 0);
    G->addWidget(Edit2, 1, 1);
    Memo2 = MakeNamed<QPlainTextEdit>(this, "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content stays hidden until a mail is actually shown.
    Memo2->setVisible(false);
    G->addWidget(Memo2, 2, 0, 1, 2);
    G->setRowStretch(2, 1);
    auto* Buttons = new QHBoxLayout;
    Button1 = MakeNamed<QPushButton>(this, "Button1", "<<");
    Button2 = MakeNamed<QPushButton>(this, "Button2", ">>");
    Button3 = MakeNamed<QPushButton>(this, "Button3", "退出");
    Buttons->addStretch(1);
    for (QPushButton* B : { Button1, Button2, Button3 }) {
        // With auto-default off, Enter in the window clicks none of the three buttons.
        B->setAutoDefault(false);
        Buttons->addWidget(B);
    }
    G->addLayout(Buttons, 3, 0, 1, 2);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
}

void TfrmBroadcastDlg::ShowMessages()
{
    // The newest mail is the last one: with 3 mails FIndex becomes 2. With no list it is -1, and
    // MailPlace decides what that shows.
    FIndex = FMails ? FMails->GetCount() - 1 : -1;
    ShowMessageAt(FIndex);
    ShowOrHold();
}

void TfrmBroadcastDlg::ShowMessageAt(int Index)
{
    const int Count = FMails ? FMails->GetCount() : 0;
    const AccountRules::TMailPlace Place = AccountRules::MailPlace(Index, Count);
    // When the index shows no mail, the fields keep their earlier text and only the buttons are
    // updated.
    if (Place.Shown) {
        const TMailItem* Mail = FMails->GetItem(Index);
        Edit1->setText(ToQString(Mail->subject));
        Edit2->setText(ToQString(Mail->mailfrom));
        Memo2->setVisible(true);
        // The content's lines, whichever line ends it was written with.
        QString Content = ToQString(Mail->content);
        // CRLF is replaced first so it becomes one line break rather than two; any lone CR left is
        // then turned into a line break.
        Content.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        Memo2->setPlainText(Content);
    }
    Button1->setEnabled(Place.HasPrevious);
    Button2->setEnabled(Place.HasNext);
}

void TfrmBroadcastDlg::Button1Click()
{
    // Steps are kept within the list only by Button1 and Button2 being enabled as MailPlace
    // reported for the current index.
    ShowMessageAt(--FIndex);
}

void TfrmBroadcastDlg::Button2Click()
{
    ShowMessageAt(++FIndex);
}

void TfrmBroadcastDlg::Button3Click()
{
    // Closing goes through closeEvent and CanLeave, and hides the window rather than freeing it.
    close();
}
