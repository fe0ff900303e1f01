// Painting: device contexts, bitmaps read from BMP files, and blits to a window, which go to
// the window's paint handler. Also LoadImage, for bitmaps and cursors alike.
#include "window/window_internal.h"

#include "system/system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace win {

// Keeps registers of live bitmaps and device contexts and draws by handing pixel rows to a
// window's paint handler. A BMP file is checked, loaded and converted to 32-bit pixels, selected
// into a memory context, and then blitted to the context that BeginPaint gave for the window.
// Handles are raw pointers looked up in the registers before use, so a deleted one is refused
// without being read. Bitmaps last until DeleteObject and contexts until DeleteDC or EndPaint;
// neither call frees the other kind.
struct GdiObject {
    enum Kind { BRUSH, BITMAP_OBJECT } kind;
};

struct BitmapObject : GdiObject {
    SDL_Surface* surface = nullptr; // ARGB8888
};

struct DeviceContext {
    HWND window = nullptr;          // null for a memory context
    BitmapObject* bitmap = nullptr; // selected into a memory context
};

namespace {

constexpr long kMaxBitmapSide = 8192;

struct Gdi {
    std::vector<BitmapObject*> bitmaps;
    std::vector<DeviceContext*> contexts;
    GdiObject blackBrush{GdiObject::BRUSH};
};

// Never deleted, so handles can still be looked up while static objects are being destroyed.
Gdi& gdi() {
    static Gdi* g = new Gdi;
    return *g;
}

// Compares addresses only, so the handle itself is not read. A null handle or the stock brush
// gives null.
BitmapObject* liveBitmap(HGDIOBJ object) {
    for (BitmapObject* bitmap : gdi().bitmaps)
        if (static_cast<GdiObject*>(bitmap) == object)
            return bitmap;
    return nullptr;
}

DeviceContext* liveContext(HDC dc) {
    auto& list = gdi().contexts;
    return std::find(list.begin(), list.end(), dc) != list.end() ? dc : nullptr;
}

HDC newContext(HWND window) {
    auto* dc = new DeviceContext;
    dc->window = window;
    gdi().contexts.push_back(dc);
    return dc;
}

// Little-endian, whatever the machine. The top byte is widened to unsigned first, since shifting
// 0x80 or more into an int's sign bit would overflow.
std::int32_t read32(const unsigned char* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// The header's sizes are checked before SDL allocates for them.
bool plausibleBitmap(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open it";
        return false;
    }
    unsigned char h[54] = {};
    std::size_t got = std::fread(h, 1, sizeof h, file);
    std::fseek(file, 0, SEEK_END);
    long fileSize = std::ftell(file);
    std::fclose(file);
    // 26 bytes are the 14 of the file header and the 12 of the smallest info header; the 40-byte
    // header needs 54.
    if (got < 26 || h[0] != 'B' || h[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    long infoSize = read32(h + 14);
    long width, height, bits, compression = 0;
    if (infoSize == 12) { // the oldest header, with 16-bit sizes
        width = h[18] | (h[19] << 8);
        height = static_cast<std::int16_t>(h[20] | (h[21] << 8));
        bits = h[24] | (h[25] << 8);
    } else if (infoSize >= 40 && got >= 54) {
        width = read32(h + 18);
        height = read32(h + 22);
        bits = h[28] | (h[29] << 8);
        compression = read32(h + 30);
    } else {
        error = "unknown header";
        return false;
    }
    // A negative height marks rows stored top-down; only its size matters here.
    height = std::labs(height);
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        error = "bad size";
        return false;
    }
    long offset = read32(h + 10);
    long data = offset < 0 || offset > fileSize ? -1 : fileSize - offset;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes.
    long stride = ((width * bits + 31) / 32) * 4;
    switch (compression) {
    case 0: // plain rows, or rows under colour masks: all of them must be there
    case 3:
        if (data < 0 || stride * height > data) {
            error = "pixel data cut short";
            return false;
        }
        break;
    case 1: // run-length coded: a run of two bytes gives at most 255 pixels
    case 2:
        // A 640 x 480 image has 307200 pixels and so needs at least 1205 pairs, 2410 bytes, of
        // data.
        if (data < 0 || bits != (compression == 1 ? 8 : 4) || width * height > data / 2 * 255) {
            error = "run-length data too short for its size";
            return false;
        }
        break;
    default:
        error = "unsupported compression";
        return false;
    }
    return true;
}

} // namespace

namespace detail {

HBITMAP loadBitmapFile(const std::string& path) {
    std::string error;
    if (!plausibleBitmap(path, error)) {
        note("LoadImage: bitmap '%s' cannot be used: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    // One pixel format for every bitmap lets BitBlt step four bytes a pixel and GetObjectA report
    // 32 bits. The loaded surface is freed whether or not the conversion worked; SDL accepts null
    // there.
    SDL_Surface* surface =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!surface) {
        note("LoadImage: bitmap '%s' cannot be used: %s\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    auto* bitmap = new BitmapObject;
    bitmap->kind = GdiObject::BITMAP_OBJECT;
    bitmap->surface = surface;
    gdi().bitmaps.push_back(bitmap);
    return bitmap;
}

} // namespace detail

void setPaintHandler(HWND window, PaintHandler handler) {
    if (WindowObject* w = detail::live(window))
        w->paintHandler = std::move(handler);
}

// Marks the window valid, without which PeekMessageA would go on giving WM_PAINT. The paint
// rectangle is the whole client area. Each successful call needs an EndPaint to free its context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint || !detail::live(window))
        return nullptr;
    *paint = PAINTSTRUCT();
    GetClientRect(window, &paint->rcPaint);
    ValidateRect(window, nullptr);
    paint->hdc = newContext(window);
    return paint->hdc;
}

bool EndPaint(HWND, const PAINTSTRUCT* paint) {
    return paint && DeleteDC(paint->hdc);
}

HDC CreateCompatibleDC(HDC) {
    return newContext(nullptr);
}

bool DeleteDC(HDC dc) {
    if (!liveContext(dc))
        return false;
    std::erase(gdi().contexts, dc);
    delete dc;
    return true;
}

// A null object takes the bitmap out of the context. Null is returned on refusal, but also when
// nothing was selected before, so it does not prove a failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = liveContext(dc);
    BitmapObject* bitmap = liveBitmap(object);
    if (!context || (object && !bitmap))
        return nullptr;
    BitmapObject* previous = context->bitmap;
    context->bitmap = bitmap;
    return previous;
}

// Returns the bytes written, or 0 for a bad handle or a buffer too small. bmBits points into the
// surface itself and is valid only until DeleteObject.
int GetObjectA(HGDIOBJ object, int size, void* out) {
    BitmapObject* bitmap = liveBitmap(object);
    if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP* info = static_cast<BITMAP*>(out);
    *info = BITMAP();
    info->bmWidth = bitmap->surface->w;
    info->bmHeight = bitmap->surface->h;
    info->bmWidthBytes = bitmap->surface->pitch;
    info->bmPlanes = 1;
    info->bmBitsPixel = 32;
    info->bmBits = bitmap->surface->pixels;
    return static_cast<int>(sizeof(BITMAP));
}

bool BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD) {
    DeviceContext* to = liveContext(destination);
    DeviceContext* from = liveContext(source);
    if (!to || !from || !from->bitmap)
        return false;
    SDL_Surface* s = from->bitmap->surface;
    // Only the part of the source that exists is copied.
    if (sourceX < 0 || sourceY < 0 || sourceX >= s->w || sourceY >= s->h)
        return true;
    // Clips to the source's right and lower edges: 50 columns asked for from column 80 of a bitmap
    // 100 wide become 20.
    width = std::min(width, s->w - sourceX);
    height = std::min(height, s->h - sourceY);
    // A memory context as destination, or a window without a handler, counts as success with
    // nothing drawn.
    WindowObject* window = detail::live(to->window);
    if (width <= 0 || height <= 0 || !window || !window->paintHandler)
        return true;
    // The pitch is in bytes and may exceed width * 4, so the handler must step rows by it.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) +
                      static_cast<std::size_t>(sourceY) * s->pitch + sourceX * 4;
    window->paintHandler(reinterpret_cast<const std::uint32_t*>(row), s->pitch, width, height, x,
                         y);
    return true;
}

bool DeleteObject(HGDIOBJ object) {
    if (object == &gdi().blackBrush)
        return true; // stock objects stay
    BitmapObject* bitmap = liveBitmap(object);
    if (!bitmap)
        return false;
    // A bitmap can be selected into several contexts, so each one is searched; a pointer left
    // behind would have BitBlt read freed memory.
    for (DeviceContext* dc : gdi().contexts)
        if (dc->bitmap == bitmap)
            dc->bitmap = nullptr;
    std::erase(gdi().bitmaps, bitmap);
    SDL_FreeSurface(bitmap->surface);
    delete bitmap;
    return true;
}

HGDIOBJ GetStockObject(int object) {
    return object == BLACK_BRUSH ? &gdi().blackBrush : nullptr;
}

// Returns null without LR_LOADFROMFILE and for other image types. The wanted size is passed on for
// cursors only; bitmaps keep the file's size.
HANDLE LoadImageA(HINSTANCE, const char* name, UINT type, int width, int height, UINT flags) {
    if (!name || !(flags & LR_LOADFROMFILE))
        return nullptr; // there are no resources to load from
    std::string path = toNativePath(name);
    if (type == IMAGE_BITMAP)
        return detail::loadBitmapFile(path);
    if (type == IMAGE_CURSOR)
        return detail::loadCursorFile(path, width, height);
    return nullptr;
}

} // namespace win
