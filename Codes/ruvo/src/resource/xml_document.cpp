// The guarded XML parse.
#include "resource/xml_document.h"

#include "core/logger.h"
#include "xml/xml_depth.h"

#include <cstring>

namespace ruvo {

bool parseXmlDocument(TiXmlDocument& document, const char* text, const char* fileName,
                      TiXmlEncoding encoding) {
    if (!text)
        text = "";
    // TinyXML reads up to the first NUL, so that is all the count needs to see.
    if (xml::nestingDepth(text, std::strlen(text)) > kMaxXmlDepth) {
        Logger::getInstance().error("parseXmlDocument() File '%s' nests elements more than %d "
                                    "deep: it is not read\n",
                                    fileName ? fileName : "", kMaxXmlDepth);
        return false;
    }
    document.Parse(text, nullptr, encoding);
    return true;
}

} // namespace ruvo
