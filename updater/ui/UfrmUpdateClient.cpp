/*
 * Lays out the updater's window in code and connects it to the update run it owns. The constructor
 * routes the run's status, progress and finish callbacks to the window's widgets, takes the title
 * and picture from the installation record, and arms a single-shot timer whose handler starts the
 * check. Status and progress updates pump pending events so the window repaints while the run
 * works, and the finish callback closes the window and quits the application.
 */
#include "UfrmUpdateClient.h"

#include "ToolsUtils.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UWaitPump.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int ClientWidth = 395;
constexpr int ClientHeight = 307;

} // namespace

TfrmUpdateClient::TfrmUpdateClient(const TUpdaterSettings& Settings, QWidget* Parent)
    : QWidget(Parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , FUpdateClient(Settings, GetAppDir())
{
    setObjectName("frmUpdateClient");
    setFixedSize(ClientWidth, ClientHeight);

    FImage1 = new QLabel(this);
    FImage1->setObjectName("Image1");
    // The picture fills the whole client area, and the label and bar are created after it, so they
    // are drawn over it.
    FImage1->setGeometry(0, 0, ClientWidth, ClientHeight);
    FImage1->setScaledContents(true);

    FLabel2 = new QLabel(this);
    FLabel2->setObjectName("Label2");
    FLabel2->move(1, 279);
    FLabel2->setStyleSheet("color: white; background: transparent;");

    FProgressBar1 = new QProgressBar(this);
    FProgressBar1->setObjectName("ProgressBar1");
    // The bar covers rows 294 to 306, the last 13 rows of the 307-high window, just below the
    // status label at 279.
    FProgressBar1->setGeometry(0, 294, ClientWidth, 13);
    FProgressBar1->setTextVisible(false);
    FProgressBar1->hide();

    FTimer1.setObjectName("Timer1");
    FTimer1.setSingleShot(true);
    connect(&FTimer1, &QTimer::timeout, this, &TfrmUpdateClient::Timer1Timer);

    FUpdateClient.OnStatus = [this](const QString& Text) { ShowStatus(Text); };
    FUpdateClient.OnWorkBegin = [this](int32_t Maximum) { FtpClientWorkBegin(Maximum); };
    FUpdateClient.OnWork = [this](int64_t Bytes) { FtpClientWork(Bytes); };
    FUpdateClient.OnWorkEnd = [this] { FtpClientWorkEnd(); };
    FUpdateClient.OnFinished = [this] { RunFinished(); };

    // FormCreate: the installation record was loaded by the run's constructor.
    const TSoftDistribution& Distribution = FUpdateClient.Distribution();
    FImage1->setPixmap(QPixmap::fromImage(Distribution.SoftTitlePicture()));
    const QString Title = ToQString(Distribution.SoftName);
    QGuiApplication::setApplicationDisplayName(Title);
    setWindowTitle(Title);
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());

    // The two pauses of start-up, around the making of the (empty) update list.
    UWaitPump::Pump(Settings.CreatePauseMs);
    UWaitPump::Pump(Settings.CreatePauseMs);
    FTimer1.setInterval(Settings.StartIntervalMs);
    FTimer1.start();
}

TfrmUpdateClient::~TfrmUpdateClient() = default;

void TfrmUpdateClient::Timer1Timer()
{
    FTimer1.stop();
    // An exception from the run is logged here instead of leaving the timer slot.
    try {
        FUpdateClient.CheckForUpdates();
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
    } catch (...) {
        USysDebugLog::LogFmt("Application Error: %s", "unknown error");
    }
}

void TfrmUpdateClient::ShowStatus(const QString& Text)
{
    FLabel2->setText(Text);
    FLabel2->adjustSize();
    // Pumps events so the new text is painted before control returns to the run.
    UWaitPump::ProcessMessages();
}

void TfrmUpdateClient::FtpClientWorkBegin(int32_t Maximum)
{
    // A negative maximum becomes 0, and a 0-to-0 range makes the bar show as busy instead of
    // filling.
    FProgressBar1->setRange(0, std::max<int32_t>(Maximum, 0));
    FProgressBar1->show();
}

void TfrmUpdateClient::FtpClientWork(int64_t BytesSoFar)
{
    // Clamping to the bar's int range keeps the cast in bounds: 5000000000 bytes against a maximum
    // of 1000 shows 1000.
    FProgressBar1->setValue(static_cast<int>(std::clamp<int64_t>(BytesSoFar, 0, FProgressBar1->maximum())));
    UWaitPump::ProcessMessages();
}

void TfrmUpdateClient::FtpClientWorkEnd()
{
    // The bar stays visible, at zero, until the next WorkBegin.
    FProgressBar1->setValue(0);
}

void TfrmUpdateClient::RunFinished()
{
    close();
    QCoreApplication::quit();
}
