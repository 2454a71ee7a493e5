#include "UWebModule.h"

#include "UWebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <unistd.h>

namespace UWebModule {

namespace {

// The engine ends the whole program when it starts as root with its sandbox on, which it cannot run there.
bool SandboxCanRun()
{
    return geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

} // namespace

TWebPage* CreateWebPage(QWidget* Parent, std::string& Error)
{
    if (!SandboxCanRun()) {
        Error = "its sandbox does not run as root";
        return nullptr;
    }
    // The executable's own folder, where the build and the installation lay the module.
    static QLibrary Module(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(FileName)));
    const auto Create = reinterpret_cast<TCreateWebPage>(Module.resolve(CreateWebPageSymbol));
    if (!Create) {
        Error = Module.errorString().toStdString();
        return nullptr;
    }
    return Create(Parent);
}

} // namespace UWebModule
