#pragma once
// One connection accepted by the simulated desk: frames in and out exactly as the terminal does ("SendOK"
// marker, optional packing), with the desk's faults applied to what it sends (pieces, delays).

#include "UFrameSplitter.h"
#include "UStreamPacker.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

class QTcpSocket;

class TDeskLink : public QObject
{
    Q_OBJECT
public:
    // Takes the socket over (it becomes a child of the link).
    TDeskLink(QTcpSocket* Socket, bool Packed, QObject* Parent = nullptr);
    ~TDeskLink() override;

    // Outgoing frames are cut into pieces of this many bytes (0: whole), one piece every ChunkDelayMs.
    size_t ChunkSize = 0;
    int ChunkDelayMs = 2;

    bool Packed() const { return FPacked; }
    bool Connected() const;
    // Packs when the link is packed and appends the marker.
    void SendPayload(std::string_view Payload);
    // Bytes as they stand (a hand-made frame, a keep-alive, a fault).
    void SendRaw(std::string_view Bytes);
    // Drops the connection; OnClosed follows.
    void Close();
    int KeepAlives() const { return FKeepAlives; }

    // One incoming frame, unpacked; keep-alives are counted, not passed on.
    std::function<void(TDeskLink& Link, std::string_view Payload)> OnPayload;
    // A frame that could not be unpacked.
    std::function<void(TDeskLink& Link, const std::string& Error)> OnBadFrame;
    std::function<void(TDeskLink& Link)> OnClosed;

private:
    void ReadyRead();
    void FrameIn(std::string_view Frame);
    void WriteNextPiece();

    QTcpSocket* FSocket;
    bool FPacked;
    TFrameSplitter FSplitter;
    TStreamPacker FPacker;
    std::string FPlain;
    std::string FPackBuf;
    std::deque<std::string> FPieces;
    QTimer FPieceTimer;
    int FKeepAlives = 0;
};
