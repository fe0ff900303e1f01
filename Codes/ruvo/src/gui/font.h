// Fonts. ruvo::GUI::Glyphs turns one TrueType or OpenType font into a single 8-bit alpha texture
// 1024 pixels wide, the glyph atlas, holding every character the game can show at one pixel
// size, with the tables that find each character's cell; it measures and draws UTF-16 text
// with it. ruvo::GUI::Font is a styled view of a Glyphs: text colour, display size, outline and
// shadow; it scales text with the window height (a font of its atlas's size draws at scale 1 in
// a 768-pixel-high window) and draws each text in passes (shadow, outline, text).
//
// Atlases are content of the content manager (LoadFont, by font file and pixel size); fonts come
// from the skins' font records. All text is drawn in window pixels on the main thread, during
// the GUI pass, as pooled geometry: one chunk per text and pass (one per glyph in 3-D).
//
// Layout rules the screens rely on: lines advance by 32 pixels times the scale, not by the line
// height; a text centred vertically counts its lines as its whole width over the rect's width;
// one call draws at most 2730 cells. A code in none of the atlas's character lists shows the
// first record (U+00A1); a character the font file lacks shows the font's missing-glyph picture.
// Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom; a
// character limit of -1 means none.
#pragma once

#include "core/rect.h"
#include "core/vector.h"
#include "gui/text_layout.h"
#include "resource/content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class ResourceData;
class Texture;
} // namespace ruvo

namespace ruvo::GUI {

struct ScreenVertex;

struct GlyphRecord {
    float leftU = 0.0f;
    float rightU = 0.0f;
    float topV = 0.0f;    // the top of the glyph's line cell
    float advance = 0.0f; // pixels at the rendered size
};

// The most cells one text in a rect can draw.
constexpr std::int32_t kMaxTextCells = 2730;
// The atlas width.
constexpr std::int32_t kAtlasWidth = 1024;

class Glyphs : public IContent {
public:
    // An atlas without glyphs: measures every text as 0 and draws nothing.
    Glyphs();
    // Builds the atlas for the current language (logged failures leave no glyphs).
    Glyphs(ResourceData& resource, std::int32_t pixelSize);
    ~Glyphs() override;

    virtual float GetTextWidth(float scale, const char16_t* text);
    virtual float GetTextWidthF(float scale, const char16_t* format, ...);
    virtual float GetTextWidthN(float scale, const char16_t* text, std::int32_t count);

    // Takes the other's tables and shares its atlas.
    void CopyFrom(const Glyphs& other);
    // The record of a code (en dash as "-", curly double quotes as the straight one).
    const GlyphRecord& GetGlyph(std::uint32_t code) const;
    float GetLineHeight(float scale) const { return static_cast<float>(lineHeight) * scale; }

    // One line from the pen (x, y).
    void DrawText(std::uint32_t colour, float x, float y, float scale, const char16_t* text);
    void DrawTextF(std::uint32_t colour, float x, float y, float scale, const char16_t* format,
                   ...);
    // One line, ending at the first glyph with no corner inside clip.
    void DrawTextClipped(std::uint32_t colour, float x, float y, float scale, const char16_t* text,
                         const Rect& clip);
    // Wrapped and aligned in rect.
    void DrawTextInRect(std::uint32_t colour, float x, float y, float scale, const char16_t* text,
                        const Rect& rect, std::int32_t horizontal, std::int32_t limit,
                        std::int32_t vertical);
    // The bounding rect of the cells DrawTextInRect would lay out, centred vertically.
    Rect MeasureTextInRect(float scale, const char16_t* text, const Rect& rect,
                           std::int32_t horizontal, std::int32_t limit);
    // The cell of the last glyph among the first count characters, centred both ways.
    Rect MeasureGlyphInRect(float scale, const char16_t* text, const Rect& rect,
                            std::int32_t count);
    // The cells of text in rect, centred vertically, and their bounds, as MeasureTextInRect
    // gives them (the layout's key is the caller's).
    void LayoutTextInRect(float scale, const char16_t* text, const Rect& rect,
                          std::int32_t horizontal, std::int32_t limit, TextLayout& out);
    // A laid-out text moved by (dx, dy), as DrawTextInRect would draw it in the rect moved so.
    void DrawLayout(std::uint32_t colour, const TextLayout& layout, float dx, float dy);
    // Text on a 3-D quad: along P1 -> P0, down P0 -> P2, unscaled, white.
    void DrawText3D(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                    const char16_t* text);
    void DrawGlyph3D(std::uint32_t colour, const Vector3f& pen, const Vector3f& along,
                     const Vector3f& down, std::uint32_t code);
    // One 2-D cell: four vertices from vertices[0] and six indices numbered from first.
    void BuildGlyphQuad(std::uint16_t first, ScreenVertex* vertices, std::uint16_t* indices,
                        float x, float y, float scale, std::uint32_t code) const;

    std::int32_t getGlyphCount() const { return glyphCount; }
    std::int32_t getLargestCode() const { return largestCode; }
    std::int32_t getPixelSize() const { return pixelSize; }
    std::int32_t getLineHeight() const { return lineHeight; }
    float getLineHeightV() const { return lineHeightV; }
    // Unique to these tables: every atlas gets its own, and a new one when CopyFrom or a failed
    // build replaces them, so a layout made over other tables is never taken for current.
    std::uint64_t getSerial() const { return serial; }
    Texture* getAtlas() const { return atlas.get(); }
    // The record number of a code; 0 for codes in no list.
    std::int32_t recordOf(std::uint32_t code) const;
    bool isDrawable(std::uint32_t code) const {
        return glyphCount > 0 && code <= static_cast<std::uint32_t>(largestCode);
    }

    void onDeviceLost();
    void onDeviceReset();

private:
    template <class Visit>
    void layout(float scale, const char16_t* text, const Rect& rect, std::int32_t horizontal,
                std::int32_t limit, std::int32_t vertical, float x, float y, Visit visit);
    void drawLine(std::uint32_t colour, float x, float y, float scale, const char16_t* text,
                  const Rect* clip);
    // One chunk of text geometry in the text material; vertices are copied, indices when asked.
    void emit(std::uint32_t colour, const ScreenVertex* vertices, std::int32_t vertexCount,
              const std::uint16_t* indices, std::int32_t indexCount, bool copyIndices);
    void clear();
    // MeasureTextInRect's bounds grown by one cell.
    void growBounds(Rect& bounds, float x, float y, std::uint32_t code, float scale) const;

    std::uint64_t serial;
    std::int32_t glyphCount = 0;
    std::vector<GlyphRecord> records;
    std::int32_t recordCursor = 0;
    std::vector<std::int32_t> codeIndex; // largest code + 1 entries
    std::int32_t largestCode = 0;
    std::shared_ptr<Texture> atlas; // shared with the copies made by CopyFrom
    std::int32_t pixelSize = 0;
    std::int32_t lineHeight = 0;
    float lineHeightV = 0.0f;
};

class Font {
public:
    Font(Glyphs* glyphs, const char* name);
    Font(const Font& other);
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    void SetSize(std::int32_t value) { size = value; }
    std::int32_t GetSize() const { return size; }
    // size / the atlas's pixel size, taken as the atlas is now: the content manager may have
    // rebuilt the shared atlas larger since (1 with no atlas).
    float GetScale() const;
    // scale x window height / 768.
    float GetEffectiveScale() const;
    float GetLineHeight() const;
    float GetTextWidthF(const char16_t* format, ...);
    // The width of a text as shown, taken as a format without arguments.
    float GetLiteralTextWidth(const char16_t* text);
    void DrawText(float x, float y, const char16_t* text);
    void DrawTextF(float x, float y, const char16_t* format, ...);
    void DrawTextClipped(float x, float y, const char16_t* text, const Rect& clip);
    void DrawTextInRect(float x, float y, const char16_t* text, std::int32_t horizontal,
                        std::int32_t limit, std::int32_t vertical, const Rect& rect);
    Rect MeasureTextInRect(const Rect& rect, const char16_t* text, std::int32_t horizontal,
                           std::int32_t limit);
    Rect MeasureGlyphInRect(const Rect& rect, const char16_t* text, std::int32_t count);
    void DrawText3D(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                    const char16_t* text);
    // Lays text out in rect into layout, centred vertically, unless layout already holds that
    // text there at these glyphs and this effective scale and window size; returns layout.
    const TextLayout& LayoutTextInRect(TextLayout& layout, const char16_t* text,
                                       std::int32_t horizontal, std::int32_t limit,
                                       const Rect& rect);
    // DrawTextInRect's passes (shadow, outline, text) over one layout.
    void DrawLayout(const TextLayout& layout);

    Glyphs* GetGlyphs() const { return glyphs; }
    const std::string& GetName() const { return name; }

    std::uint32_t colour = 0xFFFFFFFF; // alpha in the high byte
    std::uint32_t outlineColour = 0xFF000000;
    float outlineWidth = 0.0f; // pixels; 0: no outline
    std::uint32_t shadowColour = 0xFF000000;
    float shadowOffset = 0.0f; // pixels downwards; 0: no shadow

private:
    Glyphs* glyphs = nullptr; // the content manager's
    std::string name;
    std::int32_t size = 16;
};

// A format filled in without arguments: "%%" gives "%", every other directive stays as written
// (texts from layouts and skins are formats that no argument list goes with).
std::u16string formatWithoutArguments(const char16_t* format);

// The content manager's glyphs of a font file at a pixel size (null when the file is missing).
Glyphs* loadFontGlyphs(const std::string& path, std::int32_t pixelSize);
// Makes the GUI the content manager's font loader (done by every menu manager).
void registerFontContent();

} // namespace ruvo::GUI
