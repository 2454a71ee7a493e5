#pragma once
// Test helpers for byte formats: hex literals written by hand, files read whole, the program's log tail.

#include "TLogTail.h"
#include "TestFiles.h"

namespace RecordTest {

using TestSupport::Bytes;
using TestSupport::ReadFile;
using TestSupport::TLogTail;
using TestSupport::WriteFile;

} // namespace RecordTest
