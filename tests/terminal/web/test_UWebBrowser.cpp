// The deposit page's window with its browser: its size, caption and place, the desk's page loaded in it, and a
// page that tries to leave the web (local files, other schemes, downloads) held where it is.

#include "DialogTestSupport.h"
#include "UCustFundInOut.h"
#include "UDeskNews.h"
#include "UWebPage.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

using namespace DialogTest;

namespace {

// The browser starts its engine on first use; under the sanitizers on a loaded machine that takes a while.
constexpr int PageWaitMs = 60000;

// A small web host of fixed answers: path -> the whole HTTP reply.
class TPageHost
{
public:
    TPageHost()
    {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* Socket = FServer.nextPendingConnection()) {
                QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
                QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket] {
                    FRequest[Socket] += Socket->readAll();
                    if (!FRequest[Socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray Path = FRequest[Socket].split(' ').value(1);
                    FRequest.erase(Socket);
                    const auto It = FPages.find(Path);
                    Socket->write(It != FPages.end() ? It->second : Reply("404 Not Found", "text/plain", "none"));
                    Socket->disconnectFromHost();
                });
            }
        });
    }

    QString Url(const QString& Path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(Path);
    }

    static QByteArray Reply(const QByteArray& Status, const QByteArray& Type, const QByteArray& Body,
                            const QByteArray& Headers = {})
    {
        return "HTTP/1.0 " + Status + "\r\nContent-Type: " + Type + "\r\nContent-Length: "
            + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n" + Headers + "\r\n" + Body;
    }

    // An HTML page titled Title whose script runs Script once it has loaded, served with Headers.
    void Page(const QByteArray& Path, const QByteArray& Title, const QByteArray& Script, const QByteArray& Headers = {})
    {
        FPages[Path] = Reply("200 OK", "text/html",
                             "<html><head><title>" + Title
                                 + "</title></head><body>"
                                   "<a id=\"link\" href=\"#\">link</a><script>window.onload = function () {"
                                 + Script + "};</script></body></html>",
                             Headers);
    }

    void Raw(const QByteArray& Path, const QByteArray& Whole) { FPages[Path] = Whole; }

private:
    QTcpServer FServer;
    std::map<QByteArray, QByteArray> FPages;
    std::map<QTcpSocket*, QByteArray> FRequest;
};

class DepositWindow : public DialogFixture
{
protected:
    // Opens Url in the window and runs Check inside its modal run; false when the window did not open.
    bool Open(TfrmCustFundInOut& Dlg, const QString& Url, const std::function<void()>& Check)
    {
        return RunModal(
            Dlg, [&] { return Dlg.Execute(Url.toStdString()); }, Check);
    }

    static bool WaitForTitle(TfrmCustFundInOut& Dlg, const QString& Title)
    {
        return WaitFor([&] { return Dlg.WebBrowser1() && Dlg.WebBrowser1()->Title() == Title; }, PageWaitMs);
    }

    // Text in the log after its first From bytes.
    static bool WaitForLog(const std::string& Text, size_t From)
    {
        return WaitFor([&] { return LogText().find(Text, From) != std::string::npos; }, PageWaitMs);
    }
};

} // namespace

TEST_F(DepositWindow, OpensCentredAtItsSizeWithItsCaptionAndShowsTheDesksPage)
{
    TDeskNews News;
    std::string Error;
    ASSERT_TRUE(News.Listen("127.0.0.1", 0, Error)) << Error;
    // The browser keeps its profile off the disk: nothing of it reaches the user's folders.
    QTemporaryDir Home;
    ASSERT_TRUE(Home.isValid());
    for (const char* Name : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" })
        qputenv(Name, Home.path().toUtf8());

    TfrmCustFundInOut Dlg(FDM.get());
    EXPECT_EQ(Dlg.WebBrowser1(), nullptr) << "no browser before the page is first opened";
    QString Title;
    QSize Size, ViewSize;
    QPoint Centre;
    bool Modal = false;
    const QString Url = QString::fromStdString("http://" + News.HostSetting() + TDeskNews::DepositPath);
    EXPECT_TRUE(Open(Dlg, Url, [&] {
        EXPECT_TRUE(WaitForTitle(Dlg, QString::fromUtf8(TDeskNews::DepositTitle)));
        Title = Dlg.windowTitle();
        Modal = Dlg.isModal() && Dlg.isVisible();
        Size = Dlg.size();
        ViewSize = Dlg.WebBrowser1()->Widget()->size();
        Centre = Dlg.geometry().center();
    }));
    EXPECT_EQ(Title, QString::fromUtf8("客户出入金"));
    EXPECT_TRUE(Modal);
    EXPECT_EQ(Size, QSize(1049, 606));
    EXPECT_EQ(ViewSize, Size) << "the browser fills the window";
    const QPoint DesktopCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((Centre - DesktopCentre).manhattanLength(), 4) << "centred on the desktop";
    EXPECT_EQ(Dlg.WebBrowser1()->Widget()->objectName(), "WebBrowser1");
    EXPECT_EQ(News.Requests(TDeskNews::DepositPath), 1);
    EXPECT_EQ(QDir(Home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList {})
        << "the browser wrote into the user's folders";
}

TEST_F(DepositWindow, APageThatTriesToLeaveTheWebStaysWhereItIs)
{
    TPageHost Host;
    Host.Page("/second", "Second page", "");
    Host.Raw("/to-file", TPageHost::Reply("302 Found", "text/html", "", "Location: file:///etc/hostname\r\n"));
    Host.Raw("/statement.csv",
             TPageHost::Reply("200 OK", "text/csv", "a,b\r\n",
                              "Content-Disposition: attachment; filename=\"statement.csv\"\r\n"));
    const QByteArray Second = Host.Url("/second").toUtf8();
    // The engine refuses the local file, the data address and the redirect itself (its console message is logged
    // as the page's script error); the window refuses the rest and logs the scheme.
    struct TCase
    {
        const char* Name;
        QByteArray Script; // run once the page has loaded
        const char* Logged; // the log line it leaves; empty: none
        const char* FinalTitle; // the page shown in the end; null: an error page
        QByteArray Headers = {}; // of the page that runs Script
    };
    // A page may name its own Trusted Types policies, which leaves no room for the guard's default one.
    const QByteArray OwnPolicies = "Content-Security-Policy: trusted-types mine\r\n";
    const char* const RefusedScript
        = "The deposit page refused an address that is not an http or https page (scheme \"javascript\")";
    const TCase Cases[] = {
        { "a link to a local file",
          "var a = document.getElementById('link'); a.href = 'file:///etc/hostname'; a.click();",
          "Not allowed to load local resource", "Start" },
        { "a script going to a data address", "location.href = 'data:text/html,<title>data</title>';",
          "Not allowed to navigate top frame to data URL", "Start" },
        { "a script going to an ftp address", "location.href = 'ftp://127.0.0.1/x';", "", "Start" },
        // The renderer runs these itself; the window refuses them all the same.
        { "a link to a javascript address",
          "var a = document.getElementById('link'); a.href = 'javascript:document.title = \"ran\"'; a.click();",
          RefusedScript, "Start" },
        { "a script going to a javascript address", "location = 'javascript:document.title = \"ran\"';", RefusedScript,
          "Start" },
        { "a link to a javascript address in a new window",
          "var a = document.getElementById('link'); a.href = 'javascript:document.title = \"ran\"';"
          "a.target = '_blank'; a.click();",
          RefusedScript, "Start" },
        { "a script going to a javascript address on a page with its own policies",
          "location = 'javascript:document.title = \"ran\"';", RefusedScript, "Start", OwnPolicies },
        { "a link to a javascript address on a page with its own policies",
          "var a = document.getElementById('link'); a.href = 'javascript:document.title = \"ran\"'; a.click();",
          RefusedScript, "Start", OwnPolicies },
        { "a redirect to a local file", "location.href = '/to-file';", "", nullptr },
        { "a new window to a local file", "window.open('file:///etc/hostname');", "Not allowed to load local resource",
          "Start" },
        { "a new window to a web page", "window.open('" + Second + "');", "", "Second page" },
        { "a link to a web page", "location.href = '" + Second + "';", "", "Second page" },
        { "a download", "location.href = '/statement.csv';", "The deposit page refused a download", "Start" },
        { "a local file read by a script",
          "fetch('file:///etc/hostname').then(function (r) { return r.text(); })"
          ".then(function (t) { document.title = 'read ' + t; }, function () { document.title = 'Start'; });",
          "Not allowed to load local resource", "Start" },
        { "a script error", "undefinedFunction();",
          "Script error on the deposit page: Uncaught ReferenceError: undefinedFunction is not defined", "Start" },
    };
    int Index = 0;
    for (const TCase& C : Cases) {
        const QByteArray Path = "/start" + QByteArray::number(Index++);
        Host.Page(Path, "Start", C.Script, C.Headers);
        const size_t LogBefore = LogText().size();
        TfrmCustFundInOut Dlg(FDM.get());
        QString Title;
        QUrl Url;
        EXPECT_TRUE(Open(Dlg, Host.Url(QString::fromLatin1(Path)), [&] {
            if (*C.Logged) {
                EXPECT_TRUE(WaitForLog(C.Logged, LogBefore)) << C.Name;
            } else if (C.FinalTitle) {
                EXPECT_TRUE(WaitForTitle(Dlg, QString::fromUtf8(C.FinalTitle))) << C.Name;
            } else {
                EXPECT_TRUE(WaitFor([&] { return Dlg.WebBrowser1()->Url().path() == "/to-file"; }, PageWaitMs))
                    << C.Name;
            }
            // Time for a navigation the page should not have made to show.
            UWaitPump::WaitFor([] { return false; }, 1000);
            Title = Dlg.WebBrowser1()->Title();
            Url = Dlg.WebBrowser1()->Url();
        })) << C.Name;
        if (C.FinalTitle) {
            EXPECT_EQ(Title, QString::fromUtf8(C.FinalTitle)) << C.Name;
        }
        EXPECT_EQ(Url.scheme(), "http") << C.Name;
        EXPECT_EQ(Url.host(), "127.0.0.1") << C.Name;
    }
}

// A page's new window is a hidden page until it navigates, when the window goes there instead. One that does not
// goes when its opener closes it, when its address is refused, or by the time the next one opens.
TEST_F(DepositWindow, ANewWindowThatDoesNotNavigateGoes)
{
    TPageHost Host;
    Host.Page("/second", "Second page", "");
    const QByteArray Second = Host.Url("/second").toUtf8();
    const struct
    {
        const char* Name;
        QByteArray Script;
        const char* FinalTitle;
        int MostPages; // the view's own page and the new windows' left
        const char* Logged = "";
    } Cases[] = {
        { "a hundred new windows without an address",
          "for (var i = 0; i < 100; ++i) window.open(); document.title = 'Done';", "Done", 2 },
        { "a new window its opener closes", "var w = window.open(); w.close(); document.title = 'Done';", "Done", 1 },
        { "a new window to a javascript address",
          "window.open('javascript:document.title = \"ran\"'); document.title = 'Done';", "Done", 1,
          "The deposit page refused an address that is not an http or https page (scheme \"javascript\")" },
        { "a new window without its opener to a javascript address",
          "window.open('javascript:document.title = \"ran\"', '_blank', 'noopener'); document.title = 'Done';", "Done",
          1, "The deposit page refused an address that is not an http or https page (scheme \"javascript\")" },
        { "a new window without an address sent to a web page", "var w = window.open(); w.location = '" + Second + "';",
          "Second page", 1 },
    };
    int Index = 0;
    for (const auto& C : Cases) {
        const QByteArray Path = "/opens" + QByteArray::number(Index++);
        Host.Page(Path, "Start", C.Script);
        TfrmCustFundInOut Dlg(FDM.get());
        const auto Pages = [&] {
            int Count = 0;
            for (const QObject* Child : Dlg.WebBrowser1()->Widget()->children())
                Count += Child->inherits("QWebEnginePage");
            return Count;
        };
        int Left = -1;
        const size_t LogBefore = LogText().size();
        EXPECT_TRUE(Open(Dlg, Host.Url(QString::fromLatin1(Path)), [&] {
            EXPECT_TRUE(WaitForTitle(Dlg, QString::fromUtf8(C.FinalTitle))) << C.Name;
            if (*C.Logged) {
                EXPECT_TRUE(WaitForLog(C.Logged, LogBefore)) << C.Name;
            }
            WaitFor([&] { return Pages() <= C.MostPages; }, 5000);
            Left = Pages();
        })) << C.Name;
        EXPECT_GE(Left, 1) << C.Name;
        EXPECT_LE(Left, C.MostPages) << C.Name;
    }
}

// The guard against javascript: addresses leaves the page's own ways of writing HTML and running script texts
// as they were.
TEST_F(DepositWindow, ThePagesOwnScriptTextsAndHtmlStillRun)
{
    TPageHost Host;
    Host.Page("/own", "Start",
              "document.getElementById('link').innerHTML = '<b>bold</b>';"
              "setTimeout(\"document.title = eval('\\\"Wr\\\" + \\\"ote \\\"') + "
              "document.getElementsByTagName('b').length\", 0);");
    TfrmCustFundInOut Dlg(FDM.get());
    const size_t LogBefore = LogText().size();
    EXPECT_TRUE(Open(Dlg, Host.Url("/own"), [&] { EXPECT_TRUE(WaitForTitle(Dlg, "Wrote 1")); }));
    EXPECT_EQ(LogText().find("deposit page", LogBefore), std::string::npos) << "nothing refused, no script error";
}

// Escape closes the window wherever the focus is: on a text box of the page, even one whose page keeps every key
// to itself, or on the window.
TEST_F(DepositWindow, EscapeClosesTheWindowWhileThePageHasTheFocus)
{
    TPageHost Host;
    const QByteArray Form = "document.body.insertAdjacentHTML('beforeend', '<input id=\"sum\">');"
                            "document.getElementById('sum').focus(); document.title = 'Ready';";
    Host.Page("/form", "Form", Form);
    Host.Page("/keeps-keys", "Form",
              Form + "document.addEventListener('keydown', function (e) { e.preventDefault(); });");
    const struct
    {
        const char* Name;
        const char* Path;
        bool OnThePage;
    } Cases[] = {
        { "the page", "/form", true },
        { "a page that keeps its keys", "/keeps-keys", true },
        { "the window", "/form", false },
    };
    for (const auto& C : Cases) {
        TfrmCustFundInOut Dlg(FDM.get());
        bool Closed = false;
        EXPECT_TRUE(Open(Dlg, Host.Url(QString::fromLatin1(C.Path)), [&] {
            ASSERT_TRUE(WaitForTitle(Dlg, QStringLiteral("Ready"))) << C.Name;
            Dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg)) << C.Name;
            QWidget* View = Dlg.WebBrowser1()->Widget();
            if (C.OnThePage)
                View->setFocus();
            else
                Dlg.setFocus();
            ASSERT_TRUE(WaitFor([&] { return View->hasFocus() == C.OnThePage; }, PageWaitMs)) << C.Name;
            QWidget* Focused = QApplication::focusWidget();
            ASSERT_NE(Focused, nullptr) << C.Name;
            QTest::keyClick(Focused, Qt::Key_Escape);
            Closed = WaitFor([&] { return !Dlg.isVisible(); }, 5000);
        })) << C.Name;
        EXPECT_TRUE(Closed) << C.Name;
        EXPECT_EQ(Dlg.result(), QDialog::Rejected) << C.Name;
    }
}
