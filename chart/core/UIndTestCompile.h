// The test compile of an indicator text: compiled and run once on six sample bars.
#pragma once

#include "Funclist.h"

#include <string>

// True when Text compiles; the compiler's own messages go to OnMessage first. Errors of the run itself do
// not change the result.
bool IndicatorTestCompile(const std::string& Text, const TOnFormulaMessage& OnMessage);
