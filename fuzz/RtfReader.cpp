// The RTF reader on any bytes, both forms.

#include "URtfReader.h"

#include "FuzzSupport.h"

TARNVALE_FUZZ_TARGET(RtfReader)
{
    const std::string_view Rtf = FuzzSupport::Text(Data, Size);
    URtfReader::RtfToHtml(Rtf);
    URtfReader::RtfToPlainText(Rtf);
    return 0;
}
