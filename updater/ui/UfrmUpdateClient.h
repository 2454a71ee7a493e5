#pragma once
// The updater's one window: logs in to the update server, loads the list that fits the installation, brings
// every listed file up to date and starts the product program with "-ZUBUM", whatever happened on the way.

#include "UFtpClient.h"
#include "UUpdaterSettings.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class TSoftDistribution;
class TUpdateItem;
class TUpdateItems;

class TfrmUpdateClient : public QWidget
{
    Q_OBJECT

public:
    // Loads the program folder's Distribution.dst (raising when it is missing or unreadable), lays out the
    // window and arms the one-shot timer that starts the run.
    explicit TfrmUpdateClient(const TUpdaterSettings& Settings, QWidget* Parent = nullptr);
    ~TfrmUpdateClient() override;

    void ShowStatus(const QString& Text);
    // The whole run: list, files, "Check finished.", then the product program.
    void CheckForUpdates();
    bool GetUpdateList();
    bool CheckUpdateFiles();
    bool UpdateFile(const TUpdateItem& Item);
    void StartProductProgram();

    // Larger lists are refused before they are downloaded into memory.
    static constexpr int64_t MaxListSize = 64 * 1024 * 1024;

private slots:
    void Timer1Timer();

private:
    void FtpClientWorkBegin();
    void FtpClientWork(int64_t BytesSoFar);
    void FtpClientWorkEnd();
    // FFileSize := the server's size of RemoteName (-1 when refused, capped to int32).
    void QueryFileSize(const std::string& RemoteName);
    bool DownloadFile(const TUpdateItem& Item, const std::string& RemoteName, const QString& LocalName);

    TUpdaterSettings FSettings;
    std::string FAppDir;
    std::unique_ptr<TSoftDistribution> FDistribution;
    std::unique_ptr<TUpdateItems> FUpdateItems;
    int32_t FFileSize = 0;
    TFtpClient FFtpClient;
    QTimer FTimer1;
    QLabel* FImage1 = nullptr;
    QLabel* FLabel2 = nullptr;
    QProgressBar* FProgressBar1 = nullptr;
};
