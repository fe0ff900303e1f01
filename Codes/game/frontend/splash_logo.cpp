// The splash logo list, its per-frame step and the drawing of one logo.
#include "frontend/splash_logo.h"

#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/gui_material.h"
#include "resource/data.h"
#include "resource/resource_manager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace grv {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the decimal number at the start of text: digits with an optional point and
// fraction, then an exponent only when digits follow it. 0 when there are no digits.
std::size_t decimalLength(std::string_view text) {
    std::size_t at = 0;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

SplashLogo parseLine(std::string_view line) {
    SplashLogo logo;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return logo;
    std::string_view rest = line.substr(equals + 1);
    logo.display = readLogoNumber(rest);
    const std::size_t first = rest.find(';');
    if (first == std::string_view::npos)
        return logo;
    rest = rest.substr(first + 1);
    logo.fade = readLogoNumber(rest);
    const std::size_t second = rest.find(';');
    if (second == std::string_view::npos)
        return logo;
    rest = rest.substr(second + 1);
    logo.picture = std::string(rest.substr(0, rest.find('\r')));
    return logo;
}

} // namespace

float readLogoNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    text = text.substr(at);
    const std::size_t length = decimalLength(text);
    if (length == 0)
        return 0.0f;
    // Only decimal text reaches the C reading (no "inf", "nan" or hexadecimal): too large a
    // number reads infinite, too small 0.
    const double value = std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
    // Beyond the float range the conversion itself is undefined: such a time is infinite.
    const float seconds = value > std::numeric_limits<float>::max()
                              ? std::numeric_limits<float>::infinity()
                              : static_cast<float>(value);
    return negative ? -seconds : seconds;
}

std::vector<SplashLogo> parseLogoList(std::string_view text) {
    std::vector<SplashLogo> logos;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.empty() || line.front() != '#')
            logos.push_back(parseLine(line));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return logos;
}

std::vector<SplashLogo> readLogoList(const std::string& file) {
    std::vector<SplashLogo> logos;
    ruvo::ResourceData* resource = ruvo::ContentManager::getInstance().FindResource(file);
    if (resource->isValid()) {
        const char* bytes = resource->data();
        const std::int32_t size = resource->getSize();
        if (bytes && size >= 0)
            logos = parseLogoList(std::string_view(bytes, static_cast<std::size_t>(size)));
    }
    ruvo::deleteResourceData(resource);
    SplashLogo fixed;
    fixed.picture = kFixedLogoPicture;
    fixed.display = kFixedLogoDisplay;
    fixed.fade = kFixedLogoFade;
    logos.push_back(fixed);
    return logos;
}

std::int32_t advanceSplash(std::vector<SplashLogo>& logos, std::uint32_t& index,
                           float frameSeconds) {
    // NaN counts as no time.
    const float dt = frameSeconds > 0.0f ? std::min(frameSeconds, kLongestSplashFrame) : 0.0f;
    std::int32_t opacity = 255;
    if (index >= logos.size())
        return opacity;
    SplashLogo& logo = logos[index];
    if (logo.elapsed > logo.fade) {
        logo.display -= dt;
        if (logo.display < 0.0f) {
            ++index;
            opacity = 0;
        }
        return opacity;
    }
    logo.elapsed += dt;
    // A fade of 0 (or less) shows the logo at 0 in its first frame; the ratio's own division
    // would be by zero.
    const float level = logo.fade > 0.0f ? 255.0f * logo.elapsed / logo.fade : 0.0f;
    if (level >= 255.0f)
        return 255;
    return level > 0.0f ? static_cast<std::int32_t>(level) : 0;
}

void drawSplashPicture(const std::string& picture, std::int32_t opacity) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* renderer = device.getRenderer();
    if (!renderer)
        return;
    ruvo::Texture* texture = ruvo::ContentManager::getInstance().LoadTexture2D(picture);
    if (!texture || texture->width == 0 || texture->height == 0)
        return;
    const std::int32_t width = device.getWidth();
    const std::int32_t height = device.getHeight();
    const std::int32_t textureWidth = static_cast<std::int32_t>(texture->width);
    const std::int32_t textureHeight = static_cast<std::int32_t>(texture->height);
    // Integer halves, truncated toward zero.
    const float left = static_cast<float>((width - textureWidth) / 2);
    const float top = static_cast<float>((height - textureHeight) / 2);
    const float right = left + static_cast<float>(textureWidth);
    const float bottom = top + static_cast<float>(textureHeight);
    // A texture padded to a power of two shows only its picture.
    const ruvo::Vector2f share = ruvo::GUI::pictureShare(texture);

    renderer->setOrtho2DPixel(width, height, -1.0f, 1.0f);
    const ruvo::Vector3f corners[4] = {
        {left, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
    const ruvo::Vector2f uv[4] = {
        {0.0f, share.y}, {0.0f, 0.0f}, {share.x, 0.0f}, {share.x, share.y}};
    ruvo::GUI::ScreenMaterial material;
    material.texture = texture;
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::clamp(opacity, 0, 255));
    material.colour = alpha << 24 | 0xFFFFFFu;
    ruvo::GUI::drawScreenQuad(corners, uv, material);
    renderer->flush();
    renderer->applyCamera();
}

} // namespace grv
