#include "UfrmUpdateClient.h"

#include "TMemoryStream.h"
#include "ToolsUtils.h"
#include "UFileMD5.h"
#include "USoftDistribution.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"
#include "UUpdateItems.h"
#include "UUpdatePaths.h"
#include "UWaitPump.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>

using USysDebugLog::LogFmt;

namespace {

constexpr int ClientWidth = 395;
constexpr int ClientHeight = 307;

// New program files must be runnable; a replaced file keeps the mode it had.
bool IsProgramName(const QString& FileName)
{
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

TfrmUpdateClient::TfrmUpdateClient(const TUpdaterSettings& Settings, QWidget* Parent)
    : QWidget(Parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , FSettings(Settings)
    , FAppDir(GetAppDir())
{
    setObjectName("frmUpdateClient");
    setFixedSize(ClientWidth, ClientHeight);

    FImage1 = new QLabel(this);
    FImage1->setObjectName("Image1");
    FImage1->setGeometry(0, 0, ClientWidth, ClientHeight);
    FImage1->setScaledContents(true);

    FLabel2 = new QLabel(this);
    FLabel2->setObjectName("Label2");
    FLabel2->move(1, 279);
    FLabel2->setStyleSheet("color: white; background: transparent;");

    FProgressBar1 = new QProgressBar(this);
    FProgressBar1->setObjectName("ProgressBar1");
    FProgressBar1->setGeometry(0, 294, ClientWidth, 13);
    FProgressBar1->setTextVisible(false);
    FProgressBar1->hide();

    FTimer1.setObjectName("Timer1");
    FTimer1.setSingleShot(true);
    connect(&FTimer1, &QTimer::timeout, this, &TfrmUpdateClient::Timer1Timer);

    FFtpClient.OnWorkBegin = [this] { FtpClientWorkBegin(); };
    FFtpClient.OnWork = [this](int64_t Bytes) { FtpClientWork(Bytes); };
    FFtpClient.OnWorkEnd = [this] { FtpClientWorkEnd(); };

    // FormCreate.
    FDistribution = std::make_unique<TSoftDistribution>();
    FDistribution->LoadFromFile(JoinPath({ FAppDir, "Distribution.dst" }));
    FImage1->setPixmap(QPixmap::fromImage(FDistribution->SoftTitlePicture()));
    const QString Title = ToQString(FDistribution->SoftName);
    QGuiApplication::setApplicationDisplayName(Title);
    setWindowTitle(Title);
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());

    UWaitPump::Pump(FSettings.CreatePauseMs);
    FUpdateItems = std::make_unique<TUpdateItems>();
    UWaitPump::Pump(FSettings.CreatePauseMs);
    FTimer1.setInterval(FSettings.StartIntervalMs);
    FTimer1.start();
}

TfrmUpdateClient::~TfrmUpdateClient() = default;

void TfrmUpdateClient::Timer1Timer()
{
    FTimer1.stop();
    try {
        CheckForUpdates();
    } catch (const std::exception& E) {
        LogFmt("Application Error: %s", E.what());
    } catch (...) {
        LogFmt("Application Error: %s", "unknown error");
    }
}

void TfrmUpdateClient::ShowStatus(const QString& Text)
{
    FLabel2->setText(Text);
    FLabel2->adjustSize();
    UWaitPump::ProcessMessages();
}

void TfrmUpdateClient::CheckForUpdates()
{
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

void TfrmUpdateClient::QueryFileSize(const std::string& RemoteName)
{
    const int64_t Size = FFtpClient.Size(RemoteName);
    FFileSize = static_cast<int32_t>(std::clamp<int64_t>(Size, -1, INT32_MAX));
}

bool TfrmUpdateClient::GetUpdateList()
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
    if (FFileSize <= 0)
        return true;
    if (FFileSize > MaxListSize) {
        LogFmt("Update list %s refused: %d bytes", ListName.c_str(), FFileSize);
        return false;
    }
    TMemoryStream Stream;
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
    if (!FUpdateItems->LoadFromStream(Stream))
        LogFmt("Update list %s: bad record after %d entries", ListName.c_str(), FUpdateItems->GetCount());
    return true;
}

bool TfrmUpdateClient::CheckUpdateFiles()
{
    for (int I = 0; I < FUpdateItems->GetCount(); ++I)
        if (!UpdateFile(*FUpdateItems->Items(I)))
            return false;
    return true;
}

bool TfrmUpdateClient::UpdateFile(const TUpdateItem& Item)
{
    std::string RemoteName;
    QString LocalName;
    if (!UUpdatePaths::RemoteFileName(Item.SourcePath, Item.FileName, RemoteName)
        || !UUpdatePaths::LocalFileName(FAppDir, Item.DesPath, Item.FileName, LocalName)) {
        LogFmt("Update entry refused: source \"%s\", folder \"%s\", file \"%s\"", Item.SourcePath.c_str(),
               Item.DesPath.c_str(), Item.FileName.c_str());
        return false;
    }
    if (QFileInfo::exists(LocalName) && SameDigest(GetFileMD5(LocalName), Item.CheckSum))
        return true;
    QueryFileSize(RemoteName);
    if (FFileSize < 1)
        return true;
    return DownloadFile(Item, RemoteName, LocalName);
}

bool TfrmUpdateClient::DownloadFile(const TUpdateItem& Item, const std::string& RemoteName, const QString& LocalName)
{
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
    const bool Ok = FFtpClient.Get(RemoteName, [&](const char* Data, size_t Len) {
        Received += static_cast<int64_t>(Len);
        if (Received > FFileSize)
            return false;
        Hash.addData(QByteArrayView(Data, static_cast<qsizetype>(Len)));
        return File.write(Data, static_cast<qint64>(Len)) == static_cast<qint64>(Len);
    });
    const std::string Digest = Hash.result().toHex().toStdString();
    if (!Ok || Received != FFileSize) {
        LogFmt("Download of %s failed after %lld of %d bytes: %s", RemoteName.c_str(), static_cast<long long>(Received),
               FFileSize, FFtpClient.LastError().c_str());
        return false;
    }
    if (!Item.CheckSum.empty() && !SameDigest(Digest, Item.CheckSum)) {
        LogFmt("Download of %s refused: MD5 %s, list says %s", RemoteName.c_str(), Digest.c_str(),
               Item.CheckSum.c_str());
        return false;
    }
    if (!File.commit()) {
        LogFmt("Update of %s: %s", FromQString(LocalName).c_str(), FromQString(File.errorString()).c_str());
        return false;
    }
    if (IsNew && IsProgramName(QFileInfo(LocalName).fileName()))
        QFile::setPermissions(LocalName,
                              QFile::permissions(LocalName) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

void TfrmUpdateClient::StartProductProgram()
{
    const std::string Program = UUpdatePaths::ChooseProductProgram(FAppDir);
    const QString Dir = QString::fromLocal8Bit(FAppDir);
    // The program of the own folder, never one found on PATH, and no shell between.
    if (!QProcess::startDetached(Dir + '/' + QString::fromLatin1(Program), { "-ZUBUM" }, Dir))
        LogFmt("Cannot start %s in %s", Program.c_str(), FAppDir.c_str());
    close();
    QCoreApplication::quit();
}

void TfrmUpdateClient::FtpClientWorkBegin()
{
    FProgressBar1->setRange(0, std::max<int32_t>(FFileSize, 0));
    FProgressBar1->show();
}

void TfrmUpdateClient::FtpClientWork(int64_t BytesSoFar)
{
    FProgressBar1->setValue(static_cast<int>(std::clamp<int64_t>(BytesSoFar, 0, FProgressBar1->maximum())));
    UWaitPump::ProcessMessages();
}

void TfrmUpdateClient::FtpClientWorkEnd()
{
    FProgressBar1->setValue(0);
}
