// The browser module of the deposit page: a web view on an off-the-record profile of its own (no cookie or
// cache reaches the disk), whose every navigation is asked of the window first. A page's new window opens in
// the same view, downloads are refused and pages cannot read local files.

#include "UWebPage.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt's global share context. The browser engine needs it; Qt makes it only at the application's start when asked
// to (Qt::AA_ShareOpenGLContexts), which would cost every run a graphics context. The module makes it when the
// first page opens instead.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* Context);

namespace {

void EnsureGlobalShareContext()
{
    if (qt_gl_global_share_context())
        return;
    // The application owns it, as it owns the one Qt makes.
    auto* Context = new QOpenGLContext(QCoreApplication::instance());
    Context->setFormat(QSurfaceFormat::defaultFormat());
    Context->create();
    qt_gl_set_global_share_context(Context);
}

class TWebBrowserView;

// The view's page: asks the view before each navigation and sends script errors to its log.
class TWebBrowserPage : public QWebEnginePage
{
public:
    TWebBrowserPage(QWebEngineProfile* Profile, TWebBrowserView* View);

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString& Message, int Line,
                                  const QString& Source) override;
    QWebEnginePage* createWindow(WebWindowType Type) override;

private:
    TWebBrowserView* FView;
};

// The page a new window gets: it only catches the window's first address and takes the view there instead.
class TNewWindowPage : public QWebEnginePage
{
public:
    TNewWindowPage(QWebEngineProfile* Profile, TWebBrowserView* View);

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) override;

private:
    TWebBrowserView* FView;
};

class TWebBrowserView final : public QWebEngineView, public TWebPage
{
public:
    explicit TWebBrowserView(QWidget* Parent)
        : QWebEngineView(Parent)
        , FProfile(new QWebEngineProfile()) // no storage name: off the record
    {
        FProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings* Settings = FProfile->settings();
        Settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        Settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        Settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // Other schemes would otherwise be handed to the desktop's own programs.
        Settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        QObject::connect(FProfile, &QWebEngineProfile::downloadRequested, this,
                         [this](QWebEngineDownloadRequest* Download) {
                             Download->cancel();
                             Log(QStringLiteral("The deposit page refused a download"));
                         });
        setPage(new TWebBrowserPage(FProfile, this));
    }

    ~TWebBrowserView() override
    {
        // Every page of the profile goes before the profile itself.
        const QList<QWebEnginePage*> Pages = findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly);
        qDeleteAll(Pages);
        delete FProfile;
    }

    QWidget* Widget() override { return this; }

    bool Navigate(const QUrl& Url) override
    {
        if (!Accepts(Url))
            return false;
        // Queued: the first page of a run is lost when it is loaded before the engine's event loop has turned.
        QTimer::singleShot(0, this, [this, Url] { load(Url); });
        return true;
    }

    QUrl Url() const override { return url(); }
    QString Title() const override { return title(); }

    bool Accepts(const QUrl& Url) const { return OnAcceptUrl && OnAcceptUrl(Url); }

    void Log(const QString& Line) const
    {
        if (OnLog)
            OnLog(Line);
    }

    QWebEngineProfile* Profile() const { return FProfile; }

private:
    QWebEngineProfile* FProfile;
};

TWebBrowserPage::TWebBrowserPage(QWebEngineProfile* Profile, TWebBrowserView* View)
    : QWebEnginePage(Profile, View)
    , FView(View)
{
}

bool TWebBrowserPage::acceptNavigationRequest(const QUrl& Url, NavigationType, bool)
{
    return FView->Accepts(Url);
}

void TWebBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString& Message, int Line,
                                               const QString& Source)
{
    if (Level != ErrorMessageLevel)
        return;
    // The script's address without its query: that may carry the page's session.
    const QString Where
        = QUrl(Source).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().left(200);
    FView->Log(QStringLiteral("Script error on the deposit page: %1 (%2:%3)").arg(Message.left(500), Where).arg(Line));
}

QWebEnginePage* TWebBrowserPage::createWindow(WebWindowType)
{
    return new TNewWindowPage(FView->Profile(), FView);
}

TNewWindowPage::TNewWindowPage(QWebEngineProfile* Profile, TWebBrowserView* View)
    : QWebEnginePage(Profile, View)
    , FView(View)
{
}

bool TNewWindowPage::acceptNavigationRequest(const QUrl& Url, NavigationType, bool MainFrame)
{
    if (MainFrame) {
        FView->Navigate(Url);
        deleteLater();
    }
    return false;
}

} // namespace

extern "C" Q_DECL_EXPORT TWebPage* ZubwebCreatePage(QWidget* Parent)
{
    EnsureGlobalShareContext();
    return new TWebBrowserView(Parent);
}
