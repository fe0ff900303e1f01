// Glyph atlases of the store's fonts at 16, 32 and 48 pixels, for the default character lists
// (DejaVu Sans) and, where the store has its face, the Japanese ones (the base lists from
// DejaVu Sans, the Japanese list from "store/fonts/ume.ttf"), on the GL renderer:
// - the whole build (measuring, rendering, filling, the atlas texture);
// - as the yardstick, one FreeType pass over the same characters (the faces opened and sized,
//   every glyph looked up, loaded and rendered once) plus the upload of an atlas texture of the
//   same size.
// Ratios build / (pass + upload) are printed last.
#include "core/device_manager.h"
#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "gui/font.h"
#include "gui/glyph_sets.h"
#include "locale_table.h"
#include "resource/data.h"
#include "resource/locale_manager.h"

#include "bench_support.h"
#include "gl_bench_support.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kBaseFont = "store/fonts/DejaVuSans.ttf";
constexpr const char* kJapaneseFont = "store/fonts/ume.ttf";

std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The locale manager with English and Japanese, the one asked for selected.
bool useLanguage(const char* language) {
    tools::LocaleTable table;
    std::string error, bytes;
    if (!tools::parseLocaleSource("[English]\nhello = Hello\n[Japanese]\nhello = Konnichiwa\n",
                                  table, error) ||
        !tools::encodeLocaleTable(table, bytes, error))
        return false;
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    ruvo::ResourceData resource("store/MTF_1.0", copy, std::int32_t(bytes.size()), 0);
    ruvo::LocaleManager::getInstance().loadFromResource(resource);
    return ruvo::LocaleManager::getInstance().setLanguage(language);
}

// The sample font's bytes as a resource named like its file.
std::unique_ptr<ruvo::ResourceData> fontResource(const std::string& bytes) {
    char* copy = new char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    return std::make_unique<ruvo::ResourceData>(kBaseFont, copy, std::int32_t(bytes.size()), 0);
}

struct Case {
    bool japanese;
    int size;
};

Case caseOf(const benchmark::State& state) {
    return {state.range(0) != 0, int(state.range(1))};
}

// The renderer, the language and the font's bytes for a case; ok false (with the benchmark
// skipped) when any is missing.
struct Setting {
    explicit Setting(benchmark::State& state) : gl(1024, 768, false), bytes(fileBytes(kBaseFont)) {
        if (!gl.gl) {
            state.SkipWithError("no GL device");
            return;
        }
        if (bytes.empty()) {
            state.SkipWithError("no DejaVu Sans in the store");
            return;
        }
        if (caseOf(state).japanese && !std::filesystem::exists(kJapaneseFont)) {
            state.SkipWithError("no Japanese face in the store");
            return;
        }
        if (!useLanguage(caseOf(state).japanese ? "Japanese" : "English")) {
            state.SkipWithError("no locale table");
            return;
        }
        ok = true;
    }
    ~Setting() { useLanguage("English"); }
    benchsupport::GlRenderer gl;
    std::string bytes;
    bool ok = false;
};

void AtlasBuild(benchmark::State& state) {
    Setting setting(state);
    if (!setting.ok)
        return;
    std::unique_ptr<ruvo::ResourceData> resource = fontResource(setting.bytes);
    std::int32_t glyphs = 0;
    std::uint32_t height = 0;
    for (auto _ : state) {
        ruvo::GUI::Glyphs atlas(*resource, caseOf(state).size);
        glyphs = atlas.getGlyphCount();
        height = atlas.getAtlas() ? atlas.getAtlas()->height : 0;
    }
    state.counters["glyphs"] = double(glyphs);
    state.counters["atlas_height"] = double(height);
}

// One FreeType pass: the faces from the same bytes and file, sized, every character of the
// case's lists rendered once; returns the atlas height the builder would choose.
std::uint32_t freeTypePass(const std::string& bytes, const Case& c) {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    if (FT_Init_FreeType(&library) != 0)
        return 0;
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                       FT_Long(bytes.size()), 0, &faces[0]);
    std::vector<std::pair<ruvo::GUI::GlyphSet, int>> lists = {{ruvo::GUI::punctuationSet(), 0},
                                                              {ruvo::GUI::latinSet(), 0}};
    if (c.japanese) {
        FT_New_Face(library, kJapaneseFont, 0, &faces[1]);
        if (faces[1])
            FT_Select_Charmap(faces[1], FT_ENCODING_UNICODE);
        lists.push_back({ruvo::GUI::japaneseSet(), 1});
    } else {
        lists.push_back({ruvo::GUI::cyrillicSet(), 0});
        lists.push_back({ruvo::GUI::accentedSet(), 0});
    }
    int rows = 1, room = 1021, ascent = 0, descent = 0;
    for (FT_Face face : faces)
        if (face)
            FT_Set_Pixel_Sizes(face, FT_UInt(c.size), 0);
    for (const auto& [list, index] : lists) {
        FT_Face face = faces[index];
        if (!face)
            continue;
        for (std::size_t i = 0; i < list.count; ++i) {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, list.codes[i]), FT_LOAD_DEFAULT);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            ascent = std::max(ascent, face->glyph->bitmap_top);
            descent = std::max(descent, int(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
            const int need = int(face->glyph->advance.x >> 6) + 3;
            if (need > room) {
                ++rows;
                room = 1021;
            }
            room -= need;
        }
    }
    for (FT_Face face : faces)
        if (face)
            FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::uint32_t height = 16;
    while (height < std::uint32_t((ascent + descent + 3) * rows + 3))
        height *= 2;
    return height;
}

void uploadAtlas(ruvo::Renderer& renderer, const std::vector<std::uint8_t>& pixels,
                 std::uint32_t height) {
    std::unique_ptr<ruvo::Texture> texture(renderer.createTexture());
    texture->mipmaps = false;
    texture->LoadTexture2D(1024, height, ruvo::RAW_PIXELS_ALPHA, pixels.data(), true);
}

void FreeTypePassAndUpload(benchmark::State& state) {
    Setting setting(state);
    if (!setting.ok)
        return;
    const std::uint32_t height = freeTypePass(setting.bytes, caseOf(state));
    const std::vector<std::uint8_t> pixels(std::size_t(1024) * height, 0x80);
    for (auto _ : state) {
        freeTypePass(setting.bytes, caseOf(state));
        uploadAtlas(*setting.gl.renderer, pixels, height);
    }
    state.counters["atlas_height"] = double(height);
}

void FreeTypePass(benchmark::State& state) {
    Setting setting(state);
    if (!setting.ok)
        return;
    for (auto _ : state)
        freeTypePass(setting.bytes, caseOf(state));
}

void AtlasUpload(benchmark::State& state) {
    Setting setting(state);
    if (!setting.ok)
        return;
    const std::uint32_t height = freeTypePass(setting.bytes, caseOf(state));
    const std::vector<std::uint8_t> pixels(std::size_t(1024) * height, 0x80);
    for (auto _ : state)
        uploadAtlas(*setting.gl.renderer, pixels, height);
}

void cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"japanese", "size"});
    for (int japanese : {0, 1})
        for (int size : {16, 32, 48})
            b->Args({japanese, size});
    b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", benchsupport::minimum);
}

BENCHMARK(AtlasBuild)->Apply(cases);
BENCHMARK(FreeTypePassAndUpload)->Apply(cases);
BENCHMARK(FreeTypePass)->Apply(cases);
BENCHMARK(AtlasUpload)->Apply(cases);

} // namespace

int main(int argc, char** argv) {
    std::vector<benchsupport::Ratio> ratios;
    for (int japanese : {0, 1})
        for (int size : {16, 32, 48}) {
            const std::string args =
                "/japanese:" + std::to_string(japanese) + "/size:" + std::to_string(size);
            ratios.push_back({std::string(japanese ? "Japanese" : "default") + " atlas at " +
                                  std::to_string(size) + " / (pass + upload)",
                              "AtlasBuild" + args, "FreeTypePassAndUpload" + args});
        }
    return benchsupport::runWithStore("atlas_bench", argc, argv, std::move(ratios));
}
