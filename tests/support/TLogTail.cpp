/*
 * Records the log file's size when made, so the tail can later return only the text added after
 * it.
 */
#include "TLogTail.h"

#include "TestFiles.h"
#include "USysDebugLog.h"

namespace TestSupport {

TLogTail::TLogTail()
    : FStart(ReadFile(USysDebugLog::GetLogFileName()).size())
{
}

std::string TLogTail::Text() const
{
    const std::string All = ReadFile(USysDebugLog::GetLogFileName());
    // A log that shrank below the mark gives an empty tail.
    return All.size() > FStart ? All.substr(FStart) : std::string();
}

int TLogTail::Count(const std::string& Needle) const
{
    // An empty needle would match at the same place forever, since the search would never advance.
    if (Needle.empty())
        return 0;
    const std::string T = Text();
    int N = 0;
    // The search resumes past each match, so "aa" occurs once in "aaa".
    for (size_t At = T.find(Needle); At != std::string::npos; At = T.find(Needle, At + Needle.size()))
        ++N;
    return N;
}

} // namespace TestSupport
