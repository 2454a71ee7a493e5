#pragma once
// The installation record Distribution.dst: the product and company texts, the server groups, the update
// server and two title pictures. Both programs read it once at start; an installation (the simulated desk's
// demo) writes it.

#include "USerializer.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <stdexcept>
#include <string>

// A Distribution.dst that cannot be opened or whose picture does not decode. A bad or cut-off record or
// picture raises EReadError instead.
class EDistributionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TSoftDistribution : public TCollectionItemEx
{
public:
    // The record is read from at most this many leading bytes of the file.
    static constexpr size_t MaxRecordSize = 8192;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TSoftDistribution"; }

    // Reads the record and both pictures; on any error raises and keeps what was loaded before.
    void LoadFromFile(const std::string& FileName);
    // Writes the record, then the soft and the company title picture bytes (each an int32 count and the bytes);
    // raises EDistributionError when the file cannot be written (an old file stays whole).
    void SaveToFile(const std::string& FileName) const;

    // Empty when the file carries no bytes for them or names another picture kind.
    const QImage& SoftTitlePicture() const { return FSoftTitle; }
    const QImage& CompTitlePicture() const { return FCompTitle; }
    const QByteArray& SoftTitleBytes() const { return FSoftTitleBytes; }
    const QByteArray& CompTitleBytes() const { return FCompTitleBytes; }

    // The record properties, in record order.
    std::string AdminUpdateFile;
    std::string ClientUpdateFile;
    std::string CompanyName;
    std::string CompHomepage;
    std::string CompShortName;
    int32_t CustPayType = 0;
    std::string CustPayUrl;
    std::string DataHost;
    std::string DataHost2;
    int32_t DataPort = 0;
    int32_t DataPort2 = 0;
    std::string ImgCompTitleClassName;
    std::string ImgSoftTitleClassName;
    std::string ManageUpdateFile;
    std::string SoftHelpUrl;
    std::string SoftName;
    std::string SoftStatement;
    int32_t TickHPort = 0;
    int32_t TickHPort2 = 0;
    int32_t TickHPort3 = 0;
    int32_t TickHPort4 = 0;
    int32_t TickHPort5 = 0;
    int32_t TickPort = 0;
    int32_t TickPort2 = 0;
    int32_t TickPort3 = 0;
    int32_t TickPort4 = 0;
    int32_t TickPort5 = 0;
    std::string TradeHost;
    std::string TradeHost2;
    std::string TradeHost2B;
    std::string TradeHost3;
    std::string TradeHost3B;
    std::string TradeHost4;
    std::string TradeHost4B;
    std::string TradeHost5;
    std::string TradeHost5B;
    std::string TradeHostB;
    std::string TradeHostName;
    std::string TradeHostName2;
    std::string TradeHostName3;
    std::string TradeHostName4;
    std::string TradeHostName5;
    int32_t TradePort = 0;
    int32_t TradePort2 = 0;
    int32_t TradePort3 = 0;
    int32_t TradePort4 = 0;
    int32_t TradePort5 = 0;
    std::string UpdateHost;
    int32_t UpdatePort = 0;
    int32_t UserRegType = 0;
    std::string UserRegUrl;

private:
    QImage FSoftTitle;
    QImage FCompTitle;
    QByteArray FSoftTitleBytes;
    QByteArray FCompTitleBytes;
};
