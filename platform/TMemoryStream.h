#pragma once
// A growable byte buffer with a read/write position, the stand-in of the platform's memory stream.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a read needs more bytes than are left ("Stream read error").
class EReadError : public std::runtime_error
{
public:
    explicit EReadError(const std::string& Msg = "Stream read error") : std::runtime_error(Msg) {}
};

class TMemoryStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string Bytes) : FData(std::move(Bytes)) {}

    size_t Size() const { return FData.size(); }
    size_t Position() const { return FPosition; }
    void SetPosition(size_t Pos) { FPosition = Pos < FData.size() ? Pos : FData.size(); }
    size_t Remaining() const { return FData.size() - FPosition; }
    void Clear()
    {
        FData.clear();
        FPosition = 0;
    }
    const std::string& Bytes() const { return FData; }
    std::string& Bytes() { return FData; }
    const char* Data() const { return FData.data(); }

    // Writes at the position, overwriting or growing; the position moves past the bytes.
    void Write(const void* Buf, size_t Count)
    {
        if (Count == 0)
            return;
        if (FPosition == FData.size())
            FData.append(static_cast<const char*>(Buf), Count);
        else {
            if (FPosition + Count > FData.size())
                FData.resize(FPosition + Count);
            FData.replace(FPosition, Count, static_cast<const char*>(Buf), Count);
        }
        FPosition += Count;
    }
    void Write(std::string_view Bytes) { Write(Bytes.data(), Bytes.size()); }

    // Reads exactly Count bytes or raises EReadError without moving.
    void ReadBuffer(void* Buf, size_t Count)
    {
        if (Count > Remaining())
            throw EReadError();
        if (Count)
            FData.copy(static_cast<char*>(Buf), Count, FPosition);
        FPosition += Count;
    }
    template <class T> T ReadValue()
    {
        T Value;
        ReadBuffer(&Value, sizeof(T));
        return Value;
    }
    template <class T> void WriteValue(const T& Value) { Write(&Value, sizeof(T)); }

private:
    std::string FData;
    size_t FPosition = 0;
};
