/*
 * A base for the terminal's dialogs, covering several jobs. It translates the dialog when it is
 * created. A one-shot timer, once started, registers the dialog's own tick observer with the data
 * module's quote store, and the observer is detached again when the dialog ends or is destroyed.
 * It reads texts from the language resources, logs exceptions that handlers raise, and asks
 * CanLeave before closing. Subclasses build their widgets, call FormCreate, and only then call
 * StartTicks, because the timer does nothing while the observer does not exist. FTicksAttached
 * keeps registration and removal to once each.
 */
#include "UBaseDlgEx.h"

#include "UAppDM.h"
#include "ULocalizeControl.h"
#include "USYSResources.h"
#include "USysDebugLog.h"
#include "UTickContainer.h"
#include "UTickUpdateObserver.h"

#include <QCloseEvent>
#include <QTimer>

TfrmBaseDlgEx::TfrmBaseDlgEx(TAppDM* DM, QWidget* Parent)
    : QDialog(Parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMinimizeButtonHint)
    , Timer1(new QTimer(this))
    , FDM(DM)
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmBaseDlgEx::Timer1Timer);
}

TfrmBaseDlgEx::~TfrmBaseDlgEx()
{
    // A freed observer must never stay registered with the quote store.
    DetachTicks();
}

void TfrmBaseDlgEx::FormCreate()
{
    // Timer1Timer returns early while this is null, so a StartTicks before FormCreate never
    // attaches anything.
    FTickObserver = std::make_unique<TTickUpdateObserver>();
    if (FDM && FDM->Resources)
        LocalizeControl(*FDM->Resources, this);
    InitDialog();
    FTicksAttached = false;
}

void TfrmBaseDlgEx::Guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
    } catch (...) {
        USysDebugLog::LogFmt("Application Error: %s", "unknown error");
    }
}

void TfrmBaseDlgEx::DoTickUpdate(TTickUpdateObserver*, const TTickRec&) { }

void TfrmBaseDlgEx::DoTradeResult(uint16_t, const TTradeResultRec&) { }

void TfrmBaseDlgEx::DoPostRefused(int32_t) { }

std::string TfrmBaseDlgEx::GetRes(const std::string& Key, const std::string& Default) const
{
    if (!FDM || !FDM->Resources)
        return Default;
    // The empty section name is the global section the header refers to.
    return FDM->Resources->GetRes("", Key, Default);
}

void TfrmBaseDlgEx::StartTicks()
{
    Timer1->start();
}

void TfrmBaseDlgEx::Timer1Timer()
{
    Timer1->stop();
    // A second StartTicks after attaching, or a missing data module or quote store, registers
    // nothing.
    if (!FTickObserver || !FDM || !FDM->Ticks || FTicksAttached)
        return;
    FDM->Ticks->AddObserver(FTickObserver.get());
    // Each tick the store hands over reaches the virtual DoTickUpdate, which does nothing unless a
    // subclass overrides it.
    FTickObserver->OnTickUpdateEvent
        = [this](TTickUpdateObserver* Sender, const TTickRec& Tick) { DoTickUpdate(Sender, Tick); };
    FTicksAttached = true;
}

void TfrmBaseDlgEx::DetachTicks()
{
    if (!FTicksAttached)
        return;
    // The handler is cleared first, so a tick arriving before the removal reaches no dialog code.
    FTickObserver->OnTickUpdateEvent = nullptr;
    if (FDM && FDM->Ticks)
        FDM->Ticks->RemoveObserver(FTickObserver.get());
    FTicksAttached = false;
}

void TfrmBaseDlgEx::done(int Result)
{
    // Accept, reject and the end of exec all pass through here, so the observer is detached before
    // the dialog hides.
    DetachTicks();
    QDialog::done(Result);
}

void TfrmBaseDlgEx::reject()
{
    if (CanLeave())
        QDialog::reject();
}

void TfrmBaseDlgEx::closeEvent(QCloseEvent* Event)
{
    if (!CanLeave()) {
        // An ignored close event leaves the window open.
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}
