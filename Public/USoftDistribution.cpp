/*
 * Reads and writes the installation record file: a property record followed by two length-prefixed
 * picture blocks, the soft title first and the company title second. LoadFromFile checks the size,
 * parses the record into a scratch object, and reads the pictures from the offset where the record
 * ended. Only then does it copy everything into this object, so any failure leaves the loaded
 * state as it was. Pictures are kept both decoded and as raw bytes, and SaveToFile writes the raw
 * bytes back in the same order through QSaveFile.
 */
#include "USoftDistribution.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

// Larger files are refused before they are read: the record and two title pictures are far smaller.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The picture kinds the file names, ignoring case; null for any other kind.
const char* PictureFormat(const std::string& Kind)
{
    // The kind is the picture class name stored in the record; it is turned into the format name
    // that QImage decoding expects.
    const QString K = QString::fromStdString(Kind);
    if (K.compare("TGIFImage", Qt::CaseInsensitive) == 0)
        return "GIF";
    if (K.compare("TJPEGImage", Qt::CaseInsensitive) == 0)
        return "JPEG";
    if (K.compare("TBitmap", Qt::CaseInsensitive) == 0)
        return "BMP";
    return nullptr;
}

struct TPicture
{
    QImage Image;
    QByteArray Bytes;
};

// One picture at Pos: an int32 count, then that many bytes. The end of the file gives no picture; a cut-off
// count or picture raises EReadError, a picture that does not decode EDistributionError.
TPicture ReadPicture(const QByteArray& File, qsizetype& Pos, const std::string& Kind)
{
    TPicture Out;
    // Pos is the offset just past the record or the previous picture. A file that ends exactly
    // there means the picture is absent, which is not an error.
    const qsizetype Left = File.size() - Pos;
    if (Left == 0)
        return Out;
    int32_t Len = 0;
    if (Left < qsizetype(sizeof(Len)))
        throw EReadError();
    std::memcpy(&Len, File.constData() + Pos, sizeof(Len));
    Pos += sizeof(Len);
    // A zero count is how WritePicture stores an empty picture, so it reads back as no picture. A
    // negative count is treated the same way.
    if (Len <= 0)
        return Out;
    // The check is against the bytes left after the count. With 10 bytes left, a count of 6 reads
    // 6 bytes, while a count of 12 raises.
    if (Len > File.size() - Pos)
        throw EReadError();
    const QByteArray Bytes = File.mid(Pos, Len);
    // Pos moves past the bytes even when the kind is unknown, so the next picture is still found
    // at the right offset.
    Pos += Len;
    const char* Format = PictureFormat(Kind);
    // An unknown kind gives an empty picture, and its bytes are not kept, so a later save writes a
    // zero count for it.
    if (!Format)
        return Out;
    if (!Out.Image.loadFromData(Bytes, Format))
        throw EDistributionError("Picture is not a valid " + Kind);
    // The raw bytes are kept only after they decode, so a save writes back exactly the bytes that
    // were loaded.
    Out.Bytes = Bytes;
    return Out;
}

void WritePicture(TMemoryStream& Stream, const QByteArray& Bytes)
{
    // The count is written in the same int32 form that ReadPicture reads back; empty bytes give a
    // count of 0.
    const int32_t Len = static_cast<int32_t>(Bytes.size());
    Stream.Write(&Len, sizeof(Len));
    Stream.Write(Bytes.constData(), static_cast<size_t>(Len));
}

} // namespace

const TPropTable& TSoftDistribution::GetPropTable() const
{
    // The table is built on the first call and shared by every instance. Each entry ties a
    // property name to the member it reads and writes.
    static const TPropTable Table { Prop("AdminUpdateFile", &TSoftDistribution::AdminUpdateFile),
                                    Prop("ClientUpdateFile", &TSoftDistribution::ClientUpdateFile),
                                    Prop("CompanyName", &TSoftDistribution::CompanyName),
                                    Prop("CompHomepage", &TSoftDistribution::CompHomepage),
                                    Prop("CompShortName", &TSoftDistribution::CompShortName),
                                    Prop("CustPayType", &TSoftDistribution::CustPayType),
                                    Prop("CustPayUrl", &TSoftDistribution::CustPayUrl),
                                    Prop("DataHost", &TSoftDistribution::DataHost),
                                    Prop("DataHost2", &TSoftDistribution::DataHost2),
                                    Prop("DataPort", &TSoftDistribution::DataPort),
                                    Prop("DataPort2", &TSoftDistribution::DataPort2),
                                    Prop("ImgCompTitleClassName", &TSoftDistribution::ImgCompTitleClassName),
                                    Prop("ImgSoftTitleClassName", &TSoftDistribution::ImgSoftTitleClassName),
                                    Prop("ManageUpdateFile", &TSoftDistribution::ManageUpdateFile),
                                    Prop("SoftHelpUrl", &TSoftDistribution::SoftHelpUrl),
                                    Prop("SoftName", &TSoftDistribution::SoftName),
                                    Prop("SoftStatement", &TSoftDistribution::SoftStatement),
                                    Prop("TickHPort", &TSoftDistribution::TickHPort),
                                    Prop("TickHPort2", &TSoftDistribution::TickHPort2),
                                    Prop("TickHPort3", &TSoftDistribution::TickHPort3),
                                    Prop("TickHPort4", &TSoftDistribution::TickHPort4),
                                    Prop("TickHPort5", &TSoftDistribution::TickHPort5),
                                    Prop("TickPort", &TSoftDistribution::TickPort),
                                    Prop("TickPort2", &TSoftDistribution::TickPort2),
                                    Prop("TickPort3", &TSoftDistribution::TickPort3),
                                    Prop("TickPort4", &TSoftDistribution::TickPort4),
                                    Prop("TickPort5", &TSoftDistribution::TickPort5),
                                    Prop("TradeHost", &TSoftDistribution::TradeHost),
                                    Prop("TradeHost2", &TSoftDistribution::TradeHost2),
                                    Prop("TradeHost2B", &TSoftDistribution::TradeHost2B),
                                    Prop("TradeHost3", &TSoftDistribution::TradeHost3),
                                    Prop("TradeHost3B", &TSoftDistribution::TradeHost3B),
                                    Prop("TradeHost4", &TSoftDistribution::TradeHost4),
                                    Prop("TradeHost4B", &TSoftDistribution::TradeHost4B),
                                    Prop("TradeHost5", &TSoftDistribution::TradeHost5),
                                    Prop("TradeHost5B", &TSoftDistribution::TradeHost5B),
                                    Prop("TradeHostB", &TSoftDistribution::TradeHostB),
                                    Prop("TradeHostName", &TSoftDistribution::TradeHostName),
                                    Prop("TradeHostName2", &TSoftDistribution::TradeHostName2),
                                    Prop("TradeHostName3", &TSoftDistribution::TradeHostName3),
                                    Prop("TradeHostName4", &TSoftDistribution::TradeHostName4),
                                    Prop("TradeHostName5", &TSoftDistribution::TradeHostName5),
                                    Prop("TradePort", &TSoftDistribution::TradePort),
                                    Prop("TradePort2", &TSoftDistribution::TradePort2),
                                    Prop("TradePort3", &TSoftDistribution::TradePort3),
                                    Prop("TradePort4", &TSoftDistribution::TradePort4),
                                    Prop("TradePort5", &TSoftDistribution::TradePort5),
                                    Prop("UpdateHost", &TSoftDistribution::UpdateHost),
                                    Prop("UpdatePort", &TSoftDistribution::UpdatePort),
                                    Prop("UserRegType", &TSoftDistribution::UserRegType),
                                    Prop("UserRegUrl", &TSoftDistribution::UserRegUrl) };
    return Table;
}

void TSoftDistribution::LoadFromFile(const std::string& FileName)
{
    QFile File(QString::fromStdString(FileName));
    if (!File.open(QIODevice::ReadOnly))
        throw EDistributionError("Cannot open file \"" + FileName + "\". " + File.errorString().toStdString());
    // The size limit is checked before readAll, so an oversized file is never loaded into memory.
    if (File.size() > MaxFileSize)
        throw EDistributionError("File \"" + FileName + "\" is too large");
    const QByteArray Bytes = File.readAll();
    File.close();

    // Everything is read into a scratch record first, so a bad file changes nothing.
    TSoftDistribution Read;
    // The record must end within the first MaxRecordSize bytes. This stream starts at byte 0 of
    // the file, so its position after the record is also the offset into Bytes.
    TMemoryStream Record(Bytes.left(qsizetype(MaxRecordSize)).toStdString());
    PropRecord::ReadRecord(Read, Record);
    qsizetype Pos = qsizetype(Record.Position());
    // The soft title must be read before the company title, which is the order SaveToFile writes
    // them in.
    TPicture SoftTitle = ReadPicture(Bytes, Pos, Read.ImgSoftTitleClassName);
    TPicture CompTitle = ReadPicture(Bytes, Pos, Read.ImgCompTitleClassName);

    // Nothing has been assigned until this point, so an error raised above leaves the properties
    // and pictures from the previous load in place.
    PropRecord::AssignProps(Read, *this);
    FSoftTitle = std::move(SoftTitle.Image);
    FSoftTitleBytes = std::move(SoftTitle.Bytes);
    FCompTitle = std::move(CompTitle.Image);
    FCompTitleBytes = std::move(CompTitle.Bytes);
}

void TSoftDistribution::SaveToFile(const std::string& FileName) const
{
    TMemoryStream Stream;
    PropRecord::WriteRecord(*this, Stream);
    WritePicture(Stream, FSoftTitleBytes);
    WritePicture(Stream, FCompTitleBytes);
    QSaveFile File(QString::fromStdString(FileName));
    const qint64 Size = static_cast<qint64>(Stream.Size());
    // On any failed step nothing is committed, so a file already on disk keeps its old contents.
    // The error text comes from QSaveFile.
    if (!File.open(QIODevice::WriteOnly) || File.write(Stream.Data(), Size) != Size || !File.commit())
        throw EDistributionError("Cannot write file \"" + FileName + "\". " + File.errorString().toStdString());
}
