// Cursors: SDL's system arrow and hand, colour cursors read from ".cur" files, the current
// cursor and the display count.
#include "window/cursor_file.h"
#include "window/window_internal.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace win {

namespace {

// Keeps cursor handles and passes the current one to SDL. Handles made from system shapes or
// cursor files go onto one list, and SetCursor and DestroyCursor check that list before they touch
// a handle. The current cursor and display count are recorded even while SDL video is not running,
// so the queries stay consistent. System cursors are shared and stay for good; cursors loaded from
// files belong to the caller until DestroyCursor.
constexpr std::streamoff kMaxCursorFile = 4 << 20;

struct Cursors {
    std::vector<CursorObject*> alive;
    HCURSOR current = nullptr;
    int displayCount = 0;
    SDL_Cursor* blank = nullptr;
};

// Allocated on first use and not freed, so the list remains usable while static objects are being
// destroyed.
Cursors& cursors() {
    static Cursors* c = new Cursors;
    return *c;
}

// Compares addresses without reading through them, so a null or already destroyed handle can be
// tested.
bool alive(HCURSOR cursor) {
    auto& list = cursors().alive;
    return std::find(list.begin(), list.end(), cursor) != list.end();
}

// "No cursor" is a cursor without pixels: SDL always draws one.
SDL_Cursor* blankCursor() {
    Cursors& c = cursors();
    // A failed creation leaves this null, and the next call tries again.
    if (!c.blank) {
        std::uint32_t pixel = 0;
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(&pixel, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            c.blank = SDL_CreateColorCursor(surface, 0, 0);
            SDL_FreeSurface(surface);
        }
    }
    return c.blank;
}

HCURSOR systemCursor(SDL_SystemCursor id) {
    auto* cursor = new CursorObject;
    // Without video the handle is still made, with no SDL image behind it; SetCursor then records
    // it and draws nothing new.
    cursor->cursor = initVideo() ? SDL_CreateSystemCursor(id) : nullptr;
    cursor->shared = true;
    cursors().alive.push_back(cursor);
    return cursor;
}

} // namespace

namespace detail {

HCURSOR loadCursorFile(const std::string& path, int width, int height) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        note("LoadImage: cannot open cursor '%s'\n", path.c_str());
        return nullptr;
    }
    // The stream was opened at its end, so the position is the file size.
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxCursorFile) {
        note("LoadImage: cursor '%s' is too large\n", path.c_str());
        return nullptr;
    }
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    CursorImage image;
    std::string error;
    // The stream is tested first, so a short read is never handed to the decoder.
    if (!in || !decodeCursorFile(bytes, width, height, image, error)) {
        note("LoadImage: cursor '%s' cannot be used: %s\n", path.c_str(),
             in ? error.c_str() : "read failed");
        return nullptr;
    }
    if (!initVideo())
        return nullptr;
    // The surface borrows the pixels instead of copying them, so image has to outlive it. The
    // pitch is four bytes per pixel.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* sdl = surface ? SDL_CreateColorCursor(surface, image.hotX, image.hotY) : nullptr;
    SDL_FreeSurface(surface);
    // Headless drivers draw no cursors: the cursor is kept without an image.
    if (!sdl && !isHeadless()) {
        note("LoadImage: cursor '%s' refused by SDL (%s)\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    auto* cursor = new CursorObject;
    cursor->cursor = sdl;
    cursors().alive.push_back(cursor);
    return cursor;
}

} // namespace detail

HCURSOR LoadCursorA(HINSTANCE, int id) {
    static HCURSOR arrow = nullptr;
    static HCURSOR hand = nullptr;
    if (id == IDC_ARROW)
        return arrow ? arrow : (arrow = systemCursor(SDL_SYSTEM_CURSOR_ARROW));
    if (id == IDC_HAND)
        return hand ? hand : (hand = systemCursor(SDL_SYSTEM_CURSOR_HAND));
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Cursors& c = cursors();
    HCURSOR previous = c.current;
    // A handle that is not on the list counts as no cursor.
    if (cursor && !alive(cursor))
        cursor = nullptr;
    c.current = cursor;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return previous;
    if (!cursor) {
        if (SDL_Cursor* blank = blankCursor())
            SDL_SetCursor(blank);
    } else if (cursor->cursor) {
        SDL_SetCursor(cursor->cursor);
    }
    return previous;
}

HCURSOR GetCursor() {
    return cursors().current;
}

int ShowCursor(bool show) {
    Cursors& c = cursors();
    // The count nests: two hides from 0 give -2, and one show then gives -1, which is still
    // hidden.
    c.displayCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(c.displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return c.displayCount;
}

bool DestroyCursor(HCURSOR cursor) {
    Cursors& c = cursors();
    if (!alive(cursor) || cursor->shared)
        return false;
    // The cursor is replaced while it still exists, so neither the current handle nor SDL is left
    // on a freed one.
    if (c.current == cursor)
        SetCursor(nullptr);
    std::erase(c.alive, cursor);
    SDL_FreeCursor(cursor->cursor);
    delete cursor;
    return true;
}

} // namespace win
