/*
 * Translates a window in place. LocalizeControl locks the window's repaints and replaces its title
 * with the text found under the key "Caption". It then walks every descendant QObject and replaces
 * the caption of each named one with the resource text keyed by its object name, passing the
 * present caption as the default. LoadQtTranslations replaces the one Qt translator it keeps with
 * the translator for the resource language.
 */
#include "ULocalizeControl.h"

#include "UPropByName.h"
#include "USYSResources.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

namespace {

// Repainting stays off for the whole translation, also when an exception passes.
class TUpdateLock
{
public:
    explicit TUpdateLock(QWidget* Window)
        : FWindow(Window)
        , FWasEnabled(Window->updatesEnabled())
    {
        // Turned off on the top-level window so no descendant repaints between two caption
        // changes; the destructor restores the earlier state rather than always enabling repaints.
        FWindow->setUpdatesEnabled(false);
    }
    ~TUpdateLock() { FWindow->setUpdatesEnabled(FWasEnabled); }
    TUpdateLock(const TUpdateLock&) = delete;
    TUpdateLock& operator=(const TUpdateLock&) = delete;

private:
    QWidget* FWindow;
    bool FWasEnabled;
};

bool KeepsDesignText(const QObject* Component)
{
    // A missing Tag property converts to 0, so only a component tagged TagKeepText is skipped.
    return Component->property("Tag").toInt() == TagKeepText;
}

// The property that plays the component's caption: one declared under that name, else the Qt text of the
// captioned widget kinds; null for components without a caption (edits, combo boxes, grids).
const char* CaptionProperty(const QObject* Component)
{
    // Checked first, so a component that declares it is translated through it even when it is also
    // a button or a label.
    if (HasPropByName(Component, "Caption"))
        return "Caption";
    if (qobject_cast<const QAction*>(Component) || qobject_cast<const QAbstractButton*>(Component)
        || qobject_cast<const QLabel*>(Component))
        return "text";
    if (qobject_cast<const QGroupBox*>(Component) || qobject_cast<const QMenu*>(Component))
        return "title";
    if (qobject_cast<const QDockWidget*>(Component))
        return "windowTitle";
    return nullptr;
}

// A component bound to an action takes its caption from the action.
bool IsActionBound(const QObject* Component)
{
    QObject* Action = nullptr;
    // An Action property that holds a non-null action counts, and so does a tool button with a
    // default action.
    if (GetObjectPropByName(Component, "Action", QAction::staticMetaObject, Action) && Action)
        return true;
    const auto* Button = qobject_cast<const QToolButton*>(Component);
    return Button && Button->defaultAction();
}

bool IsSeparator(const QObject* Component, const QString& Caption)
{
    const auto* Action = qobject_cast<const QAction*>(Component);
    // A caption of "-" and a separator action are both left as they are.
    return Caption == QLatin1String("-") || (Action && Action->isSeparator());
}

void LocalizeComponent(TSYSResources& Resources, const std::string& Section, QObject* Component)
{
    if (Component->objectName().isEmpty() || IsActionBound(Component) || KeepsDesignText(Component))
        return;
    const char* Prop = CaptionProperty(Component);
    QString Caption;
    // A component with no caption property, an unreadable or empty caption, or a separator is left
    // untouched.
    if (!Prop || !GetStrPropByName(Component, Prop, Caption) || Caption.isEmpty() || IsSeparator(Component, Caption))
        return;
    const std::string Text = Resources.GetRes(Section, FromQString(Component->objectName()), FromQString(Caption));
    // An empty resource text keeps the present caption.
    if (!Text.empty())
        SetStrPropByName(Component, Prop, ToQString(Text));
}

} // namespace

void LocalizeControl(TSYSResources& Resources, QWidget* Control, const std::string& Section)
{
    // With no section given, the control's object name is used as the section.
    const std::string Name = Section.empty() ? FromQString(Control->objectName()) : Section;
    TUpdateLock Lock(Control->window());
    if (!KeepsDesignText(Control))
        Control->setWindowTitle(ToQString(Resources.GetRes(Name, "Caption", FromQString(Control->windowTitle()))));
    // findChildren searches recursively, so components nested at any depth in the control are
    // reached.
    for (QObject* Component : Control->findChildren<QObject*>())
        LocalizeComponent(Resources, Name, Component);
}

bool LoadQtTranslations(const TSYSResources& Resources)
{
    // Owned by the application; null again once the application is gone.
    static QPointer<QTranslator> Installed;
    // Deleting the earlier translator first makes each call replace it rather than add another;
    // deleting null does nothing, and a destroyed QTranslator is removed from the application.
    delete Installed.data();
    const int Language = Resources.GetLanguage();
    // Language 0 keeps Qt's built-in English, with the earlier translator already gone.
    if (Language == 0)
        return true;
    // Language 1 selects simplified Chinese, and any other non-zero language selects traditional
    // Chinese.
    const QString Name = QString::fromLatin1(Language == 1 ? "qtbase_zh_CN" : "qtbase_zh_TW");
    auto* Translator = new QTranslator(QCoreApplication::instance());
    if (!Translator->load(Name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete Translator;
        USysDebugLog::LogMsg("Qt translation missing: " + Name.toStdString());
        return false;
    }
    QCoreApplication::installTranslator(Translator);
    Installed = Translator;
    return true;
}
