// The browser module of the deposit page: a web view on an off-the-record profile of its own (no cookie or
// cache reaches the disk), whose every navigation, javascript: addresses too, is asked of the window first. A
// page's new window opens in the same view (one that does not navigate goes), downloads are refused and pages
// cannot read local files.

#include "UWebPage.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// A javascript: address is run by the page's renderer itself and never reaches the navigation check. Run in
// every frame before the page's scripts, this makes the renderer ask first: under Trusted Types it asks the
// default policy for the script of one before it runs it, and this policy gives one that does nothing (and
// tells the view through the console) while it hands every other text through as it is. A policy element put
// into the head for a moment makes the document require the types. Where the page's own policy forbids a
// default one, the types are required all the same: the renderer then refuses the address itself, and the
// guard tells the view of the violation (the page's own untyped HTML and script texts are refused too, the price
// of a page that names its own policies). A link to one that opens another window, and a new window opened
// without its opener, meet no policy: a click on any javascript: link, and a new window asked for one, are
// refused before they act.
constexpr const char* GuardName = "zubweb-guard";
constexpr const char* GuardSource = "userscript:zubweb-guard"; // the engine's name of its source
constexpr const char* RefusedScriptMark = "zubweb: a javascript address was refused";
constexpr const char* GuardScript = R"JS((function () {
    var tell = console.info.bind(console), mark = '%1';
    var refuseLink = function (e) {
        var path = e.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var node = path[i];
            if (!(node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) || !node.hasAttribute('href'))
                continue;
            if (node.protocol === 'javascript:') {
                e.preventDefault();
                tell(mark);
            }
            return;
        }
    };
    addEventListener('click', refuseLink, true);
    addEventListener('auxclick', refuseLink, true);
    var open = window.open;
    window.open = function (url) {
        var script = false;
        try {
            script = new URL(String(url), document.baseURI).protocol === 'javascript:';
        } catch (e) {
        }
        if (!script)
            return open.apply(this, arguments);
        tell(mark);
        return null;
    };
    if (!window.trustedTypes || trustedTypes.defaultPolicy)
        return;
    var pass = function (text) { return text; };
    try {
        trustedTypes.createPolicy('default', {
            createHTML: pass,
            createScriptURL: pass,
            createScript: function (text, type, sink) {
                if (sink !== 'Location href')
                    return text;
                tell(mark);
                return 'void 0';
            }
        });
    } catch (e) {
        document.addEventListener('securitypolicyviolation', function (v) {
            if (v.violatedDirective === 'require-trusted-types-for' && v.sample.indexOf('Location href|') === 0)
                tell(mark);
        }, true);
    }
    // The parser makes the head later; its first script waits for this observer's turn.
    var require = function (head) {
        var meta = document.createElement('meta');
        meta.httpEquiv = 'Content-Security-Policy';
        meta.content = "require-trusted-types-for 'script'";
        head.insertBefore(meta, head.firstChild);
        meta.remove(); // the policy stays with the document
    };
    if (document.head)
        return require(document.head);
    var watch = new MutationObserver(function () {
        if (!document.head)
            return;
        watch.disconnect();
        require(document.head);
    });
    watch.observe(document, { childList: true, subtree: true });
})();)JS";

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
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString& Message, int Line,
                                  const QString& Source) override;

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
        QWebEngineScript Guard;
        Guard.setName(QString::fromLatin1(GuardName));
        Guard.setSourceCode(QString::fromLatin1(GuardScript).arg(QLatin1String(RefusedScriptMark)));
        Guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
        Guard.setWorldId(QWebEngineScript::MainWorld);
        Guard.setRunsOnSubFrames(true);
        FProfile->scripts()->insert(Guard);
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

    // The page of a new window. Only the latest one can still navigate: one that has not by the time the next
    // opens goes then.
    QWebEnginePage* OpenNewWindow();

    // Whether a console message is the guard's word that it refused a javascript: address; then the refusal is
    // logged as the window refuses any other scheme.
    bool RefusedScript(const QString& Message, const QString& Source) const
    {
        if (Message != QLatin1String(RefusedScriptMark) || Source != QLatin1String(GuardSource))
            return false;
        RefuseScript();
        return true;
    }
    void RefuseScript() const { Accepts(QUrl(QStringLiteral("javascript:"))); }

private:
    QWebEngineProfile* FProfile;
    QPointer<QWebEnginePage> FNewWindow;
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
    if (FView->RefusedScript(Message, Source) || Level != ErrorMessageLevel)
        return;
    // The script's address without its query: that may carry the page's session.
    const QString Where
        = QUrl(Source).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().left(200);
    FView->Log(QStringLiteral("Script error on the deposit page: %1 (%2:%3)").arg(Message.left(500), Where).arg(Line));
}

QWebEnginePage* TWebBrowserPage::createWindow(WebWindowType)
{
    return FView->OpenNewWindow();
}

QWebEnginePage* TWebBrowserView::OpenNewWindow()
{
    if (FNewWindow)
        FNewWindow->deleteLater();
    FNewWindow = new TNewWindowPage(FProfile, this);
    return FNewWindow;
}

TNewWindowPage::TNewWindowPage(QWebEngineProfile* Profile, TWebBrowserView* View)
    : QWebEnginePage(Profile, View)
    , FView(View)
{
    // Closed by its opener: it will not navigate.
    connect(this, &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
}

void TNewWindowPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel Level, const QString& Message, int,
                                              const QString& Source)
{
    // Its first address was a javascript: one. The window's blank first document runs no guard, but it takes its
    // opener's trusted types, so the engine itself refused the address and says so.
    const bool EngineRefused = Level == ErrorMessageLevel && Source.isEmpty()
        && Message.contains(QLatin1String("Navigating to a javascript:-URL"));
    if (EngineRefused)
        FView->RefuseScript();
    if (EngineRefused || FView->RefusedScript(Message, Source))
        deleteLater();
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
