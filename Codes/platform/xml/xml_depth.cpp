// The nesting count of XML elements, by a scan of the text that never recurses.
#include "xml/xml_depth.h"

#include <cstring>

namespace xml {

int nestingDepth(const char* text, std::size_t size) {
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    auto skipPast = [&](const char* end) {
        const char* found = nullptr;
        const std::size_t length = std::strlen(end);
        for (std::size_t j = i; j + length <= size; ++j)
            if (std::memcmp(text + j, end, length) == 0) {
                found = text + j;
                break;
            }
        i = found ? std::size_t(found - text) + length : size;
    };
    while (i < size) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (size - i >= 4 && std::memcmp(text + i, "<!--", 4) == 0) {
            i += 4;
            skipPast("-->");
        } else if (size - i >= 9 && std::memcmp(text + i, "<![CDATA[", 9) == 0) {
            i += 9;
            skipPast("]]>");
        } else if (size - i >= 2 && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i += 2;
            skipPast(">");
        } else if (size - i >= 2 && text[i + 1] == '/') {
            --depth;
            i += 2;
            skipPast(">");
        } else {
            // An opening tag: find its end outside quotes.
            ++i;
            char quote = 0;
            bool selfClosing = false;
            for (; i < size; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    selfClosing = i > 0 && text[i - 1] == '/';
                    break;
                }
            }
            ++i;
            // An element that ends in its own tag is a level too, with nothing below it.
            if (depth + 1 > deepest)
                deepest = depth + 1;
            if (!selfClosing)
                ++depth;
        }
        if (depth < 0)
            depth = 0;
    }
    return deepest;
}

} // namespace xml
