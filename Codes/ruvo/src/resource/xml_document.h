// The one way the engine and the game parse an XML document (layouts, models, animations,
// materials, clouds, the level list, the resource's XML view). TinyXML's parser recurses once
// per element level, so a document nested deeper than kMaxXmlDepth would exhaust the stack: it
// is refused, with a log line naming its file, before TinyXML sees it.
#pragma once

#include <tinyxml.h>

namespace ruvo {

// Far beyond any document of ours.
constexpr int kMaxXmlDepth = 256;

// False, after the log line, when text nests elements deeper than kMaxXmlDepth; the document
// is then left as it was. Otherwise the document holds TinyXML's parse of text, errors
// included. A null text parses as an empty one.
bool parseXmlDocument(TiXmlDocument& document, const char* text, const char* fileName,
                      TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

} // namespace ruvo
