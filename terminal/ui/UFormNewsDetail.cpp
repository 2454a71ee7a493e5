/*
 * Builds the news item dialog and its HTML view. TNewsViewer installs a TNewsDocument and an image
 * handler that draws nothing, and the viewer and the document each count the resources they turn
 * away. TFormNewsDetail puts the headline panel above the viewer. ShowNews fills both, centres the
 * dialog on the parent's window and brings it to the front, and a click on any link only hides the
 * dialog.
 */
#include "UFormNewsDetail.h"

#include "UNamedControl.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

QVariant TNewsDocument::loadResource(int, const QUrl&)
{
    // Every request, whatever its type or address, is counted and answered with an empty variant,
    // so the document reads nothing itself.
    ++RefusedResources;
    return QVariant();
}

TNewsViewer::TNewsViewer(QWidget* Parent)
    : QTextBrowser(Parent)
    , FDocument(new TNewsDocument(this))
{
    // The image handler is registered on this document's own layout, so it holds only while
    // FDocument stays the viewer's document.
    setDocument(FDocument);
    FDocument->documentLayout()->registerHandler(QTextFormat::ImageObject, new TNoPicture(this));
    // With both off, a click on a link only emits anchorClicked, which the form turns into hiding
    // itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TNewsViewer::loadResource(int, const QUrl&)
{
    // Counted apart from the document's refusals; RefusedResources in the header adds the two
    // counts.
    ++FRefused;
    return QVariant();
}

TFormNewsDetail::TFormNewsDetail(QWidget* Parent)
    : QDialog(Parent)
    , FPanel1(MakeNamed<QFrame>(this, "Panel1"))
    , FLabel1(MakeNamed<QLabel>(FPanel1, "Label1"))
{
    setObjectName(QStringLiteral("FormNewsDetail"));
    setWindowTitle(QString::fromUtf8("市场新闻"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(662, 488);
    FPanel1->setFixedHeight(35);
    FPanel1->setAutoFillBackground(true);
    FPanel1->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    auto* PanelLayout = new QVBoxLayout(FPanel1);
    PanelLayout->setContentsMargins(8, 0, 8, 0);
    // A headline is text, whatever it holds.
    FLabel1->setTextFormat(Qt::PlainText);
    PanelLayout->addWidget(FLabel1);
    // FormCreate needs FPanel1 already built, since it adds the panel to the dialog's layout above
    // the viewer.
    FormCreate();
}

void TFormNewsDetail::FormCreate()
{
    FViewer = MakeNamed<TNewsViewer>(this, "HtmlViewer");
    FViewer->setFrameShape(QFrame::Box);
    QFont Font = FViewer->font();
    Font.setPointSize(10);
    FViewer->document()->setDefaultFont(Font);
    FViewer->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    connect(FViewer, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) { ViewerHotSpotClick(Link); });
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(FPanel1);
    Layout->addWidget(FViewer);
}

void TFormNewsDetail::ShowNews(const QString& Time, const QString& Title, const QString& Body)
{
    // Two spaces separate time and title, so "09:30" and "Gold rises" show as "09:30  Gold rises".
    FLabel1->setText(Time + QStringLiteral("  ") + Title);
    FViewer->setHtml(Body);
    if (parentWidget()) // centred on the main window
        move(parentWidget()->window()->geometry().center() - rect().center());
    show();
    // The keys go to it, so Escape closes it.
    raise();
    activateWindow();
}

void TFormNewsDetail::ViewerHotSpotClick(const QUrl&)
{
    hide();
}
