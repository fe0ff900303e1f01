// The splash logos: the list read from "store/logo.ini" (one logo a line, "key=display;fade;
// picture", "#" comments) followed by one fixed last logo; the step that moves through the list
// once per frame (a fade-in over the logo's fade seconds, then its display seconds at full
// opacity, the next one cross-fading in); and the drawing of one logo, centred at its texture's
// own size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grv {

struct SplashLogo {
    std::string picture;  // a texture file name as written in the list
    float display = 0.0f; // seconds at full opacity after the fade-in
    float fade = 0.0f;    // seconds of the fade-in
    float elapsed = 0.0f; // fade-in seconds spent so far
};

inline constexpr const char* kLogoListFile = "store/logo.ini";
inline constexpr const char* kFixedLogoPicture = "store/textures/ui/uilogo/logo_drb.png";
constexpr float kFixedLogoDisplay = 2.0f;
constexpr float kFixedLogoFade = 1.5f;
// The longest frame a logo step counts.
constexpr float kLongestSplashFrame = 1.0f / 30.0f;

// The logos of a list text in order, the fixed logo not included. Lines end at line feeds (a
// carriage return before one is allowed); a line beginning with "#" is a comment; every other
// line is an entry, an empty one or one without its parts included (missing numbers 0, missing
// picture empty). The numbers are decimal (blanks before them skipped, read up to the first
// character that does not fit; no number reads 0); the picture runs from after the second ";"
// to the first carriage return or the line's end.
std::vector<SplashLogo> parseLogoList(std::string_view text);
// The splash's list: the entries of the file when it can be read, then the fixed logo.
std::vector<SplashLogo> readLogoList(const std::string& file = kLogoListFile);
// The decimal reading of a logo number at the start of text.
float readLogoNumber(std::string_view text);

// One logo step after the grey ramp: the frame time (within 0 and kLongestSplashFrame) goes to
// the logo at index, which fades in, then counts its display time down and hands over to the
// next one. Returns the current logo's opacity c (0 to 255); the previous logo, when there is
// one, shows at 255 - c. index reaching logos.size() ends the splash.
std::int32_t advanceSplash(std::vector<SplashLogo>& logos, std::uint32_t& index,
                           float frameSeconds);

// Draws the picture's texture at its own pixel size centred in the window (halves truncated),
// white with the opacity (0 to 255) as its alpha, from the per-frame pool in the pixel
// projection; the pool is flushed and the camera projection restored. A picture that cannot be
// loaded draws nothing.
void drawSplashPicture(const std::string& picture, std::int32_t opacity);

} // namespace grv
