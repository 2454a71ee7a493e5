#pragma once
// The one QApplication of a test program, made by the test main before the first test and never destroyed
// (at exit Qt's own globals may already be gone).

#include <QApplication>

namespace TestSupport {

QApplication& TestApp();

} // namespace TestSupport
