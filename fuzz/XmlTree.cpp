// The library file's XML tree on any bytes: whatever tree the reader gives, in whole or in part, is written,
// read back whole and written again to the same bytes.

#include "UXmlTree.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(XmlTree)
{
    std::string Error;
    const std::unique_ptr<TXmlNode> Root = XmlTree::ReadDocument(FuzzSupport::Text(Data, Size), Error);
    if (!Root)
        return 0;
    const std::string Written = XmlTree::WriteDocument(*Root);
    const std::unique_ptr<TXmlNode> Back = XmlTree::ReadDocument(Written, Error);
    if (!Back || !Error.empty())
        std::abort();
    if (XmlTree::WriteDocument(*Back) != Written)
        std::abort();
    return 0;
}
