// Glyph atlases over FreeType, text layout and drawing, fonts, and the content manager's font
// loader.
#include "gui/font.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/video_memory.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/glyph_sets.h"
#include "gui/gui_material.h"
#include "resource/content_loaders.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ruvo::GUI {

namespace {

Logger& logger() {
    return Logger::getInstance();
}

// Cells are kept apart by this many pixels, on the left and above.
constexpr std::int32_t kMargin = 3;
// A taller atlas is refused: no font size the game shows needs one.
constexpr std::int32_t kMaxAtlasHeight = 16384;
// Lines in a rect advance by this many pixels at scale 1.
constexpr float kLineStep = 32.0f;

// May be null; the atlas constructor and emit both check before they use it.
Renderer* renderer() {
    return DeviceManager::getInstance().getRenderer();
}

// A null text counts as empty, which lets the layout and drawing methods take one without a
// separate test.
std::size_t length(const char16_t* text) {
    return text ? wcsLength(text) : 0;
}

bool isBreak(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n';
}

// The static buffers of text in a rect: 4096 cells of vertices, 2730 cells of indices.
ScreenVertex g_rectVertices[4096 * 4];
// The index buffer is the smaller of the two, so kMaxTextCells is the bound that both loops
// filling these buffers must keep.
std::uint16_t g_rectIndices[kMaxTextCells * 6];
// One line's cells, grown to the longest line drawn and kept: text is drawn every frame.
constexpr std::size_t kMaxLineCells = 16383;
// Shared by all Glyphs objects and overwritten by the next line drawn, so emit has to be told to
// copy from them.
std::vector<ScreenVertex> g_lineVertices;
std::vector<std::uint16_t> g_lineIndices;

// The faces of one build, released together.
struct FreeType {
    // The members start null so that the destructor can run after any early return of the atlas
    // constructor, whatever had been opened by then. Faces go before the library that owns them.
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    ~FreeType() {
        for (FT_Face face : faces)
            if (face)
                FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

bool sizeFace(FT_Face face, std::int32_t pixelSize) {
    // Refuses a face that has neither outlines nor horizontal metrics, and a size below 1. The
    // height of 0 passed to FreeType means the same as the width.
    if (!(FT_IS_SCALABLE(face) || FT_HAS_HORIZONTAL(face)) || pixelSize < 1 ||
        FT_Set_Pixel_Sizes(face, FT_UInt(pixelSize), 0) != 0) {
        logger().error("Glyphs::Glyphs() Error setting font size\n");
        return false;
    }
    return true;
}

// The glyph of a code rendered into the face's slot; false leaves an empty slot behind.
bool render(FT_Face face, std::uint32_t code) {
    // FreeType gives index 0 for a code the face lacks, so such a code renders the face's
    // missing-glyph shape instead of failing.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    return FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
           FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

std::int32_t advanceOf(FT_Face face) {
    // FreeType's advance is in 64ths of a pixel: 832 >> 6 is 13 pixels.
    return static_cast<std::int32_t>(face->glyph->advance.x >> 6);
}

std::uint64_t newSerial() {
    // The first serial handed out is 1, which leaves 0 free to mean "no glyphs" in
    // Font::LayoutTextInRect.
    static std::atomic<std::uint64_t> last{0}; // atlases are built on the preload thread too
    return ++last;
}

// MeasureTextInRect's point for an empty text or a rect without width or height: the
// alignment's anchor at the rect's middle height.
Rect anchorPoint(const Rect& rect, std::int32_t horizontal) {
    // For a rect from (100, 50) to (300, 90), horizontal 1 gives the point (200, 70), 2 gives
    // (300, 70) and other values give (100, 70).
    const float W = rect.right - rect.left;
    const float H = rect.bottom - rect.top;
    const float anchor = horizontal == 1   ? rect.left + W * 0.5f
                         : horizontal == 2 ? rect.right
                                           : rect.left;
    const float middle = rect.top + H * 0.5f;
    return {anchor, middle, anchor, middle};
}

// A rect without width or height lays nothing out.
bool flat(const Rect& rect) {
    // This also keeps layout from dividing by a zero width when it estimates the number of lines.
    return rect.right - rect.left == 0.0f || rect.bottom - rect.top == 0.0f;
}

// Where MeasureTextInRect's bounds start before the first cell.
Rect windowBounds() {
    // The rect starts inside out, with left and top at the window's size and right and bottom at
    // zero, so the first cell on the screen sets all four sides through growBounds. A text without
    // a single drawn cell gives these start values back.
    const DeviceManager& device = DeviceManager::getInstance();
    return {static_cast<float>(device.getWidth()), static_cast<float>(device.getHeight()), 0.0f,
            0.0f};
}

} // namespace

// Gives what a printf-style call would print if "%%" were the only directive: "100%% of %d"
// becomes "100% of %d". The result stops at 2047 characters, and a null format gives an empty
// string.
std::u16string formatWithoutArguments(const char16_t* format) {
    std::u16string out;
    if (!format)
        return out;
    for (const char16_t* p = format; *p && out.size() < 2047; ++p) {
        out.push_back(*p);
        if (p[0] == u'%' && p[1] == u'%')
            ++p;
    }
    return out;
}

// ---- Glyphs: the atlas ----------------------------------------------------------------------

Glyphs::Glyphs() : serial(newSerial()) {}

// Builds the atlas in two passes over the same glyph list: the first renders and measures, the
// second places cells and copies pixels. On failure the object stays valid but without an atlas,
// and the drawing methods then return early.
Glyphs::Glyphs(ResourceData& resource, std::int32_t size) : serial(newSerial()), pixelSize(size) {
    struct Entry {
        GlyphSet set;
        int face;
    };
    // Each set names the face that renders it. Face 0 comes from the resource, face 1 from a
    // separate file used for Japanese and Korean.
    std::vector<Entry> sets = {{punctuationSet(), 0}, {latinSet(), 0}};
    const std::string language = LocaleManager::getInstance().getLanguageName();
    const char* extraPath = language == "japanese" ? "store/fonts/ume.ttf"
                            : language == "korean" ? "store/fonts/nanum.ttf"
                                                   : nullptr;
    // Japanese and Korean do without the Cyrillic and accented sets; their own large set is added
    // further down, once its face is ready.
    if (!extraPath) {
        sets.push_back({cyrillicSet(), 0});
        sets.push_back({accentedSet(), 0});
    }

    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        logger().error("Glyphs::Glyphs() Can not initialize freetype library\n");
        ft.library = nullptr;
    }
    // Only an invalid TTF resource is reported and ends here. Any other invalid resource goes on
    // with null bytes and is caught by the next check.
    if (!resource.isValid() && resource.getType() == RESOURCE_TTF) {
        logger().error("Glyphs::Glyphs() Can not load font resource\n");
        return;
    }
    const char* bytes = resource.isValid() ? resource.data() : nullptr;
    // FreeType reads from these bytes for as long as the face is open and doesn't copy them. The
    // resource belongs to the caller and outlives ft, which closes the face when the constructor
    // returns.
    if (!ft.library || !bytes ||
        FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes),
                           FT_Long(resource.getSize()), 0, &ft.faces[0]) != 0) {
        ft.faces[0] = nullptr;
        logger().error("Glyphs::Glyphs() FT_New_Face failed (there is probably a problem with "
                       "font file)\n");
        return;
    }
    if (!sizeFace(ft.faces[0], size))
        return;
    if (extraPath) {
        // A missing second font isn't fatal: the atlas is still built from the punctuation and
        // Latin sets.
        if (FT_New_Face(ft.library, extraPath, 0, &ft.faces[1]) != 0) {
            ft.faces[1] = nullptr;
            logger().error("Glyphs::Glyphs() FT_New_Face failed (there is probably a problem "
                           "with font file)\n");
        } else {
            if (FT_Select_Charmap(ft.faces[1], FT_ENCODING_UNICODE) != 0)
                logger().error("Glyphs::Glyphs() FT_Select_Charmap failed\n");
            // The set is added only after its face is open and sized, so the loops below never
            // meet an entry whose face is null.
            if (sizeFace(ft.faces[1], size))
                sets.push_back({language == "japanese" ? japaneseSet() : koreanSet(), 1});
        }
    }

    // One pass renders every glyph: its metrics give the largest code, the line height and the
    // rows the cells need, and its bitmap is kept for the fill.
    struct Rendered {
        std::uint32_t code = 0;
        std::int32_t advance = 0;
        std::int32_t left = 0, top = 0, width = 0, rows = 0;
        std::size_t at = 0; // its rows in kept, packed
    };
    std::vector<Rendered> rendered;
    std::size_t listed = 0;
    for (const Entry& entry : sets)
        listed += entry.set.count;
    // An upper bound known in advance, so the list doesn't have to move while it is filled.
    rendered.reserve(listed);
    std::vector<std::uint8_t> kept;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    // The row count starts at 1 because the first glyph opens a row. room is what is left of the
    // current row, and it must shrink exactly as x grows in the fill, or the atlas height would
    // not match the rows used.
    std::int32_t rows = 1;
    std::int32_t room = kAtlasWidth - kMargin;
    for (const Entry& entry : sets) {
        FT_Face face = ft.faces[entry.face];
        for (std::size_t i = 0; i < entry.set.count; ++i) {
            const std::uint32_t code = entry.set.codes[i];
            // The slot is overwritten by the next render, so whatever the fill needs is taken out
            // of it within this iteration.
            const bool drawn = render(face, code);
            const FT_GlyphSlot slot = face->glyph;
            largestCode = std::max(largestCode, static_cast<std::int32_t>(code));
            ascent = std::max(ascent, static_cast<std::int32_t>(slot->bitmap_top));
            // How far the bitmap reaches below the baseline: 14 rows with the top 10 above the
            // baseline reach 4 below it.
            descent = std::max(descent, static_cast<std::int32_t>(slot->bitmap.rows) -
                                            static_cast<std::int32_t>(slot->bitmap_top));
            Rendered glyph;
            glyph.code = code;
            glyph.advance = advanceOf(face);
            const FT_Bitmap& bitmap = slot->bitmap;
            // A glyph without a bitmap, such as a space, keeps width and rows at 0 but still gets
            // a record, as its advance moves the pen.
            if (drawn && bitmap.buffer) {
                glyph.left = slot->bitmap_left;
                glyph.top = slot->bitmap_top;
                glyph.width = static_cast<std::int32_t>(bitmap.width);
                glyph.rows = static_cast<std::int32_t>(bitmap.rows);
                // An offset and not a pointer, because kept may move in memory as it grows.
                glyph.at = kept.size();
                for (std::int32_t r = 0; r < glyph.rows; ++r) {
                    // Rows are stepped by pitch, which can be larger than the width; only the
                    // width is kept, so the fill can step by glyph.width.
                    const unsigned char* source = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
                    kept.insert(kept.end(), source, source + glyph.width);
                }
            }
            rendered.push_back(glyph);
            const std::int32_t need = glyph.advance + kMargin;
            // Mirrors the test in the fill: room here equals kAtlasWidth - x there. An advance of
            // 20 takes 23 pixels of the row in both passes.
            if (need > room) {
                ++rows;
                room = kAtlasWidth - kMargin;
            }
            room -= need;
        }
    }
    const auto total = static_cast<std::int32_t>(rendered.size());
    // The tallest rise and the deepest drop may come from different glyphs; every cell gets this
    // common height so that all glyphs share one baseline.
    lineHeight = ascent + descent;
    // With a line height of 40 and 10 rows this is 43 * 10 + 3 = 433, and the loop below doubles
    // 16 up to 512. The 64-bit type keeps the product from overflowing.
    const std::int64_t needed = std::int64_t(lineHeight + kMargin) * rows + kMargin;
    std::int32_t height = 16;
    // The second condition ends the doubling one step above the limit, which the check below then
    // recognises as too tall.
    while (height < needed && height <= kMaxAtlasHeight)
        height *= 2;
    logger().warning("Font textures size: %dx%d\n", kAtlasWidth, height);
    if (height > kMaxAtlasHeight) {
        logger().error("Glyphs::Glyphs() Font texture %dx%d is too large\n", kAtlasWidth, height);
        // The metrics gathered so far are dropped as well, so no half-built state is left for
        // measuring or drawing.
        clear();
        return;
    }
    std::vector<std::uint8_t> pixels(std::size_t(kAtlasWidth) * std::size_t(height), 0);
    records.assign(std::size_t(total), GlyphRecord{});
    // Codes that no set lists keep index 0 and so show the first record, the first glyph of the
    // punctuation set.
    codeIndex.assign(std::size_t(largestCode) + 1, 0);

    // The fill: the cells, the records and the kept bitmaps.
    std::int32_t x = kMargin;
    // The first baseline lies one ascent below the top margin, so the tallest glyph begins right
    // at the margin.
    std::int32_t baseline = ascent + kMargin;
    for (const Rendered& glyph : rendered) {
        const std::int32_t advance = glyph.advance;
        // Starts a new row when the cell and its margin don't fit any more; the same glyphs wrap
        // here as in the counting pass.
        if (kAtlasWidth - x < advance + kMargin) {
            x = kMargin;
            baseline += lineHeight + kMargin;
        }
        GlyphRecord& record = records[std::size_t(recordCursor)];
        record.advance = static_cast<float>(advance);
        // The texture coordinates span the pen's advance and not the bitmap's width, so a quad as
        // wide as the advance shows the glyph unstretched.
        record.leftU = static_cast<float>(x) / kAtlasWidth;
        record.rightU = static_cast<float>(x + advance) / kAtlasWidth;
        record.topV = static_cast<float>(baseline - ascent) / static_cast<float>(height);
        // If a code is listed twice, both entries get a cell and the later one is found by the
        // lookup.
        codeIndex[glyph.code] = recordCursor++;
        // Within the atlas, and at most the cell with its margin around it: a negative
        // bearing or a glyph wider than its advance keeps its look without reaching
        // another cell or past the buffer.
        const std::int32_t left = std::max(0, x - kMargin);
        const std::int32_t right = std::min(kAtlasWidth, x + advance + kMargin);
        const std::int32_t top = std::max(0, baseline - ascent - kMargin);
        const std::int32_t bottom = std::min(height, baseline + descent + kMargin);
        // The bitmap's top left corner: left moves it sideways from the pen, and top is counted
        // upwards from the baseline, hence the subtraction.
        const std::int32_t originX = x + glyph.left;
        const std::int32_t originY = baseline - glyph.top;
        for (std::int32_t r = 0; r < glyph.rows && glyph.width > 0; ++r) {
            const std::int32_t py = originY + r;
            // Rows and columns outside the clip range are skipped one by one, so a large glyph
            // loses its outer pixels and the rest stays in place.
            if (py < top || py >= bottom)
                continue;
            const std::uint8_t* source = &kept[glyph.at + std::size_t(r) * glyph.width];
            for (std::int32_t c = 0; c < glyph.width; ++c) {
                const std::int32_t px = originX + c;
                if (px >= left && px < right)
                    pixels[std::size_t(py) * kAtlasWidth + std::size_t(px)] = source[c];
            }
        }
        x += advance + kMargin;
    }
    glyphCount = recordCursor;
    lineHeightV = static_cast<float>(lineHeight) / static_cast<float>(height);

    // Without a renderer the records are still complete: text can be measured and laid out, while
    // the drawing methods stop at the null atlas.
    if (Renderer* r = renderer()) {
        if (Texture* texture = r->createTexture()) {
            texture->mipmaps = false;
            // The atlas takes the texture before it is loaded, so that clear can release it if
            // loading fails.
            atlas.reset(texture);
            // A texture the device refuses (taller than it allows) would draw every glyph as a
            // white box: no glyphs instead.
            if (!texture->LoadTexture2D(std::uint32_t(kAtlasWidth), std::uint32_t(height),
                                        RAW_PIXELS_ALPHA, pixels.data(), true)) {
                logger().error("Glyphs::Glyphs() Font texture %dx%d could not be created\n",
                               kAtlasWidth, height);
                clear();
            }
        }
    }
}

Glyphs::~Glyphs() = default;

void Glyphs::clear() {
    // A new serial makes each TextLayout built from the old glyphs stale; Font::LayoutTextInRect
    // compares it before reusing one.
    serial = newSerial();
    glyphCount = recordCursor = largestCode = lineHeight = 0;
    lineHeightV = 0.0f;
    records.clear();
    codeIndex.clear();
    atlas.reset();
}

void Glyphs::CopyFrom(const Glyphs& other) {
    // Copying onto itself changes nothing, not even the serial, so cached layouts stay usable.
    if (&other == this)
        return;
    serial = newSerial();
    glyphCount = other.glyphCount;
    recordCursor = other.recordCursor;
    largestCode = other.largestCode;
    pixelSize = other.pixelSize;
    lineHeight = other.lineHeight;
    lineHeightV = other.lineHeightV;
    records = other.records;
    codeIndex = other.codeIndex;
    // The pixels aren't copied: both objects refer to the same atlas texture from here on.
    atlas = other.atlas;
}

std::int32_t Glyphs::recordOf(std::uint32_t code) const {
    // Codes above the largest one built fall back to record 0, just like gaps inside the table.
    return code < codeIndex.size() ? codeIndex[code] : 0;
}

const GlyphRecord& Glyphs::GetGlyph(std::uint32_t code) const {
    static const GlyphRecord none;
    // After a failed build there are no records; the blank one is returned so that callers always
    // get a valid reference.
    if (records.empty())
        return none;
    // The en dash and the curly double quotes borrow the plain hyphen and quote. Measuring and
    // drawing both come through here, so widths and pictures agree.
    if (code == 0x2013)
        code = u'-';
    else if (code == 0x201C || code == 0x201D)
        code = u'"';
    const std::int32_t index = recordOf(code);
    return index >= 0 && std::size_t(index) < records.size() ? records[std::size_t(index)]
                                                             : records[0];
}

void Glyphs::onDeviceLost() {
    if (atlas)
        atlas->onDeviceLost();
}

void Glyphs::onDeviceReset() {
    if (atlas)
        atlas->onDeviceReset();
}

// ---- Glyphs: measuring -----------------------------------------------------------------------

float Glyphs::GetTextWidth(float scale, const char16_t* text) {
    return GetTextWidthN(scale, text, std::numeric_limits<std::int32_t>::max());
}

float Glyphs::GetTextWidthN(float scale, const char16_t* text, std::int32_t count) {
    float width = 0.0f;
    if (!text)
        return width;
    // The end of the text stops the loop before count does, which is why GetTextWidth can pass the
    // largest integer.
    for (std::int32_t i = 0; i < count && text[i]; ++i)
        if (text[i] != u'\n' && isDrawable(text[i]))
            width += GetGlyph(text[i]).advance * scale;
    return width;
}

float Glyphs::GetTextWidthF(float scale, const char16_t* format, ...) {
    if (!format)
        return 0.0f;
    va_list args;
    va_start(args, format);
    const std::u16string text = vwstrprintf(format, args);
    va_end(args);
    return GetTextWidth(scale, text.c_str());
}

// ---- Glyphs: layout --------------------------------------------------------------------------

// Lays a text out in a rect as DrawTextInRect does; visit (x, y, code) sees every glyph that
// gets a cell, with its pen position.
template <class Visit>
void Glyphs::layout(float s, const char16_t* text, const Rect& rect, std::int32_t horizontal,
                    std::int32_t limit, std::int32_t vertical, float x, float y, Visit visit) {
    const float W = rect.right - rect.left;
    const float H = rect.bottom - rect.top;
    const std::size_t size = length(text);
    if (!size || W == 0.0f || H == 0.0f)
        return;
    const float lineHeightScaled = static_cast<float>(lineHeight) * s;
    // Values 0, 1 and 2 align to top, middle and bottom and replace the y passed in; any other
    // value keeps that y as the first line's top.
    if (vertical == 0 || vertical == 1 || vertical == 2) {
        // The number of lines is estimated from the total width before anything is broken: 500
        // pixels of text in a rect 200 wide count as 3 lines.
        const float lines = std::ceil(GetTextWidth(s, text) / W);
        if (vertical == 0)
            y = rect.top;
        else if (vertical == 1)
            y = rect.top + H * 0.5f - lineHeightScaled * lines * 0.5f;
        else
            y = rect.bottom - lineHeightScaled * lines;
    }
    float lineX = x;
    float offset = 0.0f;
    std::int32_t consumed = 0;
    std::size_t position = 0;
    while (position < size) {
        // Each round takes one line: first up to the next line feed or the end of the text, then
        // shortened at word breaks until it fits.
        std::size_t end = position;
        while (end < size && text[end] != u'\n')
            ++end;
        float w;
        if (end < size) {
            // Counting the line feed into the line moves position past it, so the loop goes
            // forward even on an empty line. GetTextWidthN gives it no width.
            ++end; // with its line feed
            w = GetTextWidthN(s, text + position, std::int32_t(end - position));
        } else {
            w = GetTextWidth(s, text + position);
        }
        bool rest = false;
        while (w > W) {
            std::size_t cut = end;
            // Drops breaks at the end, then the last word, so cut lands just behind an earlier
            // break. "one two three" is cut after "one two " (8 characters) and, if that is still
            // too wide, after "one " (4).
            while (cut > position && isBreak(text[cut - 1]))
                --cut;
            while (cut > position && !isBreak(text[cut - 1]))
                --cut;
            if (cut == position) {
                // One word wider than the rect: the rest of the text goes on this line.
                end = size;
                rest = true;
                break;
            }
            end = cut;
            w = GetTextWidthN(s, text + position, std::int32_t(end - position));
        }
        // Each line is aligned by its own width. Values other than 0, 1 and 2 leave lineX at the x
        // passed in.
        if (horizontal == 0)
            lineX = rect.left;
        else if (horizontal == 1)
            lineX = rect.left + W * 0.5f - w * 0.5f;
        else if (horizontal == 2)
            lineX = rect.right - w;
        float pen = 0.0f;
        for (std::size_t i = position; i < end; ++i) {
            const char16_t c = text[i];
            // Counts each character, line feeds and undrawn ones too, so limit is a position in
            // the text and not a number of cells.
            ++consumed;
            if (c != u'\n' && c != u'\r' && c != 0 && isDrawable(c)) {
                if (!visit(lineX + pen, y + offset, c))
                    return;
                pen += GetGlyph(c).advance * s;
            }
            // A limit of -1 means no limit. The test comes after the visit, so even a limit of 0
            // lets the first character through.
            if (limit != -1 && consumed >= limit)
                return;
        }
        position = end;
        // Lines move down by the fixed step and not by lineHeight, which only sets the cell's
        // height and the vertical alignment.
        offset += kLineStep * s;
        if (rest)
            break;
    }
}

// Uses the line step as the cell's height, as layout does between lines, so the bounds of several
// lines join without gaps.
void Glyphs::growBounds(Rect& out, float x, float y, std::uint32_t code, float s) const {
    out.left = std::min(out.left, x);
    out.top = std::min(out.top, y);
    out.right = std::max(out.right, x + GetGlyph(code).advance * s);
    out.bottom = std::max(out.bottom, y + kLineStep * s);
}

Rect Glyphs::MeasureTextInRect(float s, const char16_t* text, const Rect& rect,
                               std::int32_t horizontal, std::int32_t limit) {
    if (!length(text) || flat(rect))
        return anchorPoint(rect, horizontal);
    Rect out = windowBounds();
    // Vertical alignment is fixed to 1, the middle, so the x and y passed in matter only where
    // horizontal is none of 0, 1 and 2.
    layout(s, text, rect, horizontal, limit, 1, rect.left, rect.top,
           [&](float x, float y, std::uint32_t code) {
               growBounds(out, x, y, code, s);
               return true;
           });
    return out;
}

void Glyphs::LayoutTextInRect(float s, const char16_t* text, const Rect& rect,
                              std::int32_t horizontal, std::int32_t limit, TextLayout& out) {
    // Clearing keeps the vector's memory, so laying out a text of similar length again needs no
    // allocation.
    out.cells.clear();
    if (!length(text) || flat(rect)) {
        out.bounds = anchorPoint(rect, horizontal);
        return;
    }
    out.bounds = windowBounds();
    // The same layout run fills the cells and the bounds, so the bounds fit the stored positions
    // without a second pass.
    layout(s, text, rect, horizontal, limit, 1, rect.left, rect.top,
           [&](float x, float y, std::uint32_t code) {
               out.cells.push_back({x, y, code});
               growBounds(out.bounds, x, y, code, s);
               return true;
           });
}

Rect Glyphs::MeasureGlyphInRect(float s, const char16_t* text, const Rect& rect,
                                std::int32_t count) {
    if (!length(text) || flat(rect))
        return anchorPoint(rect, 1);
    Rect out = windowBounds();
    layout(s, text, rect, 1, count, 1, rect.left, rect.top,
           [&](float x, float y, std::uint32_t code) {
               // Each cell overwrites the one before, so what remains is the last cell visited:
               // the one at character count, or the nearest drawn one before it if that character
               // has no cell.
               out = {x, y, x + GetGlyph(code).advance * s, y + kLineStep * s};
               return true;
           });
    return out;
}

// ---- Glyphs: drawing ------------------------------------------------------------------------

void Glyphs::BuildGlyphQuad(std::uint16_t first, ScreenVertex* v, std::uint16_t* indices, float x,
                            float y, float s, std::uint32_t code) const {
    const GlyphRecord& g = GetGlyph(code);
    const float right = x + g.advance * s;
    const float bottom = y + static_cast<float>(lineHeight) * s;
    const float bottomV = g.topV + lineHeightV;
    // Corner order is top left, top right, bottom left, bottom right. The triangles 0 1 2 and 3 2
    // 1 share the diagonal between corners 1 and 2.
    v[0] = {x, y, 0.0f, g.leftU, g.topV};
    v[1] = {right, y, 0.0f, g.rightU, g.topV};
    v[2] = {x, bottom, 0.0f, g.leftU, bottomV};
    v[3] = {right, bottom, 0.0f, g.rightU, bottomV};
    const std::uint16_t order[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        indices[i] = static_cast<std::uint16_t>(first + order[i]);
}

void Glyphs::emit(std::uint32_t colour, const ScreenVertex* vertices, std::int32_t vertexCount,
                  const std::uint16_t* indices, std::int32_t indexCount, bool copyIndices) {
    Renderer* r = renderer();
    // A text without a drawn cell ends here, so no empty chunk is allocated.
    if (!r || vertexCount == 0)
        return;
    Geometry* chunk = r->allocChunk();
    // Callers that build in the reused line or rect buffers ask for a copy of the indices;
    // DrawGlyph3D passes a constant table that stays in place and needs none.
    chunk->setIndexData(indices, false, indexCount, copyIndices);
    chunk->setVertexData(vertices, kScreenVertexFvf, sizeof(ScreenVertex), vertexCount, true);
    ScreenMaterial material;
    material.colour = colour;
    material.texture = atlas.get();
    material.litMaterial = true;
    applyScreenMaterial(*chunk, material);
    chunk->draw(PRIMITIVE_TRIANGLE_LIST);
}

void Glyphs::drawLine(std::uint32_t colour, float x, float y, float s, const char16_t* text,
                      const Rect* clip) {
    const std::size_t size = length(text);
    if (!size || !atlas || glyphCount == 0)
        return;
    // Indices are 16 bits wide: 16383 cells have 65532 vertices, so the highest index is 65531 and
    // still fits. Longer texts are cut off there.
    const std::size_t most = std::min(size, kMaxLineCells);
    if (g_lineVertices.size() < most * 4) {
        g_lineVertices.resize(most * 4);
        g_lineIndices.resize(most * 6);
    }
    // Taken only after the resize above, which may have moved the buffers.
    ScreenVertex* vertices = g_lineVertices.data();
    std::uint16_t* indices = g_lineIndices.data();
    std::int32_t cells = 0;
    float pen = x;
    for (std::size_t i = 0; i < size && std::size_t(cells) < most; ++i) {
        const char16_t c = text[i];
        // Line feeds and undrawn characters neither take a cell nor move the pen, so the whole
        // text stays on one line.
        if (c == u'\n' || c == u'\r' || !isDrawable(c))
            continue;
        ScreenVertex* v = &vertices[std::size_t(cells) * 4];
        BuildGlyphQuad(static_cast<std::uint16_t>(cells * 4), v, &indices[std::size_t(cells) * 6],
                       pen, y, s, c);
        if (clip) {
            bool cornerInside = false;
            for (int k = 0; k < 4; ++k)
                cornerInside |= v[k].x >= clip->left && v[k].x <= clip->right &&
                                v[k].y >= clip->top && v[k].y <= clip->bottom;
            // The line ends at the first cell with no corner inside the clip rect, and that cell
            // isn't counted. A cell that is partly inside is kept whole, so glyphs aren't cut at
            // the edge.
            if (!cornerInside)
                break;
        }
        pen += GetGlyph(c).advance * s;
        ++cells;
    }
    emit(colour, vertices, cells * 4, indices, cells * 6, true);
}

void Glyphs::DrawText(std::uint32_t colour, float x, float y, float s, const char16_t* text) {
    drawLine(colour, x, y, s, text, nullptr);
}

void Glyphs::DrawTextF(std::uint32_t colour, float x, float y, float s, const char16_t* format,
                       ...) {
    if (!format || !*format)
        return;
    va_list args;
    va_start(args, format);
    const std::u16string text = vwstrprintf(format, args);
    va_end(args);
    drawLine(colour, x, y, s, text.c_str(), nullptr);
}

void Glyphs::DrawTextClipped(std::uint32_t colour, float x, float y, float s, const char16_t* text,
                             const Rect& clip) {
    drawLine(colour, x, y, s, text, &clip);
}

void Glyphs::DrawTextInRect(std::uint32_t colour, float x, float y, float s, const char16_t* text,
                            const Rect& rect, std::int32_t horizontal, std::int32_t limit,
                            std::int32_t vertical) {
    if (!atlas || glyphCount == 0)
        return;
    std::int32_t cells = 0;
    layout(s, text, rect, horizontal, limit, vertical, x, y,
           [&](float cx, float cy, std::uint32_t code) {
               // Returning false makes layout stop at once, which keeps the static buffers from
               // overflowing; the cells gathered so far are still drawn.
               if (cells >= kMaxTextCells)
                   return false;
               BuildGlyphQuad(static_cast<std::uint16_t>(cells * 4), &g_rectVertices[cells * 4],
                              &g_rectIndices[cells * 6], cx, cy, s, code);
               ++cells;
               return true;
           });
    emit(colour, g_rectVertices, cells * 4, g_rectIndices, cells * 6, true);
}

void Glyphs::DrawLayout(std::uint32_t colour, const TextLayout& laidOut, float dx, float dy) {
    if (!atlas || glyphCount == 0)
        return;
    // The same cap as in DrawTextInRect, since a TextLayout can hold more cells than the static
    // buffers.
    const auto cells =
        static_cast<std::int32_t>(std::min(laidOut.cells.size(), std::size_t(kMaxTextCells)));
    for (std::int32_t i = 0; i < cells; ++i) {
        const TextLayout::Cell& cell = laidOut.cells[std::size_t(i)];
        // Position, scale and code come from the stored layout, so moving a text by dx and dy
        // needs no new line breaking; the shadow and outline passes rely on this.
        BuildGlyphQuad(static_cast<std::uint16_t>(i * 4), &g_rectVertices[i * 4],
                       &g_rectIndices[i * 6], cell.x + dx, cell.y + dy, laidOut.scale, cell.code);
    }
    emit(colour, g_rectVertices, cells * 4, g_rectIndices, cells * 6, true);
}

void Glyphs::DrawGlyph3D(std::uint32_t colour, const Vector3f& pen, const Vector3f& along,
                         const Vector3f& down, std::uint32_t code) {
    if (!atlas)
        return;
    const GlyphRecord& g = GetGlyph(code);
    // along and down are unit vectors when called from DrawText3D, so one atlas pixel becomes one
    // unit of space.
    const Vector3f topRight = pen + along * g.advance;
    const Vector3f bottomLeft = pen + down * static_cast<float>(lineHeight);
    const Vector3f bottomRight = topRight + down * static_cast<float>(lineHeight);
    const float bottomV = g.topV + lineHeightV;
    // The corners run bottom right, top right, bottom left, top left, and each carries its own
    // texture coordinates; the index table below joins them into two triangles.
    const ScreenVertex vertices[4] = {
        {bottomRight.x, bottomRight.y, bottomRight.z, g.rightU, bottomV},
        {topRight.x, topRight.y, topRight.z, g.rightU, g.topV},
        {bottomLeft.x, bottomLeft.y, bottomLeft.z, g.leftU, bottomV},
        {pen.x, pen.y, pen.z, g.leftU, g.topV}};
    static const std::uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    emit(colour, vertices, 4, indices, 6, false);
}

void Glyphs::DrawText3D(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                        const char16_t* text) {
    if (!text)
        return;
    // Text starts at p1 and runs towards p0, with p2 below p0. For p1 = (0, 0, 0), p0 = (100, 0,
    // 0) and p2 = (100, -50, 0), along is (1, 0, 0) and down is (0, -1, 0). The points give
    // directions only: the text isn't scaled to fit between them.
    const Vector3f along = (p0 - p1).normalized();
    const Vector3f down = (p2 - p0).normalized();
    Vector3f pen = p1;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'\n' || *p == u'\r' || !isDrawable(*p))
            continue;
        // Each glyph is a draw call of its own, in opaque white.
        DrawGlyph3D(0xFFFFFFFF, pen, along, down, *p);
        pen += along * GetGlyph(*p).advance;
    }
}

// ---- Font -----------------------------------------------------------------------------------

Font::Font(Glyphs* glyphs, const char* name) : glyphs(glyphs), name(name ? name : "") {}

// The copy refers to the same Glyphs as the original; no atlas is built for it.
Font::Font(const Font& other)
    : colour(other.colour), outlineColour(other.outlineColour), outlineWidth(other.outlineWidth),
      shadowColour(other.shadowColour), shadowOffset(other.shadowOffset), glyphs(other.glyphs),
      name(other.name), size(other.size) {}

float Font::GetScale() const {
    const std::int32_t atlasSize = glyphs ? glyphs->getPixelSize() : 0;
    // A font of size 24 on an atlas built at 48 pixels gives 0.5. Without glyphs or a known atlas
    // size the scale is 1.
    return atlasSize > 0 ? static_cast<float>(size) / static_cast<float>(atlasSize) : 1.0f;
}

float Font::GetEffectiveScale() const {
    // Sizes are meant for a window 768 pixels high, so text keeps its share of the height: a scale
    // of 0.5 becomes 0.703125 at 1080.
    return GetScale() * static_cast<float>(DeviceManager::getInstance().getHeight()) / 768.0f;
}

float Font::GetLineHeight() const {
    return glyphs ? glyphs->GetLineHeight(GetEffectiveScale()) : 0.0f;
}

float Font::GetTextWidthF(const char16_t* format, ...) {
    if (!glyphs || !format)
        return 0.0f;
    va_list args;
    va_start(args, format);
    const std::u16string text = vwstrprintf(format, args);
    va_end(args);
    return glyphs->GetTextWidth(GetEffectiveScale(), text.c_str());
}

float Font::GetLiteralTextWidth(const char16_t* text) {
    if (!glyphs || !text)
        return 0.0f;
    // "%%" is reduced to a single "%" first, so the width matches the text as a format call would
    // show it.
    return glyphs->GetTextWidth(GetEffectiveScale(), formatWithoutArguments(text).c_str());
}

void Font::DrawText(float x, float y, const char16_t* text) {
    if (!glyphs)
        return;
    const float s = GetEffectiveScale();
    // Shadow first, then outline, then the text itself, so that each lands on top of the one
    // before. The offsets are window pixels and don't grow with the scale.
    if (shadowOffset != 0.0f)
        glyphs->DrawText(shadowColour, x, y + shadowOffset, s, text);
    if (outlineWidth != 0.0f) {
        const float w = outlineWidth;
        // The outline is the same text drawn four times, moved by w to the left, right, down and
        // up.
        glyphs->DrawText(outlineColour, x - w, y, s, text);
        glyphs->DrawText(outlineColour, x + w, y, s, text);
        glyphs->DrawText(outlineColour, x, y + w, s, text);
        glyphs->DrawText(outlineColour, x, y - w, s, text);
    }
    glyphs->DrawText(colour, x, y, s, text);
}

void Font::DrawTextF(float x, float y, const char16_t* format, ...) {
    if (!glyphs || !format)
        return;
    va_list args;
    va_start(args, format);
    const std::u16string text = vwstrprintf(format, args);
    va_end(args);
    const float s = GetEffectiveScale();
    // Formatted text gets a shadow but no outline; outlineWidth has no effect here.
    if (shadowOffset != 0.0f)
        glyphs->DrawText(shadowColour, x, y + shadowOffset, s, text.c_str());
    glyphs->DrawText(colour, x, y, s, text.c_str());
}

void Font::DrawTextClipped(float x, float y, const char16_t* text, const Rect& clip) {
    if (!glyphs)
        return;
    const float s = GetEffectiveScale();
    // The shadow is held to the same clip rect as the text, so it can end a glyph earlier or
    // later.
    if (shadowOffset != 0.0f)
        glyphs->DrawTextClipped(shadowColour, x, y + shadowOffset, s, text, clip);
    glyphs->DrawTextClipped(colour, x, y, s, text, clip);
}

void Font::DrawTextInRect(float x, float y, const char16_t* text, std::int32_t horizontal,
                          std::int32_t limit, std::int32_t vertical, const Rect& rect) {
    if (!glyphs)
        return;
    const float s = GetEffectiveScale();
    // The extra passes fade with the text.
    const std::uint32_t alpha = colour & 0xFF000000u;
    if (shadowOffset != 0.0f) {
        // The rect moves together with y, because layout takes the line's height from one or the
        // other depending on vertical.
        const Rect moved{rect.left, rect.top + shadowOffset, rect.right,
                         rect.bottom + shadowOffset};
        // Keeps the shadow's colour but takes the text's alpha: with colour 0x80FFFFFF, a shadow
        // of 0xFF000000 is drawn as 0x80000000.
        glyphs->DrawTextInRect((shadowColour & 0xFFFFFFu) | alpha, x, y + shadowOffset, s, text,
                               moved, horizontal, limit, vertical);
    }
    if (outlineWidth != 0.0f) {
        const float w = outlineWidth;
        const std::uint32_t c = (outlineColour & 0xFFFFFFu) | alpha;
        // These passes get their shift through the rect, which sets the position when horizontal
        // and vertical are each 0, 1 or 2.
        const Rect moves[4] = {{rect.left - w, rect.top, rect.right - w, rect.bottom},
                               {rect.left + w, rect.top, rect.right + w, rect.bottom},
                               {rect.left, rect.top - w, rect.right, rect.bottom - w},
                               {rect.left, rect.top + w, rect.right, rect.bottom + w}};
        for (const Rect& moved : moves)
            glyphs->DrawTextInRect(c, 0.0f, 0.0f, s, text, moved, horizontal, limit, vertical);
    }
    glyphs->DrawTextInRect(colour, x, y, s, text, rect, horizontal, limit, vertical);
}

const TextLayout& Font::LayoutTextInRect(TextLayout& laidOut, const char16_t* text,
                                         std::int32_t horizontal, std::int32_t limit,
                                         const Rect& rect) {
    const float s = GetEffectiveScale();
    const DeviceManager& device = DeviceManager::getInstance();
    const std::u16string_view shown = text ? std::u16string_view(text) : std::u16string_view();
    const std::uint64_t serial = glyphs ? glyphs->getSerial() : 0;
    // The stored layout is reused only if everything the positions and bounds depend on is
    // unchanged. The window's size counts because the scale follows its height and the bounds
    // start from it. Colour isn't compared, as it is applied when drawing. Serial 0, a font
    // without glyphs, never matches.
    if (serial != 0 && laidOut.glyphsSerial == serial && laidOut.scale == s &&
        !(laidOut.rect != rect) && laidOut.horizontal == horizontal && laidOut.limit == limit &&
        laidOut.windowWidth == device.getWidth() && laidOut.windowHeight == device.getHeight() &&
        laidOut.text == shown)
        return laidOut;
    // From here the record describes the new request; each value compared above has to be stored,
    // or the next call would reuse stale cells.
    laidOut.glyphsSerial = serial;
    laidOut.scale = s;
    laidOut.rect = rect;
    laidOut.horizontal = horizontal;
    laidOut.limit = limit;
    laidOut.windowWidth = device.getWidth();
    laidOut.windowHeight = device.getHeight();
    laidOut.text.assign(shown);
    // Counts real layouts only; a call answered from the stored one returns before this.
    ++laidOut.layouts;
    if (glyphs) {
        glyphs->LayoutTextInRect(s, text, rect, horizontal, limit, laidOut);
    } else {
        // Old cells are removed too, so a layout made with earlier glyphs can't be drawn by
        // mistake.
        laidOut.cells.clear();
        laidOut.bounds = {};
    }
    return laidOut;
}

// Draws cells already placed by LayoutTextInRect. Their codes are looked up in this font's atlas,
// so the layout should come from a font with the same glyphs.
void Font::DrawLayout(const TextLayout& laidOut) {
    if (!glyphs)
        return;
    // The extra passes fade with the text, as in DrawTextInRect.
    const std::uint32_t alpha = colour & 0xFF000000u;
    if (shadowOffset != 0.0f)
        glyphs->DrawLayout((shadowColour & 0xFFFFFFu) | alpha, laidOut, 0.0f, shadowOffset);
    if (outlineWidth != 0.0f) {
        const float w = outlineWidth;
        const std::uint32_t c = (outlineColour & 0xFFFFFFu) | alpha;
        // All passes share one set of cells and differ only in offset and colour, so a text with
        // shadow and outline is laid out once.
        glyphs->DrawLayout(c, laidOut, -w, 0.0f);
        glyphs->DrawLayout(c, laidOut, w, 0.0f);
        glyphs->DrawLayout(c, laidOut, 0.0f, -w);
        glyphs->DrawLayout(c, laidOut, 0.0f, w);
    }
    glyphs->DrawLayout(colour, laidOut, 0.0f, 0.0f);
}

Rect Font::MeasureTextInRect(const Rect& rect, const char16_t* text, std::int32_t horizontal,
                             std::int32_t limit) {
    // A font without glyphs gives an empty rect, unlike an empty text, which gives the alignment's
    // anchor point.
    return glyphs ? glyphs->MeasureTextInRect(GetEffectiveScale(), text, rect, horizontal, limit)
                  : Rect{};
}

Rect Font::MeasureGlyphInRect(const Rect& rect, const char16_t* text, std::int32_t count) {
    return glyphs ? glyphs->MeasureGlyphInRect(GetEffectiveScale(), text, rect, count) : Rect{};
}

void Font::DrawText3D(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                      const char16_t* text) {
    if (glyphs)
        glyphs->DrawText3D(p0, p1, p2, text);
}

// ---- The content manager's font loader -----------------------------------------------------

namespace {

// Lets the content manager handle fonts through IContent. The casts below hold as long as the
// objects passed in are Glyphs, which is what loadFont creates.
class GuiFontLoader : public FontLoader {
public:
    Glyphs* loadFont(ResourceData& resource, std::int32_t pixelSize) override {
        // Never null: a build that fails still gives an object, one that draws nothing. The caller
        // takes over the new object.
        return new Glyphs(resource, pixelSize);
    }
    std::int32_t getPixelSize(IContent* font) override {
        return static_cast<Glyphs*>(font)->getPixelSize();
    }
    void copyFont(IContent* target, IContent* source) override {
        // Replaces the target's contents in place, so Font objects that point at it see the new
        // glyphs and, through the new serial, lay their texts out again.
        static_cast<Glyphs*>(target)->CopyFrom(*static_cast<Glyphs*>(source));
    }
    void releaseTexture(IContent* font) override { static_cast<Glyphs*>(font)->onDeviceLost(); }
    void restoreTexture(IContent* font) override { static_cast<Glyphs*>(font)->onDeviceReset(); }
};

} // namespace

Glyphs* loadFontGlyphs(const std::string& path, std::int32_t pixelSize) {
    return ContentManager::getInstance().LoadFont(path, pixelSize);
}

void registerFontContent() {
    // Static because the content manager is given only its address and goes on using it after this
    // function returns. A second call sets the same loader again.
    static GuiFontLoader loader;
    ContentManager::getInstance().setFontLoader(&loader);
}

} // namespace ruvo::GUI
