#pragma once
// The quote feed's link: every incoming frame starts with a 5-byte header whose first u16 is the command.

#include "UIPServer.h"

class TIPClientX : public TIPClientBase
{
    Q_OBJECT
public:
    static constexpr size_t HeaderSize = 5;

    using TIPClientBase::TIPClientBase;

    std::function<void(TIPClientX* Sender, const std::string& Host, int Port, uint16_t Cmd, const char* Data,
                       size_t Len)>
        OnRecvDataX;

protected:
    void DoClientRevData(const char* Data, size_t Len) override;
};
