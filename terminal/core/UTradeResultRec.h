#pragma once
// The 24-byte result of a trade as the server pushes it.

#include <cstdint>
#include <cstring>
#include <string>

#pragma pack(push, 1)
struct TTradeResultRec
{
    static constexpr uint16_t StatusDone = 5001;

    char Ticket[12]; // NUL-terminated within the 12 bytes
    double Price;
    uint16_t Status;
    uint16_t ErrorCode;

    // The ticket up to its NUL, never past the 12 bytes even when the server sent no NUL.
    std::string TicketText() const { return std::string(Ticket, strnlen(Ticket, sizeof(Ticket))); }
};
#pragma pack(pop)
static_assert(sizeof(TTradeResultRec) == 24, "a trade result is 24 bytes on the wire");
