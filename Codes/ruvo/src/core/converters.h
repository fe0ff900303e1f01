// Text to value converters for XML attributes, layout properties and system strings. Each
// writes through its output argument and returns whether it did; none changes its text.
// Numbers follow the C library's atof/atoi (0 for a text without a number, a null text read as
// an empty one). Vectors come as "(1.5;0;2)"; failures are logged as FATAL_ERROR entries.
#pragma once

#include "core/quaternion.h"
#include "core/vector.h"

#include <cstdint>
#include <vector>

namespace ruvo {

bool StringToFoat(const char* text, float& out);
// Through a string stream: false when no number could be read (the output is then untouched).
bool StringToDouble(const char* text, double& out);
bool StringToInt(const char* text, std::int32_t& out);
// atoi's 32 bits.
bool StringToUInt(const char* text, std::uint32_t& out);
// atoi's low 16 or 8 bits ("300" gives 44 as a byte).
bool StringToShort(const char* text, std::int16_t& out);
bool StringToUShort(const char* text, std::uint16_t& out);
bool StringToChar(const char* text, std::int8_t& out);
bool StringToUChar(const char* text, std::uint8_t& out);
// Hexadecimal ("10de"): false when no digit could be read or the value does not fit 32 bits.
bool HexStringToInt(const char* text, std::int32_t& out);
// Exactly "true"/"1" or "false"/"0"; anything else returns false and leaves out unchanged.
bool StringToBool(const char* text, bool& out);

// Component scanners. Spaces, tabs and "(" are skipped; ";", ")", line feed and carriage
// return end a component, so a last component with no such character after it is ignored.
// An empty component or one too many fails (components set before stay set; those not reached
// keep their old values). The empty text succeeds and sets nothing.
std::vector<float> StringToFloatList(const char* text); // empty components skipped, never fails
bool StringToVector2f(const char* text, Vector2f& out);
bool StringToVector2i(const char* text, Vector2i& out);
bool StringToVector3i(const char* text, Vector3i& out);

// Token converters: tokens split at runs of "(", ";" and ")"; the first three or four go to
// x, y, z (and w) through atof, missing ones leave their components unchanged. Only a null
// text fails.
bool StringToVector3f(const char* text, Vector3f& out);
bool StringToQuaternionf(const char* text, Quaternionf& out);

} // namespace ruvo
