// window_art CURSOR_SOURCE PICTURE_SOURCE CURSOR_OUT PICTURE_OUT: writes the game cursor and the
// splash picture of the sample store.
#include "window_art.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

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
    return static_cast<bool>(out.flush());
}

int fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "window_art: %s: %s\n", what, why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return fail("usage", "window_art CURSOR_SOURCE PICTURE_SOURCE CURSOR_OUT PICTURE_OUT");
    std::string text, error;
    win::CursorImage cursor;
    if (!readText(argv[1], text))
        return fail(argv[1], "cannot be read");
    if (!tools::parseCursorArt(text, cursor, error))
        return fail(argv[1], error);
    tools::Picture picture;
    if (!readText(argv[2], text))
        return fail(argv[2], "cannot be read");
    if (!tools::parsePicture(text, picture, error))
        return fail(argv[2], error);
    if (!writeBytes(argv[3], win::encodeCursorFile(cursor)))
        return fail(argv[3], "cannot be written");
    if (!writeBytes(argv[4], tools::encodeBmp(picture)))
        return fail(argv[4], "cannot be written");
    return 0;
}
