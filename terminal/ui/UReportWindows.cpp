/*
 * Connects the report component's preview and design callbacks to modal windows. Each call builds
 * a new window on the stack, translates it when the data module has resources, and runs it until
 * it closes.
 */
#include "UReportWindows.h"

#include "UAppDM.h"
#include "ULocalizeControl.h"
#include "UReportDesigner.h"
#include "UReportPreview.h"
#include "USYSResources.h"

#include <QPointer>

namespace {

// Translated like every other window, then shown modally.
template <class TWindow> void RunModal(TAppDM& DM, TReport& Report, const QPointer<QWidget>& Parent)
{
    TWindow Window(Report, Parent.data());
    if (DM.Resources)
        LocalizeControl(*DM.Resources, &Window);
    Window.exec();
}

} // namespace

void InstallReportWindows(TAppDM& DM, QWidget* Parent)
{
    if (!DM.Report)
        return;
    const QPointer<QWidget> Owner(Parent);
    // The callbacks hold the module by pointer, so the data module must outlive the report's use
    // of them.
    TAppDM* Module = &DM;
    DM.Report->OnPreview = [Module, Owner](TReport& Report) { RunModal<TfrmReportPreview>(*Module, Report, Owner); };
    DM.Report->OnDesign = [Module, Owner](TReport& Report) { RunModal<TfrmReportDesigner>(*Module, Report, Owner); };
}
