// The main of every test program: the one QApplication, then each test in a temporary program folder of its
// own, so its log and the files it writes are its own and CTest can run a program's tests in parallel.

#include "TTempProgramFolder.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

class TProgramFolderPerTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        FFolder = std::make_unique<TestSupport::TTempProgramFolder>();
    }

    void OnTestEnd(const ::testing::TestInfo& Info) override
    {
        if (Info.result() && Info.result()->Failed() && FFolder->IsValid()) {
            FFolder->Keep();
            std::printf("Program folder of the failed test (log included): %s\n", FFolder->Path().c_str());
        }
        FFolder.reset();
    }

private:
    std::unique_ptr<TestSupport::TTempProgramFolder> FFolder;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::TestApp();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TProgramFolderPerTest);
    return RUN_ALL_TESTS();
}
