// The saved findings of the fuzz targets: each file under tests/data/fuzz/<target>/ once crashed its reader
// or broke what the target checks; fed through the same target again it must pass (a target aborts when not).

#include "FuzzTargets.h"
#include "ParamName.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class TFuzzReplayTest : public ::testing::TestWithParam<TFuzzTarget>
{
};

TEST_P(TFuzzReplayTest, EverySavedFindingPasses)
{
    const TFuzzTarget& Target = GetParam();
    // The empty input first: every target must take it.
    EXPECT_EQ(Target.Run(nullptr, 0), 0);
    for (const std::string& File : TestSupport::TestDataFiles(std::string("fuzz/") + Target.Name)) {
        const std::string Input = TestSupport::ReadFile(File);
        std::fprintf(stderr, "replaying %s\n", File.c_str()); // the file to look at should the target abort
        EXPECT_EQ(Target.Run(reinterpret_cast<const uint8_t*>(Input.data()), Input.size()), 0) << File;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, TFuzzReplayTest, ::testing::ValuesIn(FuzzTargets),
                         TestSupport::TNameBy<&TFuzzTarget::Name>());

} // namespace
