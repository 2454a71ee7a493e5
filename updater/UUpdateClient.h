#pragma once
// The update run without a window: logs in to the update server, loads the list that fits the installation,
// brings every listed file up to date and starts the product program with "-ZUBUM", whatever happened on the
// way. A window shows it by following its events.

#include "UFtpClient.h"
#include "UUpdaterSettings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TSoftDistribution;
class TUpdateItem;
class TUpdateItems;

class TUpdateClient
{
public:
    // Loads AppDir's Distribution.dst, raising when it is missing or unreadable, and makes the empty list.
    TUpdateClient(const TUpdaterSettings& Settings, const std::string& AppDir);
    ~TUpdateClient();
    TUpdateClient(const TUpdateClient&) = delete;
    TUpdateClient& operator=(const TUpdateClient&) = delete;

    const TSoftDistribution& Distribution() const { return *FDistribution; }
    const TUpdateItems& UpdateItems() const { return *FUpdateItems; }
    // The result of the last size query (-1 when refused).
    int32_t FileSize() const { return FFileSize; }

    std::function<void(const QString& Text)> OnStatus;
    // A download begins; Maximum is the last size query's result.
    std::function<void(int32_t Maximum)> OnWorkBegin;
    std::function<void(int64_t BytesSoFar)> OnWork;
    std::function<void()> OnWorkEnd;
    // The product program was started (or could not be): the updater is to end.
    std::function<void()> OnFinished;

    // The whole run: list, files, "Check finished.", then the product program.
    void CheckForUpdates();
    bool GetUpdateList();
    // Every entry in list order; false at the first that fails, the later ones are left alone.
    bool CheckUpdateFiles();
    bool UpdateFile(const TUpdateItem& Item);
    void StartProductProgram();

    // Larger lists are refused before they are downloaded into memory.
    static constexpr int64_t MaxListSize = 64 * 1024 * 1024;

private:
    void ShowStatus(const QString& Text);
    // FFileSize := the server's size of RemoteName (-1 when refused, capped to int32).
    void QueryFileSize(const std::string& RemoteName);
    bool DownloadFile(const TUpdateItem& Item, const std::string& RemoteName, const QString& LocalName);

    TUpdaterSettings FSettings;
    std::string FAppDir;
    std::unique_ptr<TSoftDistribution> FDistribution;
    std::unique_ptr<TUpdateItems> FUpdateItems;
    int32_t FFileSize = 0;
    TFtpClient FFtpClient;
};
