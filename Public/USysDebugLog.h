#pragma once
// The plain-text log beside each program: one "date time;message" line per call, opened and closed each time.

#include "TDateTime.h"

#include <string>
#include <string_view>

namespace USysDebugLog {

// The running program's file name with its extension replaced by ".log".
std::string GetLogFileName();
// Appends one line to FileName; never fails (a line that cannot be written is lost).
void WriteLogLine(const std::string& FileName, const std::string& Msg);
// The line for one entry: "date time;message\r\n" (yyyy-mm-dd hh:nn:ss, the time left out at midnight).
std::string FormatLogLine(TDateTime When, std::string_view Msg);
void LogMsg(const std::string& Msg);
// printf-like (%s, %d, %f), numbers with a point in every locale; the arguments are the caller's, never a text
// read from outside used as the format.
void LogFmt(const char* Format, ...) __attribute__((format(printf, 1, 2)));

} // namespace USysDebugLog
