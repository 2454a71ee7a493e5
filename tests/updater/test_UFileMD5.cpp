/*
 * Checks that GetFileMD5 gives lower-case hex digests for a three-byte file and an empty file, and
 * an empty string for a missing one.
 */
#include "TTestRecords.h"
#include "UFileMD5.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileMD5, DigestOfTheBytesInLowerCaseHex)
{
    QTemporaryDir Dir;
    TestRecords::WriteFile(Dir.filePath("abc"), "abc");
    TestRecords::WriteFile(Dir.filePath("empty"), "");
    // RFC 1321's test values.
    EXPECT_EQ(GetFileMD5(Dir.filePath("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(GetFileMD5(Dir.filePath("empty")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GetFileMD5(Dir.filePath("missing")), "");
}

} // namespace
