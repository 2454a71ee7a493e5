// desksim: the simulated dealing desk as a program, for the demo and for trying the terminal by hand.

#include "UDeskControl.h"
#include "UDeskInstall.h"
#include "UDeskNews.h"
#include "UDeskSim.h"
#include "UDeskTrading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments().mid(1);
    QString ConfigFile = QDir(App.applicationDirPath()).filePath("desksim.ini");
    QString InstallFolder;
    for (qsizetype I = Args.size() - 1; I >= 0; --I)
        if (Args[I].startsWith("--config=")) {
            ConfigFile = Args[I].mid(9);
            Args.removeAt(I);
        } else if (Args[I].startsWith("--install=")) {
            InstallFolder = Args[I].mid(10);
            Args.removeAt(I);
        } else if (Args[I] == "--help") {
            std::printf("%s\n", TDeskConfig::Usage().c_str());
            return 0;
        }
    TDeskConfig Config;
    std::string Error;
    if ((QFileInfo::exists(ConfigFile) && !Config.LoadFromFile(ConfigFile.toStdString(), Error))
        || !Config.ApplyArguments(Args, Error)) {
        std::fprintf(stderr, "desksim: %s\n%s\n", Error.c_str(), TDeskConfig::Usage().c_str());
        return 2;
    }
    TDeskTradingConfig Dealing;
    if (QFileInfo::exists(ConfigFile) && !Dealing.LoadFromFile(ConfigFile.toStdString(), Error)) {
        std::fprintf(stderr, "desksim: %s\n", Error.c_str());
        return 2;
    }
    TDeskSim Desk(Config);
    TDeskTrading Trading(std::move(Dealing));
    Trading.Attach(Desk);
    // A tester sees every request the terminal sent, with its answer, and what the desk did on its own.
    Trading.OnLog = [](const std::string& Line) {
        std::printf("%s\n", Line.c_str());
        std::fflush(stdout);
    };
    // The dealing logs its own requests; the line probe and commands nobody answers are logged here.
    Desk.OnRequest = [](const TDeskRequest& Request) {
        if (TDeskTrading::Deals(Request.Cmd))
            return;
        std::printf("request %u: %s\n", static_cast<unsigned>(Request.Cmd),
                    Request.Cmd == TDeskSim::ProbeCmd ? "line probe, answered with its echo" : "unknown, not answered");
        std::fflush(stdout);
    };
    if (!Desk.Start(Error)) {
        std::fprintf(stderr, "desksim: %s\n", Error.c_str());
        return 1;
    }
    TDeskControl Control(Desk, Trading);
    if (Config.ControlPort > 0 && !Control.Listen(Config.ControlPort, Error)) {
        std::fprintf(stderr, "desksim: %s\n", Error.c_str());
        return 1;
    }
    TDeskNews News;
    News.AddCommands(Control);
    if (Config.NewsPort > 0 && !News.Listen(Config.Host, Config.NewsPort, Error)) {
        std::fprintf(stderr, "desksim: %s\n", Error.c_str());
        return 1;
    }
    // A terminal's installation files for the ports the desk got, written before it says it listens.
    if (!InstallFolder.isEmpty()
        && !UDeskInstall::WriteInstallation(InstallFolder.toStdString(),
                                            { Config.Host, Desk.Port(TDeskPort::Trade), Desk.Port(TDeskPort::Quote),
                                              Desk.Port(TDeskPort::Chart), News.Port() },
                                            Error)) {
        std::fprintf(stderr, "desksim: %s\n", Error.c_str());
        return 1;
    }
    if (Config.ControlStdin)
        Control.ReadStandardInput();
    std::printf("desksim listening on 127.0.0.1: trade %d quote %d chart %d control %d news %d\n",
                Desk.Port(TDeskPort::Trade), Desk.Port(TDeskPort::Quote), Desk.Port(TDeskPort::Chart), Control.Port(),
                News.Port());
    std::fflush(stdout);
    return App.exec();
}
