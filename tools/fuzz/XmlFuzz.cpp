// The replies of web services, read as parent and child elements.
#include "FuzzInput.h"

#include "core/XmlNodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const QString parent = QString::fromUtf8(input.Piece());
    const QString child = QString::fromUtf8(input.Piece());
    ReadXmlNodes(QString::fromUtf8(input.Rest()), parent.isEmpty() ? "row" : parent, child.isEmpty() ? "value" : child);
    return 0;
}
