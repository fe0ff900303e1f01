// Fuzz target of the resource byte source (ruvo::ResourceData in memory): length-prefixed
// strings and typed reads to the end, seeks and slices at offsets the bytes give, and the XML
// view with its element stack.
#include "fuzz_support.h"

#include <tinyxml.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/fuzz.ui");
    std::string text;
    std::uint32_t word = 0;
    // Seeks may go back, so the reads are counted, not run to the end.
    for (int i = 0; i < 256 && resource->ReadString(text) && resource->ReadDWord(word); ++i)
        resource->Seek(std::int32_t(word % 64) - 32, 1);
    std::int32_t offset = size > 4 ? std::int32_t(data[1]) : 0;
    std::int32_t length = size > 4 ? std::int32_t(data[2]) - 1 : -1;
    fuzzsupport::Resource part(resource->subResource(offset, length, 0));
    if (part->data())
        part->Read(&word, 4);
    resource->Seek(0, 0);
    int visited = 0;
    for (TiXmlElement* root = resource->getXmlRoot(); root && visited < 64;) {
        TiXmlElement* child = root->FirstChildElement();
        if (!child)
            break;
        resource->pushElement(child);
        root = resource->getXmlRoot();
        ++visited;
    }
    for (int i = 0; i <= visited; ++i)
        resource->popElement();
    return 0;
}
