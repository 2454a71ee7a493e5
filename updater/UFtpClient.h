#pragma once
// The updater's FTP client on libcurl: IPv4, passive, binary, logged in on connect; SIZE and RETR over one
// connection that stays open. Every call blocks; the progress events let the caller keep its window alive.

#include <cstdint>
#include <functional>
#include <string>

class TFtpClient
{
public:
    // Receives the bytes of a download in order; false aborts the transfer.
    using TDataSink = std::function<bool(const char* Data, size_t Len)>;

    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    std::string Host;
    int Port = 21;
    std::string Username;
    std::string Password;
    int ConnectTimeoutMs = 30000;
    // The longest wait for a server reply, and for the next bytes of a download.
    int ResponseTimeoutMs = 60000;

    std::function<void()> OnWorkBegin;
    std::function<void(int64_t BytesSoFar)> OnWork;
    std::function<void()> OnWorkEnd;

    // Connects and logs in; false when the server cannot be reached or refuses the login.
    bool Connect();
    // The size the server reports for RemoteName ("/" between folders, relative to the login folder unless it
    // starts with "/"); -1 when the query is refused.
    int64_t Size(const std::string& RemoteName);
    // Downloads RemoteName in binary mode from its start; false on any error, a refused file, a transfer that was
    // cut short, or a sink that asked to stop.
    bool Get(const std::string& RemoteName, const TDataSink& Sink);

    // What went wrong in the last call that failed (never holds the password).
    const std::string& LastError() const { return FLastError; }

private:
    static constexpr int PollStepMs = 10;
    void* FCurl = nullptr; // the CURL easy handle
    void* FMulti = nullptr; // the CURLM handle that drives it and keeps the connection
    std::string FLastError;

    bool Ready();
    void Prepare(const std::string& RemoteName);
    bool Perform();
};
