// Reading the environment-tree tags of a location model. The names come from a model file, so
// the tree name is read with a bound and the number with a range check.
#include "gameplay/env_tree_tag.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace grv {

static_assert(kMaxTreeNameLength == 63, "the width of the tree name's read below");

std::optional<EnvTreeTag> parseEnvTreeTag(const std::string& tagName) {
    return parseTreeTag(tagName, "env");
}

std::optional<EnvTreeTag> parseTreeTag(const std::string& tagName, const std::string& kind) {
    // The kind is a word of the caller's, never of the file.
    const std::string format = "tag " + kind + " tree %63s%n";
    std::string text = tagName;
    std::replace(text.begin(), text.end(), '_', ' ');
    char tree[kMaxTreeNameLength + 1] = {};
    int end = -1;
    // The width keeps the name within its buffer; what follows it tells whether it was cut.
    if (std::sscanf(text.c_str(), format.c_str(), tree, &end) != 1 || end < 0)
        return std::nullopt;
    const char* rest = text.c_str() + end;
    if (*rest != '\0' && !std::isspace(static_cast<unsigned char>(*rest)))
        return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*rest)))
        ++rest;
    if (*rest != '+' && *rest != '-' && !std::isdigit(static_cast<unsigned char>(*rest)))
        return std::nullopt;
    char* numberEnd = nullptr;
    errno = 0;
    const long number = std::strtol(rest, &numberEnd, 10);
    if (numberEnd == rest || errno == ERANGE || number < 0 ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return EnvTreeTag{tree, std::int32_t(number)};
}

std::int32_t envTreeModelIndex(std::int32_t number, std::int32_t modelCount) {
    const std::int32_t index = number > 0 ? number - 1 : 0;
    return index < modelCount ? index : -1;
}

std::optional<EnvTreePick> pickEnvTree(const std::string& tagName, std::int32_t modelCount) {
    const std::optional<EnvTreeTag> parsed = parseEnvTreeTag(tagName);
    if (!parsed)
        return std::nullopt;
    const std::int32_t index = envTreeModelIndex(parsed->number, modelCount);
    if (index < 0)
        return std::nullopt;
    return EnvTreePick{index, envTreeSeason(parsed->tree)};
}

std::int32_t envTreeSeason(const std::string& tree) {
    if (tree.find("winter") != std::string::npos)
        return 2;
    if (tree.find("autumn") != std::string::npos)
        return 1;
    return 0;
}

} // namespace grv
