// Reading and writing ".cur" files. Every count, size and offset is checked against the bytes
// there before it is used.
#include "window/cursor_file.h"

#include <algorithm>
#include <cstdlib>

namespace win {

namespace {

// Turns cursor file bytes into top-down ARGB pixels and back. Decoding reads the directory, picks
// the entry closest to the requested size, checks that its bytes lie inside the file, unpacks the
// bitmap with its palette and mask, and finally rescales if needed. The unpacking relies on that
// range check having been done by its caller. Encoding builds a single 32-bit image in the same
// layout, so its output can be read back by the decoder.
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::size_t kInfoHeader = 40;
constexpr int kMaxSide = 256;

// Little-endian: bytes 34 12 (hex) give 0x1234. There is no bounds check here, so callers must
// first make sure that at + 1 is inside the vector.
std::uint32_t read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return read16(b, at) | (read16(b, at + 2) << 16);
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// What the directory says about one image. Width and height serve only to choose an entry, since
// the decoded size comes from the bitmap header; offset counts from the start of the file.
struct Entry {
    int width;
    int height;
    int hotX;
    int hotY;
    std::size_t offset;
    std::size_t size;
};

// Indexed colours come in rows of whole bytes, the first pixel in the high bits.
std::uint32_t indexAt(const std::uint8_t* row, int x, int bits) {
    // With 4 bits, pixel 2 starts at bit 8, so it is in byte 1 with shift 4, the high half; pixel
    // 3 starts at bit 12 and gets shift 0, the low half.
    std::size_t bit = static_cast<std::size_t>(x) * bits;
    std::uint32_t byte = row[bit / 8];
    std::uint32_t shift = 8 - bits - (bit % 8);
    return (byte >> shift) & ((1u << bits) - 1);
}

bool decodeImage(const std::vector<std::uint8_t>& bytes, const Entry& entry, CursorImage& out,
                 std::string& error) {
    const std::size_t at = entry.offset;
    const std::size_t end = entry.offset + entry.size;
    static const std::uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (entry.size >= 4 && std::equal(kPng, kPng + 4, bytes.begin() + at)) {
        error = "PNG images are not read";
        return false;
    }
    // The fields below are read up to byte 35 of the header, so this check must come before them.
    if (entry.size < kInfoHeader) {
        error = "image header cut short";
        return false;
    }
    std::size_t headerSize = read32(bytes, at);
    auto width = static_cast<std::int32_t>(read32(bytes, at + 4));
    auto doubleHeight = static_cast<std::int32_t>(read32(bytes, at + 8));
    int bits = static_cast<int>(read16(bytes, at + 14));
    std::uint32_t compression = read32(bytes, at + 16);
    std::uint32_t coloursUsed = read32(bytes, at + 32);
    // The upper limit keeps pos at or before end, which the unsigned subtractions end - pos
    // further down depend on.
    if (headerSize < kInfoHeader || headerSize > entry.size) {
        error = "bad image header size";
        return false;
    }
    if (compression != 0) {
        error = "compressed images are not read";
        return false;
    }
    // The stored height counts the colour rows and the mask rows together, so a 32-row cursor says
    // 64. Negative heights fail here too. The limits also keep the size arithmetic below small.
    if (width < 1 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide) {
        error = "bad image size";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        error = "unsupported bit count " + std::to_string(bits);
        return false;
    }
    const int height = doubleHeight / 2;
    std::size_t pos = at + headerSize;

    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        std::uint32_t most = 1u << bits;
        // Zero colours used means a full palette, 16 entries at 4 bits. Testing count against most
        // first means count * 4 cannot overflow when it is compared with the bytes left.
        std::uint32_t count = coloursUsed ? coloursUsed : most;
        if (count > most || count * 4 > end - pos) {
            error = "bad palette";
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i, pos += 4)
            palette.push_back(read32(bytes, pos) & 0xFFFFFF);
    }

    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits take 30 bytes and are stored in
    // 32. A mask row for 33 pixels takes 8 bytes.
    const std::size_t colourStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t colourBytes = colourStride * height;
    const std::size_t maskBytes = maskStride * height;
    if (colourBytes > end - pos) {
        error = "image data cut short";
        return false;
    }
    // 32-bit images carry their own alpha; their mask may be left out.
    const bool hasMask = maskBytes <= end - pos - colourBytes;
    if (!hasMask && bits != 32) {
        error = "transparency mask cut short";
        return false;
    }
    const std::uint8_t* colours = bytes.data() + pos;
    const std::uint8_t* mask = hasMask ? colours + colourBytes : nullptr;

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = colours + colourStride * row;
        // File rows run bottom-up, so row 0 lands in the last output row.
        std::uint32_t* target =
            out.pixels.data() + static_cast<std::size_t>(height - 1 - row) * width;
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb;
            if (bits == 32) {
                const std::uint8_t* p = line + x * 4;
                argb = (std::uint32_t(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                // Whether the image has alpha is known only after the last pixel, which is why
                // opacity and mask are settled in a second pass.
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const std::uint8_t* p = line + x * 3;
                argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                std::uint32_t index = indexAt(line, x, bits);
                // An index past a shortened palette becomes opaque black instead of reading
                // outside the vector.
                argb = 0xFF000000u | (index < palette.size() ? palette[index] : 0);
            }
            target[x] = argb;
        }
    }
    // Without alpha of their own, pixels are opaque unless the mask takes them out.
    for (int row = 0; row < height; ++row) {
        std::uint32_t* target =
            out.pixels.data() + static_cast<std::size_t>(height - 1 - row) * width;
        for (int x = 0; x < width; ++x) {
            // A 32-bit image whose alpha bytes are all zero is treated as having no alpha;
            // otherwise it would vanish entirely.
            if (bits == 32 && !anyAlpha)
                target[x] |= 0xFF000000u;
            // Once a pixel has alpha, the mask is ignored for the whole image. Mask rows follow
            // the same bottom-up order as the colour rows, so the same row index fits both.
            bool masked = mask && !anyAlpha && indexAt(mask + maskStride * row, x, 1);
            // Fully transparent pixels lose their colour as well, so each of them is exactly 0.
            if (masked || (target[x] >> 24) == 0)
                target[x] = 0;
        }
    }
    // The hot spot is kept inside the picture: 40 in a 32-pixel width becomes 31.
    out.hotX = std::clamp(entry.hotX, 0, width - 1);
    out.hotY = std::clamp(entry.hotY, 0, height - 1);
    return true;
}

// Takes the nearest source pixel without blending. Going from 32 to 48 wide, column 47 reads 47 *
// 32 / 48 = 31, so the index stays in range. Width and height must be above zero.
void scale(CursorImage& image, int width, int height) {
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            scaled[static_cast<std::size_t>(y) * width + x] =
                image.pixels[static_cast<std::size_t>(y * image.height / height) * image.width +
                             x * image.width / width];
    // The hot spot needs the old size, so it is scaled before width and height are replaced: 10 at
    // 32 wide becomes 15 at 48.
    image.hotX = image.hotX * width / image.width;
    image.hotY = image.hotY * height / image.height;
    image.width = width;
    image.height = height;
    image.pixels.swap(scaled);
}

} // namespace

bool decodeCursorFile(const std::vector<std::uint8_t>& bytes, int width, int height,
                      CursorImage& out, std::string& error) {
    if (bytes.size() < kDirectoryHeader || read16(bytes, 0) != 0 || read16(bytes, 2) != 2) {
        error = "not a cursor file";
        return false;
    }
    std::size_t count = read16(bytes, 4);
    // The whole directory must be present before an entry is read: two images need 6 + 2 * 16 = 38
    // bytes.
    if (count == 0 || kDirectoryHeader + count * kDirectoryEntry > bytes.size()) {
        error = "bad image directory";
        return false;
    }
    // This will point into entries, so the vector is filled completely before the search; a later
    // push_back could move the elements.
    const Entry* best = nullptr;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kDirectoryHeader + i * kDirectoryEntry;
        // A size byte of 0 stands for 256, which does not fit in a byte. In the file the data size
        // comes before the offset, the reverse of the order in Entry.
        entries.push_back(
            {bytes[at] ? bytes[at] : kMaxSide, bytes[at + 1] ? bytes[at + 1] : kMaxSide,
             static_cast<int>(read16(bytes, at + 4)), static_cast<int>(read16(bytes, at + 6)),
             read32(bytes, at + 12), read32(bytes, at + 8)});
    }
    for (const Entry& entry : entries) {
        int distance = std::abs(entry.width - width) + std::abs(entry.height - height);
        // Only a strictly smaller distance replaces the choice, so the earlier entry wins a tie:
        // for 32 x 32, a 16 x 16 and a 48 x 48 image are both 32 away.
        if (!best || distance < std::abs(best->width - width) + std::abs(best->height - height))
            best = &entry;
        if (width == 0 && height == 0)
            break;
    }
    // Comparing the size with what is left after the offset avoids adding two values from the
    // file, a sum that could wrap around.
    if (best->offset > bytes.size() || best->size > bytes.size() - best->offset) {
        error = "image runs past the end of the file";
        return false;
    }
    if (!decodeImage(bytes, *best, out, error))
        return false;
    // Compares with the decoded size, not the directory's. If either requested side is zero or
    // less, the image keeps its own size.
    if (width > 0 && height > 0 && (width != out.width || height != out.height))
        scale(out, width, height);
    return true;
}

std::vector<std::uint8_t> encodeCursorFile(const CursorImage& image) {
    const int w = image.width;
    const int h = image.height;
    std::vector<std::uint8_t> b;
    // An image with a side out of range or the wrong number of pixels gives an empty vector, the
    // only failure signal.
    if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide ||
        image.pixels.size() != static_cast<std::size_t>(w) * h)
        return b;
    const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    // For 32 x 32 this is 40 + 4096 + 128 = 4264 bytes: header, colours and mask.
    const std::size_t imageBytes =
        kInfoHeader + static_cast<std::size_t>(w) * h * 4 + maskStride * h;

    put16(b, 0);
    put16(b, 2);
    put16(b, 1);
    b.push_back(static_cast<std::uint8_t>(w & 0xFF)); // 256 is written as 0
    b.push_back(static_cast<std::uint8_t>(h & 0xFF));
    b.push_back(0);
    b.push_back(0);
    put16(b, static_cast<std::uint32_t>(image.hotX));
    put16(b, static_cast<std::uint32_t>(image.hotY));
    put32(b, static_cast<std::uint32_t>(imageBytes));
    // The only image starts right after the header and its one directory entry, at byte 22.
    put32(b, static_cast<std::uint32_t>(kDirectoryHeader + kDirectoryEntry));

    put32(b, kInfoHeader);
    put32(b, static_cast<std::uint32_t>(w));
    // Doubled to count the mask rows, which decodeImage halves again.
    put32(b, static_cast<std::uint32_t>(h * 2));
    put16(b, 1);  // planes
    put16(b, 32); // bits
    put32(b, 0);  // uncompressed
    put32(b, static_cast<std::uint32_t>(imageBytes - kInfoHeader));
    // These four zero fields bring the bitmap header to the 40 bytes it declares.
    for (int i = 0; i < 4; ++i)
        put32(b, 0);

    for (int row = h - 1; row >= 0; --row)
        for (int x = 0; x < w; ++x)
            put32(b, image.pixels[static_cast<std::size_t>(row) * w + x]);
    for (int row = h - 1; row >= 0; --row) {
        std::vector<std::uint8_t> line(maskStride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. The line starts as
        // zeros, so its padding stays clear.
        for (int x = 0; x < w; ++x)
            if ((image.pixels[static_cast<std::size_t>(row) * w + x] >> 24) == 0)
                line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

} // namespace win
