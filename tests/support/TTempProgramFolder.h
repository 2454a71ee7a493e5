#pragma once
// A temporary program folder: made empty, chosen as the program folder (so the program's files and its log
// land there) and removed again, the earlier program folder restored. The test main gives every test one;
// a fixture makes its own when it needs a second or a fresh one.

#include <QTemporaryDir>

#include <string>

namespace TestSupport {

class TTempProgramFolder
{
public:
    TTempProgramFolder();
    ~TTempProgramFolder();
    TTempProgramFolder(const TTempProgramFolder&) = delete;
    TTempProgramFolder& operator=(const TTempProgramFolder&) = delete;

    bool IsValid() const { return FDir.isValid(); }
    const std::string& Path() const { return FPath; }
    // The path of a file in the folder.
    std::string File(const std::string& Name) const;
    // The folder is left on disk (to look at after a failure).
    void Keep() { FDir.setAutoRemove(false); }

private:
    QTemporaryDir FDir;
    std::string FPath;
    std::string FPrevious;
};

} // namespace TestSupport
