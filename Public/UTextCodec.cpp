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

// Whether a code unit is ASCII that is not a shift or escape of a stateful code page.
bool IsPlainAscii(unsigned Unit)
{
    return Unit < 0x80 && Unit != 0x0E && Unit != 0x0F && Unit != 0x1B;
}

// Whether the code page reads plain ASCII as itself, so such texts (most of them: prices, figures) skip the
// codec, whose set-up costs more than the conversion.
bool ReadsAsciiAsItself(const std::string& Name)
{
    QByteArray Probe;
    for (unsigned C = 0; C < 0x80; ++C)
        if (IsPlainAscii(C))
            Probe.append(char(C));
    QStringDecoder Decoder(Name.c_str());
    QStringEncoder Encoder(Name.c_str());
    const QString Decoded = Decoder.decode(Probe);
    return Decoded == QString::fromLatin1(Probe) && QByteArray(Encoder.encode(Decoded)) == Probe;
}

bool& AsciiAsItself()
{
    static bool Value = ReadsAsciiAsItself(CodePage());
    return Value;
}

bool AllPlainAscii(std::string_view Bytes)
{
    for (const char C : Bytes)
        if (!IsPlainAscii(static_cast<unsigned char>(C)))
            return false;
    return true;
}

bool AllPlainAscii(QStringView Text)
{
    for (const QChar C : Text)
        if (!IsPlainAscii(C.unicode()))
            return false;
    return true;
}

} // namespace

bool SetTextCodePage(const std::string& Name)
{
    if (!QStringDecoder(Name.c_str()).isValid() || !QStringEncoder(Name.c_str()).isValid())
        return false;
    CodePage() = Name;
    AsciiAsItself() = ReadsAsciiAsItself(Name);
    return true;
}

const std::string& TextCodePage()
{
    return CodePage();
}

QString ToQString(std::string_view Text)
{
    if (AsciiAsItself() && AllPlainAscii(Text))
        return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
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
    if (AsciiAsItself() && AllPlainAscii(QStringView(Text))) {
        const QByteArray Bytes = Text.toLatin1();
        return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
    }
    QStringEncoder Encoder(CodePage().c_str());
    const QByteArray Bytes = Encoder.encode(Text);
    return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

std::string FromUtf8(std::string_view Utf8)
{
    return FromQString(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
}
