#include "UWebModule.h"

#include "UWebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace UWebModule {

TWebPage* CreateWebPage(QWidget* Parent, std::string& Error)
{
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
