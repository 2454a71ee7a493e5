#include "TTestFtpServer.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {

// The server binds port 0 and prints the port it got, so two test runs never race for a port. A file whose
// name ends in ".cut" is announced 1000 bytes longer than it is, as a transfer cut short would look; one beside
// which a ".size" file lies is announced with the size that file holds; one whose name ends in ".stall" opens
// its transfer and never sends a byte, as a link that died in the middle would look.
const char* const ServerScript = R"(import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password = sys.argv[1:4]

class Handler(FTPHandler):
    def ftp_SIZE(self, path):
        if path.endswith(".cut"):
            self.respond("213 %d" % (os.path.getsize(path) + 1000))
            return path
        if os.path.isfile(path + ".size"):
            with open(path + ".size") as f:
                self.respond("213 " + f.read().strip())
            return path
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_RETR(self, file):
        if file.endswith(".stall"):
            self.respond("150 File status okay. About to open data connection.")
            return file
        return FTPHandler.ftp_RETR(self, file)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
Handler.authorizer = authorizer
Handler.banner = "test server ready"
Handler.auth_failed_timeout = 0.05
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

} // namespace

TTestFtpServer::TTestFtpServer(const QString& Root, const QString& User, const QString& Password)
{
    const QString Script = FScriptDir.filePath("ftpserver.py");
    QFile File(Script);
    if (!File.open(QIODevice::WriteOnly) || File.write(ServerScript) < 0) {
        FError = "cannot write the server script";
        return;
    }
    File.close();
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: another python3 earlier on PATH may lack pyftpdlib.
    FProcess.start("/usr/bin/python3", { Script, Root, User, Password });
    if (!FProcess.waitForStarted(5000)) {
        FError = "cannot start /usr/bin/python3";
        return;
    }
    const QDeadlineTimer Deadline(10000);
    QByteArray Out;
    while (!Out.contains('\n') && !Deadline.hasExpired() && FProcess.state() == QProcess::Running) {
        FProcess.waitForReadyRead(100);
        Out += FProcess.readAllStandardOutput();
    }
    FPort = Out.trimmed().toInt();
    if (FPort <= 0)
        FError = "the server did not start: " + QString::fromLocal8Bit(FProcess.readAllStandardError());
}

TTestFtpServer::~TTestFtpServer()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}
