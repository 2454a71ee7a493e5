/*
 * Builds by hand the bytes of the files the updater reads. Integers are four little-endian bytes,
 * and a text is its Int32 byte length followed by the raw bytes. The installation record and the
 * update-list entries are put together from those two pieces. WriteFile and ReadFile move the
 * bytes to and from disk, and Md5Hex gives the lower-case hex digest that entries carry as their
 * checksum.
 */
#include "TTestRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace TestRecords {

// Low byte first: 0x01020304 becomes 04 03 02 01, and -1 becomes FF FF FF FF.
QByteArray Int32(int32_t Value)
{
    // The value is shifted as an unsigned copy so that a negative value shifts in zeros, not sign
    // bits.
    const uint32_t U = static_cast<uint32_t>(Value);
    QByteArray Bytes;
    for (int Shift = 0; Shift < 32; Shift += 8)
        Bytes += static_cast<char>((U >> Shift) & 0xFF);
    return Bytes;
}

QByteArray Text(const std::string& Value)
{
    // The prefix counts bytes, not characters, and no terminator follows the text.
    return Int32(static_cast<int32_t>(Value.size())) + QByteArray::fromStdString(Value);
}

QByteArray Distribution(const std::map<std::string, std::string>& Texts, const std::map<std::string, int32_t>& Ints)
{
    // The installation record's properties as the file holds them; true marks an int32.
    static const std::pair<const char*, bool> Order[] = {
        { "AdminUpdateFile", false },
        { "ClientUpdateFile", false },
        { "CompanyName", false },
        { "CompHomepage", false },
        { "CompShortName", false },
        { "CustPayType", true },
        { "CustPayUrl", false },
        { "DataHost", false },
        { "DataHost2", false },
        { "DataPort", true },
        { "DataPort2", true },
        { "ImgCompTitleClassName", false },
        { "ImgSoftTitleClassName", false },
        { "ManageUpdateFile", false },
        { "SoftHelpUrl", false },
        { "SoftName", false },
        { "SoftStatement", false },
        { "TickHPort", true },
        { "TickHPort2", true },
        { "TickHPort3", true },
        { "TickHPort4", true },
        { "TickHPort5", true },
        { "TickPort", true },
        { "TickPort2", true },
        { "TickPort3", true },
        { "TickPort4", true },
        { "TickPort5", true },
        { "TradeHost", false },
        { "TradeHost2", false },
        { "TradeHost2B", false },
        { "TradeHost3", false },
        { "TradeHost3B", false },
        { "TradeHost4", false },
        { "TradeHost4B", false },
        { "TradeHost5", false },
        { "TradeHost5B", false },
        { "TradeHostB", false },
        { "TradeHostName", false },
        { "TradeHostName2", false },
        { "TradeHostName3", false },
        { "TradeHostName4", false },
        { "TradeHostName5", false },
        { "TradePort", true },
        { "TradePort2", true },
        { "TradePort3", true },
        { "TradePort4", true },
        { "TradePort5", true },
        { "UpdateHost", false },
        { "UpdatePort", true },
        { "UserRegType", true },
        { "UserRegUrl", false },
    };
    // The count is checked at compile time, so a property dropped from or added to the table stops
    // the build.
    static_assert(std::size(Order) == 51);
    QByteArray Bytes;
    // Every property in the table is written, in table order, whether or not the caller gave it;
    // an absent text becomes length 0 and an absent integer becomes 0.
    for (const auto& [Name, IsInt] : Order) {
        if (IsInt) {
            const auto It = Ints.find(Name);
            Bytes += Int32(It == Ints.end() ? 0 : It->second);
        } else {
            const auto It = Texts.find(Name);
            Bytes += Text(It == Texts.end() ? std::string() : It->second);
        }
    }
    // The two trailing zeros are the picture counts, so no picture data follows.
    return Bytes + Int32(0) + Int32(0);
}

QByteArray Entry(const TEntry& E)
{
    // FileSize and NeedRestart are the only integers; every other field is a length-prefixed text.
    return Text(E.CheckSum) + Text(E.DesPath) + Text(E.FileName) + Int32(E.FileSize) + Int32(E.NeedRestart)
        + Text(E.SourcePath) + Text(E.Version);
}

void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    // Parent folders are made first, so nested names such as files/sub/big.bin can be written.
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile File(Name);
    // A short write counts as a failure, and any failure throws, so a test's setup stops instead
    // of serving partial files.
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        throw std::runtime_error("cannot write " + Name.toStdString());
}

QByteArray ReadFile(const QString& Name)
{
    QFile File(Name);
    // A missing or unreadable file gives empty bytes, not an error.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

std::string Md5Hex(const QByteArray& Bytes)
{
    return QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex().toStdString();
}

} // namespace TestRecords
