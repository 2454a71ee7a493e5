#include "UTextCodec.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

std::string& CodePage()
{
    static std::string Name = "GBK";
    return Name;
}

} // namespace

bool SetTextCodePage(const std::string& Name)
{
    if (!QStringDecoder(Name.c_str()).isValid() || !QStringEncoder(Name.c_str()).isValid())
        return false;
    CodePage() = Name;
    return true;
}

const std::string& TextCodePage()
{
    return CodePage();
}

QString ToQString(std::string_view Text)
{
    QStringDecoder Decoder(CodePage().c_str());
    return Decoder.decode(QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())));
}

bool ToQStringWhole(std::string_view Text, QString& Decoded)
{
    // What was dropped or replaced does not come back when the text is encoded again.
    Decoded = ToQString(Text);
    return FromQString(Decoded) == Text;
}

std::string FromQString(const QString& Text)
{
    QStringEncoder Encoder(CodePage().c_str());
    const QByteArray Bytes = Encoder.encode(Text);
    return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

std::string FromUtf8(std::string_view Utf8)
{
    return FromQString(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
}
