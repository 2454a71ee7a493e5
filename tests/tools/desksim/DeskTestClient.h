#pragma once
// Shared by the desk's tests: a bare client of one desk port that writes bytes as given and splits what comes
// back at the frame marker (the desks of these tests do not pack), and the record bytes of the terminal's
// classes.

#include "TMemoryStream.h"
#include "UCustBillItem.h"
#include "UPropertyRecord.h"
#include "UWaitPump.h"

#include <QTcpSocket>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace DeskTest {

inline const std::string Marker = "SendOK";

inline std::string RecordBytes(const TRecordObject& Obj)
{
    TMemoryStream Stream;
    PropRecord::WriteRecord(Obj, Stream);
    return Stream.Bytes();
}

// Fills Bill as an open position the desk holds: one lot (100,000) of EURUSD bought at OpenPrice.
inline TCustBillItem& SetEurUsdBuy(TCustBillItem& Bill, const std::string& Ticket, const std::string& CustId,
                                   double OpenPrice)
{
    Bill.BillId = Ticket;
    Bill.CustId = CustId;
    Bill.Symbol = "EURUSD";
    Bill.itype = 1;
    Bill.stype = "MO";
    Bill.State = 1;
    Bill.Qty = 1;
    Bill.UnitSize = 100000;
    Bill.Amount = 100000;
    Bill.OpenPrice = OpenPrice;
    return Bill;
}

template <class T> std::string ValueBytes(T Value)
{
    return std::string(reinterpret_cast<const char*>(&Value), sizeof(Value));
}

class TClient
{
public:
    explicit TClient(int Port)
    {
        QObject::connect(&Socket, &QTcpSocket::readyRead, [this] { Received += Socket.readAll().toStdString(); });
        QObject::connect(&Socket, &QTcpSocket::disconnected, [this] { Closed = true; });
        Socket.connectToHost("127.0.0.1", static_cast<quint16>(Port));
        Connected = UWaitPump::WaitFor([this] { return Socket.state() == QAbstractSocket::ConnectedState; }, 2000);
    }
    void Write(const std::string& Bytes)
    {
        Socket.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        Socket.flush();
    }
    // One trading frame: request id, command, data, marker.
    void Send(uint32_t Id, uint16_t Cmd, const std::string& Data)
    {
        Write(ValueBytes(Id) + ValueBytes(Cmd) + Data + Marker);
    }
    // Every whole trading frame received so far, in order: its command and payload (trading header: id 4 bytes,
    // command 2 bytes).
    std::vector<std::pair<uint16_t, std::string>> AllFrames() const
    {
        std::vector<std::pair<uint16_t, std::string>> Out;
        size_t Start = 0, End;
        while ((End = Received.find(Marker, Start)) != std::string::npos) {
            const std::string Frame = Received.substr(Start, End - Start);
            Start = End + Marker.size();
            uint16_t Got = 0;
            if (Frame.size() >= 6) {
                std::memcpy(&Got, Frame.data() + 4, 2);
                Out.emplace_back(Got, Frame.substr(6));
            }
        }
        return Out;
    }
    // The payloads of every frame of command Cmd received so far.
    std::vector<std::string> Frames(uint16_t Cmd) const
    {
        std::vector<std::string> Out;
        for (auto& [Got, Payload] : AllFrames())
            if (Got == Cmd)
                Out.push_back(std::move(Payload));
        return Out;
    }
    // Waits until Count frames of Cmd came.
    bool WaitFrames(uint16_t Cmd, size_t Count, int Ms = 2000)
    {
        return UWaitPump::WaitFor([&] { return Frames(Cmd).size() >= Count; }, Ms);
    }
    // The payload of the first frame of command Cmd.
    bool WaitFrame(uint16_t Cmd, std::string& Payload, int Ms = 2000)
    {
        if (!WaitFrames(Cmd, 1, Ms))
            return false;
        Payload = Frames(Cmd).front();
        return true;
    }
    QTcpSocket Socket;
    std::string Received;
    bool Connected = false;
    bool Closed = false;
};

} // namespace DeskTest
