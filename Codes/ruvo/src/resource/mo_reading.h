// What the MO readers share: the bytes left in a resource, names cut to fit, and the XML
// attribute look-ups with the bound on declared counts. Internal to the MO file readers.
#pragma once

#include "core/logger.h"
#include "resource/data.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ruvo::moreading {

constexpr std::int32_t kMaxNameLength = 128;

inline const char* nameOf(ResourceData& resource) {
    return resource.getName() ? resource.getName() : "";
}

// Bytes between the read position and the end of the resource.
inline std::int64_t left(ResourceData& resource) {
    const std::int32_t at = resource.Tell();
    return at < 0 ? 0 : std::max<std::int64_t>(0, std::int64_t(resource.getSize()) - at);
}

inline bool skip(ResourceData& resource, std::int64_t bytes) {
    if (bytes <= 0)
        return true;
    if (bytes > left(resource))
        return false;
    resource.Seek(std::int32_t(bytes), 1);
    return true;
}

// A name of length bytes: over 128 it is cut to 127 (warning takes the resource name and 128)
// and the rest skipped, so the record stays aligned.
inline bool readName(ResourceData& resource, std::int64_t length, std::string& out,
                     const char* warning) {
    if (length < 0 || length > left(resource))
        return false;
    std::int64_t kept = length;
    if (length > kMaxNameLength) {
        Logger::getInstance().warning(warning, nameOf(resource), kMaxNameLength);
        kept = kMaxNameLength - 1;
    }
    std::string text(std::size_t(kept), '\0');
    if (kept > 0 && !resource.ReadBytes(text.data(), std::int32_t(kept)))
        return false;
    out = std::move(text);
    return skip(resource, length - kept);
}

inline const char* attribute(const TiXmlElement* element, const char* attributeName) {
    return element ? element->Attribute(attributeName) : nullptr;
}

inline int integer(const TiXmlElement* element, const char* attributeName) {
    const char* text = attribute(element, attributeName);
    return text ? std::atoi(text) : 0;
}

// An XML count cannot be larger than the document that declares it.
inline bool countFits(std::int64_t count, std::int64_t documentSize) {
    return count >= 0 && count <= documentSize;
}

} // namespace ruvo::moreading
