#pragma once
// The browser control of the deposit page as its window sees it. The control lives in a module of its own beside
// the program (UWebModule), so a terminal that never opens the page never loads the browser engine.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

class TWebPage
{
public:
    virtual ~TWebPage() = default;

    // The control itself, owned by the widget it was created on.
    virtual QWidget* Widget() = 0;
    // Goes to Url unless OnAcceptUrl refuses it; false when refused.
    virtual bool Navigate(const QUrl& Url) = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;

    // Asked before every navigation of the page and its frames (the first one, links, redirects, scripts, new
    // windows); false refuses it. Without it every navigation is refused.
    std::function<bool(const QUrl& Url)> OnAcceptUrl;
    // A line for the program's log: script errors, refused downloads.
    std::function<void(const QString& Line)> OnLog;
};

// The module's one entry point: a new control on Parent (never null).
using TCreateWebPage = TWebPage* (*)(QWidget* Parent);
inline constexpr const char* CreateWebPageSymbol = "ZubwebCreatePage";
