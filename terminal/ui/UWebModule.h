#pragma once
// The browser module beside the program ("zubweb.so"): loaded the first time a browser control is asked for and
// kept loaded for the rest of the run.

#include <string>

class QWidget;
class TWebPage;

namespace UWebModule {

inline constexpr const char* FileName = "zubweb.so";

// A new browser control on Parent; null, with Error, when the module cannot be loaded or the browser cannot run
// (as root with its sandbox on).
TWebPage* CreateWebPage(QWidget* Parent, std::string& Error);

} // namespace UWebModule
