/*
 * Splits each received frame into its leading command and the body after the header, and passes
 * both to OnRecvDataX, logging anything it throws.
 */
#include "UIPClientX.h"

#include "USysDebugLog.h"

#include <cstring>
#include <exception>

void TIPClientX::DoClientRevData(const char* Data, size_t Len)
{
    if (Len < HeaderSize) {
        USysDebugLog::LogMsg("TIPClientX.DoClientRevData short frame dropped: " + std::to_string(Len) + " bytes");
        return;
    }
    uint16_t Cmd;
    // memcpy reads the command in host byte order without an aligned read.
    std::memcpy(&Cmd, Data, sizeof(Cmd));
    if (!OnRecvDataX)
        return;
    try {
        OnRecvDataX(this, PortHost(), PortPort(), Cmd, Data + HeaderSize, Len - HeaderSize);
    } catch (const std::exception& E) {
        USysDebugLog::LogMsg(std::string("TIPClientX.DoClientRevData Failed ") + E.what());
    } catch (...) {
        USysDebugLog::LogMsg("TIPClientX.DoClientRevData Failed unknown error");
    }
}
