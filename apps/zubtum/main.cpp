// zubtum: brings the installation up to date from the update server, then starts the product program.

#include "ToolsUtils.h"
#include "USysDebugLog.h"
#include "UUpdaterSettings.h"
#include "UfrmUpdateClient.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication App(argc, argv);
    // The run ends by starting the product program; closing the window does not cut it short.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::string AppDir = GetAppDir();
    const QString Icon = QString::fromLocal8Bit(JoinPath({ AppDir, "zub.ico" }));
    if (QFileInfo::exists(Icon))
        QApplication::setWindowIcon(QIcon(Icon));

    std::unique_ptr<TfrmUpdateClient> Form;
    try {
        TUpdaterSettings Settings;
        Settings.Load(JoinPath({ AppDir, TUpdaterSettings::FileName }));
        Form = std::make_unique<TfrmUpdateClient>(Settings);
    } catch (const std::exception& E) {
        USysDebugLog::LogFmt("Application Error: %s", E.what());
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(E.what()));
        return 1;
    }
    Form->show();
    return App.exec();
}
