#pragma once
// The news item window: the headline line (plain text) above the item's text as HTML. The view loads no
// resource of any kind and shows no picture, and a click on a link or Escape closes the window without
// following anything. Closing only hides the window.

#include <QDialog>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextObjectInterface>

class QLabel;
class QFrame;

// The viewer's document: it loads no resource (a plain document would read file: addresses itself).
class TNewsDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;
    int RefusedResources = 0;

protected:
    QVariant loadResource(int Type, const QUrl& Name) override;
};

// A picture of an item takes no room and draws nothing: the viewer loads none, so all it could show is the
// sign of a missing picture.
class TNoPicture : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return {}; }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override { }
};

// An HTML view that fetches nothing: every resource (image, style sheet, link target) is refused.
class TNewsViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TNewsViewer(QWidget* Parent = nullptr);
    QVariant loadResource(int Type, const QUrl& Name) override;
    // How many resources the view and its document refused.
    int RefusedResources() const { return FRefused + FDocument->RefusedResources; }

private:
    TNewsDocument* FDocument;
    int FRefused = 0;
};

class TFormNewsDetail : public QDialog
{
    Q_OBJECT
public:
    explicit TFormNewsDetail(QWidget* Parent = nullptr);

    void ShowNews(const QString& Time, const QString& Title, const QString& Body);
    QLabel* Label1() const { return FLabel1; }
    TNewsViewer* Viewer() const { return FViewer; }

private:
    void FormCreate();
    void ViewerHotSpotClick(const QUrl& Link);

    QFrame* FPanel1;
    QLabel* FLabel1;
    TNewsViewer* FViewer = nullptr;
};
