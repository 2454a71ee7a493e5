#include "UFtpClient.h"

#include <curl/curl.h>

#include <chrono>

namespace {

void EnsureCurlInitialised()
{
    // Called on the GUI thread only, before the first handle is made.
    static const bool Done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)Done;
}

bool IsUnreserved(unsigned char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.'
        || C == '_' || C == '~';
}

// Percent-encodes every byte of the path except "/" between folders; a leading "/" is sent as "%2F" so that
// the server sees an absolute name.
std::string EncodePath(const std::string& Path)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    for (size_t I = 0; I < Path.size(); ++I) {
        const unsigned char C = static_cast<unsigned char>(Path[I]);
        if (IsUnreserved(C) || (C == '/' && I > 0))
            Out += static_cast<char>(C);
        else {
            Out += '%';
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
        }
    }
    return Out;
}

using TClock = std::chrono::steady_clock;

struct TTransfer
{
    const TFtpClient::TDataSink* Sink = nullptr;
    const std::function<void(int64_t)>* OnWork = nullptr;
    std::string Error;
    // The reply timeout does not cover the data connection: a transfer that receives nothing for this long
    // is given up, so a link that died silently cannot hold the run forever.
    TClock::duration StallLimit {};
    TClock::time_point LastChange = TClock::now();
    curl_off_t LastBytes = 0;
};

// Neither callback may let an exception reach libcurl: the error is kept and the transfer aborted.
size_t WriteCallback(char* Data, size_t Size, size_t Count, void* User)
{
    auto* Transfer = static_cast<TTransfer*>(User);
    const size_t Len = Size * Count;
    try {
        if ((*Transfer->Sink)(Data, Len))
            return Len;
        Transfer->Error = "download stopped by its receiver";
    } catch (const std::exception& E) {
        Transfer->Error = E.what();
    } catch (...) {
        Transfer->Error = "unknown error while storing a download";
    }
    return 0; // less than Len: libcurl aborts the transfer
}

int ProgressCallback(void* User, curl_off_t, curl_off_t DlNow, curl_off_t, curl_off_t)
{
    auto* Transfer = static_cast<TTransfer*>(User);
    const TClock::time_point Now = TClock::now();
    if (DlNow != Transfer->LastBytes) {
        Transfer->LastBytes = DlNow;
        Transfer->LastChange = Now;
    } else if (Now - Transfer->LastChange > Transfer->StallLimit) {
        Transfer->Error = "no data received within the reply timeout";
        return 1;
    }
    try {
        if (*Transfer->OnWork)
            (*Transfer->OnWork)(DlNow);
        return 0;
    } catch (const std::exception& E) {
        Transfer->Error = E.what();
    } catch (...) {
        Transfer->Error = "unknown error in a progress event";
    }
    return 1;
}

// SIZE answers come as header lines through the write callback; they are read through curl_easy_getinfo.
size_t DiscardCallback(char*, size_t Size, size_t Count, void*)
{
    return Size * Count;
}

} // namespace

TFtpClient::TFtpClient()
{
    EnsureCurlInitialised();
    FCurl = curl_easy_init();
    FMulti = curl_multi_init();
}

TFtpClient::~TFtpClient()
{
    // The multi handle holds the open connection; it goes first, the easy handle is no longer in it.
    if (FMulti)
        curl_multi_cleanup(FMulti);
    if (FCurl)
        curl_easy_cleanup(FCurl);
}

void TFtpClient::Prepare(const std::string& RemoteName)
{
    // The logged-in connection waits in the multi handle's cache; a reset of the easy handle leaves it there.
    curl_easy_reset(FCurl);
    const std::string Url = "ftp://" + Host + ":" + std::to_string(Port) + "/" + EncodePath(RemoteName);
    curl_easy_setopt(FCurl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(FCurl, CURLOPT_PROTOCOLS_STR, "ftp");
    // The name is the server's: its ".." folders are for the server to resolve, not squashed here.
    curl_easy_setopt(FCurl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(FCurl, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(FCurl, CURLOPT_PASSWORD, Password.c_str());
    curl_easy_setopt(FCurl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(FCurl, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(FCurl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(FCurl, CURLOPT_PROXY, "");
    curl_easy_setopt(FCurl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    curl_easy_setopt(FCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((ResponseTimeoutMs + 999) / 1000));
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &DiscardCallback);
}

bool TFtpClient::Perform()
{
    char ErrorBuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, ErrorBuf);
    // Driven in short steps: a blocking perform waits up to a second for a passive data connection that is
    // already up.
    CURLcode Code = CURLE_FAILED_INIT;
    CURLMcode MultiCode = curl_multi_add_handle(FMulti, FCurl);
    int Running = 1;
    while (MultiCode == CURLM_OK && Running) {
        MultiCode = curl_multi_perform(FMulti, &Running);
        if (MultiCode == CURLM_OK && Running)
            MultiCode = curl_multi_poll(FMulti, nullptr, 0, PollStepMs, nullptr);
    }
    int Left = 0;
    while (const CURLMsg* Msg = curl_multi_info_read(FMulti, &Left))
        if (Msg->msg == CURLMSG_DONE && Msg->easy_handle == FCurl)
            Code = Msg->data.result;
    curl_multi_remove_handle(FMulti, FCurl);
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, nullptr);
    if (MultiCode != CURLM_OK) {
        FLastError = curl_multi_strerror(MultiCode);
        return false;
    }
    if (Code == CURLE_OK) {
        FLastError.clear();
        return true;
    }
    FLastError = ErrorBuf[0] ? ErrorBuf : curl_easy_strerror(Code);
    return false;
}

bool TFtpClient::Ready()
{
    if (FCurl && FMulti)
        return true;
    FLastError = "libcurl could not be initialised";
    return false;
}

bool TFtpClient::Connect()
{
    if (!Ready())
        return false;
    Prepare("");
    curl_easy_setopt(FCurl, CURLOPT_NOBODY, 1L);
    return Perform();
}

int64_t TFtpClient::Size(const std::string& RemoteName)
{
    if (!Ready())
        return -1;
    Prepare(RemoteName);
    curl_easy_setopt(FCurl, CURLOPT_NOBODY, 1L);
    if (!Perform())
        return -1;
    curl_off_t Length = -1;
    if (curl_easy_getinfo(FCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length) != CURLE_OK)
        return -1;
    return Length;
}

bool TFtpClient::Get(const std::string& RemoteName, const TDataSink& Sink)
{
    if (!Ready())
        return false;
    Prepare(RemoteName);
    TTransfer Transfer;
    Transfer.Sink = &Sink;
    Transfer.OnWork = &OnWork;
    Transfer.StallLimit = std::chrono::milliseconds(ResponseTimeoutMs);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &Transfer);
    curl_easy_setopt(FCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(FCurl, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(FCurl, CURLOPT_XFERINFODATA, &Transfer);
    if (OnWorkBegin)
        OnWorkBegin();
    const bool Ok = Perform();
    if (!Ok && !Transfer.Error.empty())
        FLastError = Transfer.Error;
    if (OnWorkEnd)
        OnWorkEnd();
    return Ok;
}
