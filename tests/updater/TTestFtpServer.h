#pragma once
// A real FTP server for the updater's tests: pyftpdlib on 127.0.0.1, a free port, one read-only user.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TTestFtpServer
{
public:
    // Serves Root to User/Password; Started() tells whether the server came up.
    TTestFtpServer(const QString& Root, const QString& User, const QString& Password);
    ~TTestFtpServer();

    bool Started() const { return FPort > 0; }
    int Port() const { return FPort; }
    const QString& Error() const { return FError; }

private:
    QTemporaryDir FScriptDir;
    QProcess FProcess;
    int FPort = 0;
    QString FError;
};
