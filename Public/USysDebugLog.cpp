/*
 * Builds and appends the program's log lines: LogFmt formats its arguments into text, LogMsg finds
 * the log file beside the program, and WriteLogLine stamps the text with the current time through
 * FormatLogLine and appends it.
 */
#include "USysDebugLog.h"

#include "SysUtils.h"
#include "ToolsUtils.h"

#include <cstdarg>
#include <cstdio>

namespace USysDebugLog {

std::string GetLogFileName()
{
    std::string Name = GetExeFileName();
    // When there is no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    Name = Name.substr(Name.rfind('/') + 1);
    const size_t Dot = Name.rfind('.');
    // Dot > 0 keeps a name whose only dot comes first (".app") whole, so its log is ".app.log".
    if (Dot != std::string::npos && Dot > 0)
        Name.resize(Dot);
    return JoinPath({ GetAppDir(), Name + ".log" });
}

std::string FormatLogLine(TDateTime When, std::string_view Msg)
{
    const TDateTimeParts P = DecodeDateTime(When);
    // A time of exactly 00:00:00.000 is treated as a bare date and written without the time.
    const bool Midnight = P.Hour == 0 && P.Minute == 0 && P.Second == 0 && P.MSec == 0;
    const std::string Stamp = FormatDateTimeSep(Midnight ? "yyyy/mm/dd" : "yyyy/mm/dd hh:nn:ss", '-', When);
    return Stamp + ";" + std::string(Msg) + "\r\n";
}

void WriteLogLine(const std::string& FileName, const std::string& Msg)
{
    // Opened, appended to in one write and closed per line, so lines of two processes never mix.
    std::FILE* File = std::fopen(FileName.c_str(), "ab");
    if (!File)
        return;
    const std::string Line = FormatLogLine(NowDateTime(), Msg);
    std::fwrite(Line.data(), 1, Line.size(), File);
    std::fclose(File);
}

void LogMsg(const std::string& Msg)
{
    WriteLogLine(GetLogFileName(), Msg);
}

void LogFmt(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const std::string Text = FormatCV(Format, Args);
    va_end(Args);
    LogMsg(Text);
}

} // namespace USysDebugLog
