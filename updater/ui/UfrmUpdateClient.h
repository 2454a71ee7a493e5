#pragma once
// The updater's one window: shows the installation's title picture and name, and the update run's status and
// progress. The run itself is TUpdateClient's; the window starts it a second after it is created.

#include "UUpdateClient.h"
#include "UUpdaterSettings.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;

class TfrmUpdateClient : public QWidget
{
    Q_OBJECT

public:
    // Loads the program folder's Distribution.dst (raising when it is missing or unreadable), lays out the
    // window and arms the one-shot timer that starts the run.
    explicit TfrmUpdateClient(const TUpdaterSettings& Settings, QWidget* Parent = nullptr);
    ~TfrmUpdateClient() override;

    TUpdateClient& UpdateClient() { return FUpdateClient; }
    void ShowStatus(const QString& Text);

private slots:
    void Timer1Timer();

private:
    void FtpClientWorkBegin(int32_t Maximum);
    void FtpClientWork(int64_t BytesSoFar);
    void FtpClientWorkEnd();
    void RunFinished();

    TUpdateClient FUpdateClient;
    QTimer FTimer1;
    QLabel* FImage1 = nullptr;
    QLabel* FLabel2 = nullptr;
    QProgressBar* FProgressBar1 = nullptr;
};
