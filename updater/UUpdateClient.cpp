/*
 * Runs one update pass: the constructor loads the distribution file and forwards the FTP client's
 * progress events, and CheckForUpdates logs in, loads the update list into memory, walks its
 * entries in order, then starts the product program. An entry is fetched only when its local
 * file's MD5 differs, into a save file that replaces the local one once size and digest check out.
 * Each size query sets FFileSize, which bounds and sizes the next Get, so the query must come
 * before it.
 */
#include "UUpdateClient.h"

#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UFileMD5.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UUpdateItems.h"
#include "UUpdatePaths.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>

using USysDebugLog::LogFmt;

namespace {

// New program files must be runnable; a replaced file keeps the mode it had.
bool IsProgramName(const QString& FileName)
{
    // Files with these names get execute permission for owner, group and others when the update
    // creates them.
    static const QStringList Programs { UUpdatePaths::AdminProgram, UUpdatePaths::ManagerProgram,
                                        UUpdatePaths::TerminalProgram, "zubtum", "zubtum.new" };
    return Programs.contains(FileName);
}

// Digests as the list writes them, in either case.
bool SameDigest(const std::string& A, const std::string& B)
{
    return QString::fromStdString(A).compare(QString::fromStdString(B), Qt::CaseInsensitive) == 0;
}

} // namespace

TUpdateClient::TUpdateClient(const TUpdaterSettings& Settings, const std::string& AppDir)
    : FSettings(Settings)
    , FAppDir(AppDir)
    , FDistribution(std::make_unique<TSoftDistribution>())
    , FUpdateItems(std::make_unique<TUpdateItems>())
{
    FDistribution->LoadFromFile(JoinPath({ FAppDir, "Distribution.dst" }));
    // The size handed on is the last query's, so it is the progress maximum of the download that
    // follows.
    FFtpClient.OnWorkBegin = [this] {
        if (OnWorkBegin)
            OnWorkBegin(FFileSize);
    };
    FFtpClient.OnWork = [this](int64_t Bytes) {
        if (OnWork)
            OnWork(Bytes);
    };
    FFtpClient.OnWorkEnd = [this] {
        if (OnWorkEnd)
            OnWorkEnd();
    };
}

TUpdateClient::~TUpdateClient() = default;

void TUpdateClient::ShowStatus(const QString& Text)
{
    if (OnStatus)
        OnStatus(Text);
}

void TUpdateClient::CheckForUpdates()
{
    // Any exception in the list or file steps is only logged, so the status and the program start
    // below happen in every case.
    try {
        if (GetUpdateList())
            CheckUpdateFiles();
    } catch (const std::exception& E) {
        LogFmt("Update check failed: %s", E.what());
    } catch (...) {
        LogFmt("Update check failed: %s", "unknown error");
    }
    ShowStatus("Check finished.");
    StartProductProgram();
}

void TUpdateClient::QueryFileSize(const std::string& RemoteName)
{
    const int64_t Size = FFtpClient.Size(RemoteName);
    // A refused query's -1 stays -1; a size beyond int32, e.g. 3,000,000,000, becomes 2147483647.
    FFileSize = static_cast<int32_t>(std::clamp<int64_t>(Size, -1, INT32_MAX));
}

bool TUpdateClient::GetUpdateList()
{
    FFtpClient.Username = FSettings.FtpUserName;
    FFtpClient.Password = FSettings.FtpPassword;
    FFtpClient.Host = FDistribution->UpdateHost;
    FFtpClient.Port = FDistribution->UpdatePort;
    ShowStatus("Checking for application update...");
    if (!FFtpClient.Connect()) {
        LogFmt("Update server %s:%d: %s", FDistribution->UpdateHost.c_str(), FDistribution->UpdatePort,
               FFtpClient.LastError().c_str());
        return false;
    }
    const std::string ListName = UUpdatePaths::ChooseUpdateList(FAppDir, *FDistribution);
    QueryFileSize(ListName);
    // A missing or empty list counts as success with nothing loaded, so the file pass goes over
    // the items the list already held.
    if (FFileSize <= 0)
        return true;
    if (FFileSize > MaxListSize) {
        LogFmt("Update list %s refused: %d bytes", ListName.c_str(), FFileSize);
        return false;
    }
    TMemoryStream Stream;
    // The sink stops the transfer once the data would pass the cap, even if the server sends more
    // than it announced.
    const bool Ok = FFtpClient.Get(ListName, [&](const char* Data, size_t Len) {
        if (Stream.Size() + Len > static_cast<size_t>(MaxListSize))
            return false;
        Stream.Write(Data, Len);
        return true;
    });
    if (!Ok) {
        LogFmt("Update list %s: %s", ListName.c_str(), FFtpClient.LastError().c_str());
        return false;
    }
    // A bad record is only logged; the run still returns true, and the file pass works on the
    // entries the list reports.
    if (!FUpdateItems->LoadFromStream(Stream))
        LogFmt("Update list %s: bad record after %d entries", ListName.c_str(), FUpdateItems->GetCount());
    return true;
}

bool TUpdateClient::CheckUpdateFiles()
{
    for (int I = 0; I < FUpdateItems->GetCount(); ++I)
        if (!UpdateFile(*FUpdateItems->Items(I)))
            return false;
    return true;
}

bool TUpdateClient::UpdateFile(const TUpdateItem& Item)
{
    // An entry that names no file has nothing to bring up to date.
    if (Item.FileName.empty()) {
        LogFmt("Update entry without a file name skipped: source \"%s\", folder \"%s\"", Item.SourcePath.c_str(),
               Item.DesPath.c_str());
        return true;
    }
    QString LocalName;
    // A name that would land outside the program folder ends the whole file pass, not just this
    // entry.
    if (!UUpdatePaths::LocalFileName(FAppDir, Item.DesPath, Item.FileName, LocalName)) {
        LogFmt("Update entry refused: folder \"%s\", file \"%s\" is not below the program folder", Item.DesPath.c_str(),
               Item.FileName.c_str());
        return false;
    }
    // An existing file whose digest matches the list's, in any letter case, is left as it is.
    if (QFileInfo::exists(LocalName) && SameDigest(GetFileMD5(LocalName), Item.CheckSum))
        return true;
    const std::string RemoteName = UUpdatePaths::RemoteFileName(Item.SourcePath, Item.FileName);
    QueryFileSize(RemoteName);
    // A file the server reports as empty or refuses to size is skipped and counts as done.
    if (FFileSize < 1)
        return true;
    return DownloadFile(Item, RemoteName, LocalName);
}

bool TUpdateClient::DownloadFile(const TUpdateItem& Item, const std::string& RemoteName, const QString& LocalName)
{
    // Taken before QSaveFile opens, since only files this update creates get execute permission.
    const bool IsNew = !QFileInfo::exists(LocalName);
    // The bytes go to a temporary file beside the local one, which replaces it only once they are all there
    // and check out; anything else discards the temporary file and leaves the local file as it was.
    QSaveFile File(LocalName);
    if (!File.open(QIODevice::WriteOnly)) {
        LogFmt("Update of %s: %s", FromQString(LocalName).c_str(), FromQString(File.errorString()).c_str());
        return false;
    }
    QCryptographicHash Hash(QCryptographicHash::Md5);
    int64_t Received = 0;
    // E.g. with 1000 bytes announced, chunks of 600 and 600 reach 1200 and the second aborts the
    // transfer; a run that ends at 900 fails the check below.
    const bool Ok = FFtpClient.Get(RemoteName, [&](const char* Data, size_t Len) {
        Received += static_cast<int64_t>(Len);
        if (Received > FFileSize)
            return false;
        Hash.addData(QByteArrayView(Data, static_cast<qsizetype>(Len)));
        return File.write(Data, static_cast<qint64>(Len)) == static_cast<qint64>(Len);
    });
    if (!Ok || Received != FFileSize) {
        LogFmt("Download of %s failed after %lld of %d bytes: %s", RemoteName.c_str(), static_cast<long long>(Received),
               FFileSize, FFtpClient.LastError().c_str());
        return false;
    }
    // A file that is not what the list promised is not installed; the entries after it still are.
    const std::string Digest = Hash.result().toHex().toStdString();
    // An empty list digest accepts any content. Returning without a commit lets QSaveFile drop its
    // temporary file, the local file stays, and true lets the following entries proceed.
    if (!Item.CheckSum.empty() && !SameDigest(Digest, Item.CheckSum)) {
        LogFmt("Download of %s not installed: MD5 %s, list says %s", RemoteName.c_str(), Digest.c_str(),
               Item.CheckSum.c_str());
        return true;
    }
    if (!File.commit()) {
        LogFmt("Update of %s: %s", FromQString(LocalName).c_str(), FromQString(File.errorString()).c_str());
        return false;
    }
    // Adds execute bits to the mode the file got, only for a newly created file with a program
    // name.
    if (IsNew && IsProgramName(QFileInfo(LocalName).fileName()))
        QFile::setPermissions(LocalName,
                              QFile::permissions(LocalName) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

void TUpdateClient::StartProductProgram()
{
    const std::string Program = UUpdatePaths::ChooseProductProgram(FAppDir);
    const QString Dir = QString::fromLocal8Bit(FAppDir);
    // The program of the own folder, never one found on PATH, and no shell between.
    if (!QProcess::startDetached(Dir + '/' + QString::fromLatin1(Program), { "-ZUBUM" }, Dir))
        LogFmt("Cannot start %s in %s", Program.c_str(), FAppDir.c_str());
    // Called whether or not the start worked, as the signal for the updater to end.
    if (OnFinished)
        OnFinished();
}
