/*
 * Keeps up to MaxTabs chart tabs, each a TVeskChartTabSheet holding one TfrmStockChart. Before a
 * frame loads, Prepare copies the manager's server, proxy, time zone and event settings into it.
 * SetSymbol and SetPeriod wait on the link, and the QPointer checks afterwards allow for the
 * manager or the tab being gone by then. A tab still waiting is tracked in FOpening, and a close
 * that arrives during a wait is deferred until the wait ends. The indicator library is loaded once
 * here and shared by pointer with every frame, which is why the destructor deletes the frames
 * first.
 */
#include "UVeskChartXMng.h"

#include "GPIndicators.h"
#include "ToolsUtils.h"
#include "ToolsUtilsUI.h"
#include "UAppDM.h"
#include "UDbcs.h"
#include "UGuardedSlot.h"
#include "UIndicatorsCfg.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TVeskChartTabSheet::TVeskChartTabSheet(QWidget* Parent)
    : QWidget(Parent)
    , FChart(new TfrmStockChart(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FChart);
}

TVeskChartXMng::TVeskChartXMng(QWidget* Owner)
    : QTabWidget(Owner)
{
    setObjectName("VeskChartXMng");
    setTabPosition(QTabWidget::South);
    connect(this, &QTabWidget::tabCloseRequested, this,
            [this](int Index) { RunGuarded([&] { CloseTab(Tab(Index)); }); });
    connect(this, &QTabWidget::currentChanged, this, [this](int Index) { RunGuarded([&] { PageChange(Index); }); });
    const std::string file = JoinPath({ GetAppDir(), "Chart.ind" });
    try {
        FIndicators.LoadFromFile(file);
    } catch (const std::exception& E) {
        // The charts go on without indicators.
        FIndicators.Clear();
        USysDebugLog::LogMsg("Indicator library " + file + " not loaded: " + E.what());
    }
    // A damaged library still holds the indicators that were read whole; GetCount in the message
    // is that number.
    if (FIndicators.Damaged()) {
        // Once, when the window is up: a box cannot open while the main window is being built.
        QTimer::singleShot(0, this, [this] {
            RunGuarded([&] {
                ShowMessage(this,
                            FromUtf8("指标库文件已损坏: ") + FIndicators.FileName
                                + FromUtf8("\n只读出了其中完整的 " + std::to_string(FIndicators.GetCount())
                                           + " 个指标, 保存前会先询问."));
            });
        });
    }
}

TVeskChartXMng::~TVeskChartXMng()
{
    // The frames refer to the library: they go first, and the page changes that brings report nothing.
    disconnect(this, nullptr, this, nullptr);
    // Always index 0, because each removal shifts the remaining pages down; a page leaves the tabs
    // before it is deleted.
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
}

TVeskChartTabSheet* TVeskChartXMng::Tab(int Index) const
{
    return qobject_cast<TVeskChartTabSheet*>(widget(Index));
}

TfrmStockChart* TVeskChartXMng::ActiveChart() const
{
    TVeskChartTabSheet* tab = qobject_cast<TVeskChartTabSheet*>(currentWidget());
    // Null when there is no current page or it is not a tab sheet.
    return tab ? tab->FChart : nullptr;
}

TVeskChartTabSheet* TVeskChartXMng::NewTab()
{
    return new TVeskChartTabSheet(this);
}

void TVeskChartXMng::Prepare(TVeskChartTabSheet* Tab, bool WithKLine)
{
    TfrmStockChart* frame = Tab->FChart;
    TChartDataContainer& store = frame->ChartData();
    store.RemoteHost = Host;
    store.RemotePort = Port;
    store.ProxyType = ProxyType;
    store.ProxyHost = ProxyHost;
    store.ProxyPort = ProxyPort;
    store.ProxyUser = ProxyUser;
    store.ProxyPassword = ProxyPassword;
    store.DayOpenTime = DayOpenTime;
    store.Link().ConnectWait = ConnectWait;
    frame->TimeZone = TimeZone;
    frame->OnSymbolTrade = OnSymbolTrade;
    frame->TickContainer = TickContainer;
    // Only charts opened by symbol get the K-line handler; an empty chart from AddEmptyChart has
    // none.
    if (WithKLine) {
        frame->OnSymbolShowKLine = OnSymbolShowKLineEvent;
    }
    frame->SetIndicators(&FIndicators);
}

void TVeskChartXMng::AddEmptyChart()
{
    // An empty tab counts toward MaxTabs like any other.
    if (count() >= MaxTabs) {
        return;
    }
    TVeskChartTabSheet* tab = NewTab();
    Prepare(tab, false);
    setCurrentIndex(addTab(tab, QString()));
}

void TVeskChartXMng::OpenChart(const std::string& Name, const std::string& Symbol, const std::string& DSymbol,
                               int Digits, int Period)
{
    // A chart that waits on its link before it joins the tabs holds its place: an open that comes during the
    // wait counts it, so no sixth tab and no second tab of one symbol and period can come about.
    std::erase_if(FOpening, [](const QPointer<TVeskChartTabSheet>& T) { return !T; });
    // Example: four tabs plus one frame still waiting gives 4 + 1 >= 5, so the call does nothing.
    if (count() + int(FOpening.size()) >= MaxTabs) {
        return;
    }
    const auto same
        = [&](const TVeskChartTabSheet* T) { return T && SameText(T->FSymbol, Symbol) && T->FPeriod == Period; };
    if (std::any_of(FOpening.begin(), FOpening.end(), [&](const auto& T) { return same(T); })) {
        return;
    }
    for (int i = 0; i < count(); ++i) {
        if (same(Tab(i))) {
            Activate(i);
            UpdateCloseButtons();
            return;
        }
    }
    // The lone empty tab left by AddEmptyChart is filled instead of adding another; it is already
    // among the tabs, so it stays out of FOpening.
    TVeskChartTabSheet* reused = count() == 1 && Tab(0) && Tab(0)->FSymbol.empty() ? Tab(0) : nullptr;
    QPointer<TVeskChartTabSheet> tab(reused ? reused : NewTab());
    if (!reused) {
        FOpening.push_back(tab);
    }
    // From the first opened chart on, tabs may get close buttons, though UpdateCloseButtons still
    // requires more than one tab.
    FCloseButtons = true;
    tab->FSymbol = Symbol;
    tab->FPeriod = Period;
    Prepare(tab, true);
    QPointer<TVeskChartXMng> self(this);
    tab->FChart->SetSymbol(Name, Symbol, DSymbol, Digits, Period); // waits while the link connects
    // The wait may have destroyed the manager or the tab; nothing below may touch either then.
    if (!self || !tab) {
        return;
    }
    // Out of FOpening before addTab, so the tab is never counted twice against MaxTabs.
    std::erase(FOpening, tab);
    for (const std::string& name : ReadIndicatorTemplate(JoinPath({ GetAppDir(), IndicatorTemplateName }))) {
        tab->FChart->AddIndicator(name, false);
    }
    const QString caption = ToQString(tab->FChart->GetCaption());
    // A reused tab is already shown, so only its caption changes.
    int index = indexOf(tab);
    if (index < 0) {
        index = addTab(tab, caption);
    } else {
        setTabText(index, caption);
    }
    Activate(index);
    UpdateCloseButtons();
    // Runs a close that was asked for while SetSymbol waited.
    FinishWait(tab);
}

void TVeskChartXMng::SetPeriod(int Period)
{
    // Only the frame's period changes; the sheet's FSymbol and FPeriod keep the opening values
    // that OpenChart matches duplicates against.
    QPointer<TVeskChartTabSheet> tab(qobject_cast<TVeskChartTabSheet*>(currentWidget()));
    if (!tab) {
        return;
    }
    QPointer<TVeskChartXMng> self(this);
    tab->FChart->SetPeriod(Period); // waits while the link connects
    if (!self || !tab) {
        return;
    }
    const int index = indexOf(tab);
    if (index >= 0) {
        setTabText(index, ToQString(tab->FChart->GetCaption()));
    }
    FinishWait(tab);
}

void TVeskChartXMng::UpdateTick(const TTickRec& Tick, double RefA, double RefB)
{
    for (int i = 0; i < count(); ++i) {
        if (TVeskChartTabSheet* tab = Tab(i)) {
            tab->FChart->UpdateTick(Tick, RefA, RefB);
        }
    }
}

void TVeskChartXMng::IndicatorOptions()
{
    TfrmIndicatorsCfg dialog(this);
    if (!dialog.Execute(FIndicators, ClientDebug)) {
        return;
    }
    // A refused or failed save leaves the file as it was, yet the charts below still rebuild from
    // the edited library in memory.
    if (SaveIndicatorsAllowed() && !FIndicators.SaveToFile(std::string())) {
        ShowMessage(this, FromUtf8("指标库保存失败: ") + FIndicators.FileName);
    }
    for (int i = 0; i < count(); ++i) {
        if (TVeskChartTabSheet* tab = Tab(i)) {
            tab->FChart->RebuildIndicators();
        }
    }
}

bool TVeskChartXMng::SaveIndicatorsAllowed()
{
    if (!FIndicators.Damaged()) {
        return true;
    }
    // The file holds what the damaged read could not: it is replaced only when the user says so, and kept.
    if (!AskYesNo(this,
                  FromUtf8("指标库文件读取时已损坏, 是否用现在的指标库覆盖它?\n原文件将保留为 ")
                      + FIndicators.BackupName())) {
        return false;
    }
    // Without a backup the damaged file is not overwritten, and the save is skipped.
    if (!FIndicators.BackUpFile()) {
        ShowMessage(this, FromUtf8("指标库备份失败, 未保存: ") + FIndicators.BackupName());
        return false;
    }
    return true;
}

void TVeskChartXMng::CloseTab(TVeskChartTabSheet* Tab)
{
    if (!Tab) {
        return;
    }
    if (Tab->FChart->Busy()) {
        // The frame is inside a wait: freeing it now would pull it from under its caller.
        Tab->FCloseWanted = true;
        return;
    }
    // A tab still in FOpening is not among the tabs yet (index < 0) and is only deleted; its
    // QPointer then turns null and is erased on the next OpenChart.
    const int index = indexOf(Tab);
    if (index >= 0) {
        removeTab(index);
    }
    delete Tab;
    UpdateCloseButtons();
}

void TVeskChartXMng::FinishWait(TVeskChartTabSheet* Tab)
{
    if (Tab && Tab->FCloseWanted && !Tab->FChart->Busy()) {
        CloseTab(Tab);
    }
}

void TVeskChartXMng::UpdateCloseButtons()
{
    // Example: after an opened chart, two tabs show buttons, but a single tab never does.
    setTabsClosable(FCloseButtons && count() > 1);
}

void TVeskChartXMng::PageChange(int /*Index*/)
{
    UpdateCloseButtons();
    ReportActive();
}

void TVeskChartXMng::Activate(int Index)
{
    // A tab that stays active may show another chart now: it is reported as a change of tabs is.
    if (Index == currentIndex()) {
        // setCurrentIndex with the current index emits no currentChanged, so the report is made
        // directly.
        ReportActive();
    } else {
        setCurrentIndex(Index);
    }
}

void TVeskChartXMng::ReportActive()
{
    TfrmStockChart* frame = ActiveChart();
    // Nothing is reported with no handler or no active chart frame.
    if (OnChartActiveEvent && frame) {
        OnChartActiveEvent(frame->Name(), frame->Period());
    }
}
