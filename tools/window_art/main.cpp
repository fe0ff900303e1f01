// window_art CURSOR_SOURCE PICTURE_SOURCE CURSOR_OUT PICTURE_OUT [CURSOR_SOURCE CURSOR_OUT]...:
// writes the game cursor and the splash picture of the sample store, then any further cursors.
#include "window_art.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Each source is read whole, parsed into an image in memory, encoded and written in one go, so a
// malformed description is reported before its output file is opened. Failures go through one
// helper that prints to stderr and yields 1, which callers pass up as the exit code. Work stops at
// the first failure, and outputs written earlier stay on disk.
bool readText(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in);
}

bool writeBytes(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors still hidden in the buffer; a failed open also ends up
    // false here.
    return static_cast<bool>(out.flush());
}

int fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "window_art: %s: %s\n", what, why.c_str());
    return 1;
}

int writeCursor(const char* source, const char* out) {
    std::string text, error;
    win::CursorImage cursor;
    if (!readText(source, text))
        return fail(source, "cannot be read");
    if (!tools::parseCursorArt(text, cursor, error))
        return fail(source, error);
    if (!writeBytes(out, win::encodeCursorFile(cursor)))
        return fail(out, "cannot be written");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so four paths give 5 and each extra cursor pair adds two: 7 is
    // accepted, 6 is refused.
    if (argc < 5 || argc % 2 == 0)
        return fail("usage", "window_art CURSOR_SOURCE PICTURE_SOURCE CURSOR_OUT PICTURE_OUT "
                             "[CURSOR_SOURCE CURSOR_OUT]...");
    if (int failed = writeCursor(argv[1], argv[3]))
        return failed;
    std::string text, error;
    tools::Picture picture;
    if (!readText(argv[2], text))
        return fail(argv[2], "cannot be read");
    if (!tools::parsePicture(text, picture, error))
        return fail(argv[2], error);
    if (!writeBytes(argv[4], tools::encodeBmp(picture)))
        return fail(argv[4], "cannot be written");
    for (int i = 5; i + 1 < argc; i += 2)
        if (int failed = writeCursor(argv[i], argv[i + 1]))
            return failed;
    return 0;
}
