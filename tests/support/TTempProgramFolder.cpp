/*
 * Makes a temporary folder the program's folder while the object lives and puts the previous
 * folder back on destruction.
 */
#include "TTempProgramFolder.h"

#include "ToolsUtils.h"

namespace TestSupport {

TTempProgramFolder::TTempProgramFolder()
    : FPath(FDir.path().toStdString())
    , FPrevious(GetAppDir())
{
    SetAppDir(FPath);
}

TTempProgramFolder::~TTempProgramFolder()
{
    SetAppDir(FPrevious);
}

std::string TTempProgramFolder::File(const std::string& Name) const
{
    return FPath + "/" + Name;
}

} // namespace TestSupport
