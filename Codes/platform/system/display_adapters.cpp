// Reading the display adapters from the kernel's DRM class folder.
#include "system/display_adapters.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace win {

namespace {

// The start of a small text file; empty when it cannot be read.
std::string readSmallFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[64];
    // A single read takes at most 64 bytes. The buffer gets no terminator, so the string is built
    // from the count; an error or an empty file gives an empty string.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// "0x10de" with an optional line break: one to four hexadecimal digits.
bool parsePciId(const std::string& text, std::uint32_t& out) {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r'))
        digits.pop_back();
    // Three to six characters are "0x" plus one to four digits, so the value cannot exceed 0xFFFF.
    if (digits.size() < 3 || digits.size() > 6 || digits[0] != '0' ||
        (digits[1] != 'x' && digits[1] != 'X'))
        return false;
    std::uint32_t value = 0;
    for (size_t i = 2; i < digits.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(digits[i]);
        if (!std::isxdigit(c))
            return false;
        // For "0x10de" the value goes 0x1, 0x10, 0x10d, 0x10de.
        value = value * 16 +
                static_cast<std::uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    // Written only on success; a refused text leaves the caller's value alone.
    out = value;
    return true;
}

// N for "cardN" (digits only, no leading sign), else -1.
int cardNumber(const char* name) {
    // Matches the prefix at the start only. A bare "card" has no number and is refused.
    if (std::string(name).rfind("card", 0) != 0 || !name[4])
        return -1;
    long value = 0;
    for (const char* c = name + 4; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)) || value > INT_MAX / 10)
            return -1;
        value = value * 10 + (*c - '0');
    }
    return value <= INT_MAX ? static_cast<int>(value) : -1;
}

} // namespace

std::vector<DisplayAdapterIds> listDisplayAdapters(const std::string& drmFolder) {
    std::vector<DisplayAdapterIds> adapters;
    DIR* folder = ::opendir(drmFolder.c_str());
    if (!folder)
        return adapters;
    while (dirent* entry = ::readdir(folder)) {
        const int card = cardNumber(entry->d_name);
        // This also drops the "." and ".." entries.
        if (card < 0)
            continue;
        const std::string device = drmFolder + "/" + entry->d_name + "/device/";
        DisplayAdapterIds ids;
        ids.card = card;
        std::uint32_t vendor = 0, product = 0;
        // Parsed into locals first, so if only one file is readable both ids stay 0. The card is
        // listed either way, with idsRead telling the cases apart.
        if (parsePciId(readSmallFile(device + "vendor"), vendor) &&
            parsePciId(readSmallFile(device + "device"), product)) {
            ids.vendor = vendor;
            ids.device = product;
            ids.idsRead = true;
        }
        // Only the first character counts, so a trailing line break does no harm. A missing file
        // reads as empty and gives false.
        ids.bootDisplay = readSmallFile(device + "boot_vga").rfind('1', 0) == 0;
        adapters.push_back(ids);
    }
    ::closedir(folder);
    // readdir promises no order. Comparing numbers rather than names puts card2 before card10.
    std::sort(
        adapters.begin(), adapters.end(),
        [](const DisplayAdapterIds& a, const DisplayAdapterIds& b) { return a.card < b.card; });
    return adapters;
}

} // namespace win
