#pragma once
// The trading link: requests wait for the reply that echoes their id (100 reply slots, so requests may nest
// while one waits), posts go out with id 0, and pushes and unclaimed replies go to OnRecvMessage.

#include "UIPServer.h"

#include <array>

// Id: the slot number plus one in the low byte, a use count above it, so a reply that comes after its
// request gave up can never be taken for the reply of the slot's next request.
struct TMessageSlot
{
    uint32_t Id = 0;
    bool InUse = false;
    std::string Reply; // the whole reply frame, id and command included
    bool Replied = false;
};

class TIPClientTrading : public TIPClientBase
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 100;
    static constexpr int DefaultTimeout = 5000;
    static constexpr uint16_t ProbeCmd = 0xFFFF;
    static constexpr size_t ProbeSize = 1024;
    static constexpr size_t HeaderSize = 6;
    // A probe's data: the desk answers a probe with its echo, and with nothing else.
    static const std::string& ProbeData();

    explicit TIPClientTrading(QObject* Owner = nullptr);

    // Wait limit of Request in milliseconds.
    int Timeout = DefaultTimeout;

    // Sends a request and waits for its reply (pumping the event loop). ReplyData points into the slot's
    // buffer and stays valid only until the slot serves another request: copy or parse it at once.
    bool Request(uint16_t Cmd, const void* Data, size_t Len, uint16_t& ReplyCmd, const char*& ReplyData,
                 size_t& ReplyLen);
    // Sends a frame with id 0 and does not wait.
    bool PostData(uint16_t Cmd, const void* Data, size_t Len);
    // Connects to Host:Port and times one probe request; the link's own host and port are restored.
    bool TestServer(const std::string& Host, int Port, int& ElapsedMs);

    // While halted, requests and posts fail at once and send nothing; halting also ends the waits of the
    // requests outstanding (as no reply). A sign-in that is given up halts its link.
    void SetHalted(bool Value);
    bool Halted() const { return FHalted; }

    // Id is 0 for a push (or the answer to a post), else the id of a reply whose request no longer waits.
    std::function<void(TIPClientTrading* Sender, uint32_t Id, uint16_t Cmd, const char* Data, size_t Len)>
        OnRecvMessage;

    int LastSlot() const { return FLastSlot; }
    // The slot a request id belongs to, or -1.
    static int SlotOfId(uint32_t Id);

protected:
    void DoClientRevData(const char* Data, size_t Len) override;

private:
    int GetFreeSlot();
    bool EnsureConnected();
    void BuildPayload(uint32_t Id, uint16_t Cmd, const void* Data, size_t Len);
    void Deliver(uint32_t Id, uint16_t Cmd, const char* Data, size_t Len);

    std::array<TMessageSlot, SlotCount> FSlots;
    int FLastSlot = 0;
    std::string FPayload;
    bool FHalted = false;
};
