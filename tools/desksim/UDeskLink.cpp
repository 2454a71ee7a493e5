/*
 * Wraps one accepted socket. Incoming bytes go through the frame splitter, and each whole frame is
 * checked against the keep-alive. It is unpacked when the link is packed and then handed to
 * OnPayload. Outgoing payloads are packed and given the end marker. They are written at once, or
 * cut into pieces that a single-shot timer writes one by one when ChunkSize is set or pieces are
 * still queued. A disconnect drops the queued pieces before OnClosed runs.
 */
#include "UDeskLink.h"

#include <QTcpSocket>

#include <exception>

namespace {

constexpr std::string_view KeepAlive = "\r";

} // namespace

TDeskLink::TDeskLink(QTcpSocket* Socket, bool Packed, QObject* Parent)
    : QObject(Parent)
    , FSocket(Socket)
    , FPacked(Packed)
{
    // With the link as the socket's parent, deleting the link also deletes the socket.
    FSocket->setParent(this);
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FSplitter.OnFrame = [this](std::string_view Frame) { FrameIn(Frame); };
    FPieceTimer.setSingleShot(true);
    connect(&FPieceTimer, &QTimer::timeout, this, [this] { WriteNextPiece(); });
    connect(FSocket, &QTcpSocket::readyRead, this, [this] { ReadyRead(); });
    connect(FSocket, &QTcpSocket::disconnected, this, [this] {
        FPieceTimer.stop();
        FPieces.clear();
        if (OnClosed)
            OnClosed(*this);
    });
}

TDeskLink::~TDeskLink()
{
    // OnClosed is cleared and the socket's signals to this link are cut, so teardown cannot call
    // back into an owner that is deleting the link.
    OnClosed = nullptr;
    FSocket->disconnect(this);
}

bool TDeskLink::Connected() const
{
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

void TDeskLink::SendPayload(std::string_view Payload)
{
    std::string Frame;
    if (FPacked && !Payload.empty()) {
        FPacker.Pack(Payload, FPackBuf);
        Frame = FPackBuf;
    } else
        Frame.assign(Payload);
    Frame += TFrameSplitter::EndMarker;
    SendRaw(Frame);
}

void TDeskLink::SendRaw(std::string_view Bytes)
{
    if (!Connected())
        return;
    // While pieces are still queued, new bytes join the queue too, so a later frame never
    // overtakes earlier pieces.
    if (ChunkSize == 0 && FPieces.empty()) {
        FSocket->write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        return;
    }
    // Example: 10 bytes with ChunkSize 4 queue pieces of 4, 4 and 2 bytes; with ChunkSize 0 but a
    // busy queue, the bytes go as one piece.
    const size_t Step = ChunkSize ? ChunkSize : Bytes.size();
    for (size_t At = 0; At < Bytes.size(); At += Step)
        FPieces.emplace_back(Bytes.substr(At, Step));
    // A running timer means a piece is already pending and will start the next one; otherwise the
    // first piece is written now.
    if (!FPieceTimer.isActive())
        WriteNextPiece();
}

void TDeskLink::WriteNextPiece()
{
    if (FPieces.empty() || !Connected())
        return;
    FSocket->write(FPieces.front().data(), static_cast<qint64>(FPieces.front().size()));
    FSocket->flush();
    FPieces.pop_front();
    if (!FPieces.empty())
        FPieceTimer.start(ChunkDelayMs);
}

void TDeskLink::Close()
{
    FSocket->abort();
}

void TDeskLink::ReadyRead()
{
    const QByteArray Bytes = FSocket->readAll();
    FSplitter.Feed(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

void TDeskLink::FrameIn(std::string_view Frame)
{
    if (Frame == KeepAlive) {
        ++FKeepAlives;
        return;
    }
    try {
        std::string_view Payload = Frame;
        if (FPacked) {
            FPacker.Unpack(Frame, FPlain);
            Payload = FPlain;
        }
        if (OnPayload)
            OnPayload(*this, Payload);
    } catch (const std::exception& E) {
        if (OnBadFrame)
            OnBadFrame(*this, E.what());
    }
}
