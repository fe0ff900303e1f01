// The text converters: C library numbers, the component scanners and the token converters.
#include "core/converters.h"

#include "core/logger.h"
#include "core/string_utils.h"

#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace ruvo {

namespace {

// atoi (a null text read as an empty one), keeping as many low bits as T holds.
template <typename T> bool storeAtoi(const char* text, T& out) {
    // The cast keeps the low bits: "200" becomes -56 as a signed byte, "70000" becomes 4464 as a
    // 16-bit value. The result is true even for text without a number, so callers can't tell that
    // from a real 0.
    out = static_cast<T>(text ? std::atoi(text) : 0);
    return true;
}

template <typename T> bool readStream(const char* text, bool hex, T& value) {
    if (!text)
        return false;
    std::istringstream in(text);
    // A new stream takes the global locale; the classic one keeps "." as the decimal point
    // whatever the program has set.
    in.imbue(std::locale::classic());
    if (hex)
        in >> std::hex;
    in >> value;
    // Reaching the end of the text is no failure, and neither is text left after the number: "1.5
    // m" reads as 1.5.
    return !in.fail();
}

// One pass over the text and its terminating zero: separators are dropped, and ";", ")",
// line feed and carriage return end a component. The zero byte does not, so an unterminated
// last component is never reported. Stops early when onComponent returns false.
template <typename F> void forEachComponent(const char* text, F onComponent) {
    // Characters gather here across dropped separators, so "1 2;" reports one component, "12".
    std::string current;
    for (const char* p = text;; ++p) {
        char c = *p;
        switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '(':
        case ')':
        case ';':
            break;
        default:
            current += c;
        }
        // Each of these characters ends a component by itself: a line feed after "(1;2)" reports a
        // third, empty one, which scanVector refuses and StringToFloatList skips.
        if (c == ';' || c == ')' || c == '\n' || c == '\r') {
            if (!onComponent(current))
                return;
            current.clear();
        }
        if (c == '\0')
            return;
    }
}

// The vector scanners: set(index, component text) stores component index.
template <typename Set>
bool scanVector(const char* name, const char* type, const char* text, int count, Set set) {
    if (!text) {
        Logger::getInstance().error("%s() Can't create %s from empty string\n", name, type);
        return false;
    }
    // Counts the components stored so far and is the next index to set. Emptiness is tested before
    // the count, so "(1;2;)" for two components fails as an empty value, not as one too many.
    int filled = 0;
    const char* failure = nullptr;
    forEachComponent(text, [&](const std::string& component) {
        if (component.empty())
            failure = "Empty component value";
        else if (filled == count)
            failure = "Too many components";
        else
            set(filled++, component.c_str());
        // Stopping at the first failure keeps its message from being replaced by a later one.
        return failure == nullptr;
    });
    if (failure) {
        Logger::getInstance().error("%s() String '%s' conversation error. %s\n", name, text,
                                    failure);
        return false;
    }
    // Fewer components than count still succeed: "(7)" for a Vector2i sets x, leaves y as it was
    // and returns true.
    return true;
}

// N comes from the array itself, so the count given to scanVector always matches the pointers that
// can be written.
template <int N>
bool scanIntVector(const char* name, const char* type, const char* text,
                   std::int32_t* const (&components)[N]) {
    return scanVector(name, type, text, N, [&](int i, const char* component) {
        std::uint32_t value = 0;
        // Negative numbers survive the unsigned step: "-1" is stored as 4294967295 and cast back
        // to -1.
        StringToUInt(component, value);
        *components[i] = static_cast<std::int32_t>(value);
    });
}

// The token converters: the first N tokens between "(", ";" and ")" go through atof.
template <int N>
bool readTokens(const char* name, const char* type, const char* text,
                float* const (&components)[N]) {
    if (!text) {
        Logger::getInstance().error("%s() Can't create %s from empty string\n", name, type);
        return false;
    }
    std::vector<std::string> tokens = splitString(text, "(;)");
    // Both bounds matter: a short text must not read past the tokens, and a long one must not
    // write past the N components. Extra tokens are ignored without an error, unlike in
    // scanVector.
    for (size_t i = 0; i < tokens.size() && i < N; ++i)
        *components[i] = static_cast<float>(std::atof(tokens[i].c_str()));
    return true;
}

} // namespace

bool StringToFoat(const char* text, float& out) {
    out = text ? static_cast<float>(std::atof(text)) : 0.0f;
    return true;
}

bool StringToDouble(const char* text, double& out) {
    // Read into a local first, because a failed extraction can write 0 to its target and out must
    // stay untouched.
    double value = 0.0;
    if (!readStream(text, false, value))
        return false;
    out = value;
    return true;
}

bool StringToInt(const char* text, std::int32_t& out) {
    return storeAtoi(text, out);
}

bool StringToUInt(const char* text, std::uint32_t& out) {
    return storeAtoi(text, out);
}

bool StringToShort(const char* text, std::int16_t& out) {
    return storeAtoi(text, out);
}

bool StringToUShort(const char* text, std::uint16_t& out) {
    return storeAtoi(text, out);
}

bool StringToChar(const char* text, std::int8_t& out) {
    return storeAtoi(text, out);
}

bool StringToUChar(const char* text, std::uint8_t& out) {
    return storeAtoi(text, out);
}

bool HexStringToInt(const char* text, std::int32_t& out) {
    // Read wide, so that a value beyond 32 bits is refused rather than cut.
    long long value = 0;
    // The range is that of a signed 32-bit number: "7fffffff" passes, "80000000" is refused and
    // leaves out unchanged. A value too big even for long long already fails in readStream.
    if (!readStream(text, true, value) || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool StringToBool(const char* text, bool& out) {
    if (!text)
        return false;
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) {
        out = true;
        return true;
    }
    if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) {
        out = false;
        return true;
    }
    return false;
}

std::vector<float> StringToFloatList(const char* text) {
    std::vector<float> values;
    if (!text)
        return values;
    // The callback returns true every time, so the scan runs to the end of the text: "1;;2;" gives
    // 1 and 2, while "1;2" gives only 1.
    forEachComponent(text, [&](const std::string& component) {
        if (!component.empty())
            values.push_back(static_cast<float>(std::atof(component.c_str())));
        return true;
    });
    return values;
}

bool StringToVector2f(const char* text, Vector2f& out) {
    // The pointer order ties each component's index to its field.
    float* const components[2] = {&out.x, &out.y};
    return scanVector("StringToVector2f", "Vector2f", text, 2, [&](int i, const char* component) {
        StringToFoat(component, *components[i]);
    });
}

bool StringToVector2i(const char* text, Vector2i& out) {
    std::int32_t* const components[2] = {&out.x, &out.y};
    return scanIntVector("StringToVector2i", "Vector2i", text, components);
}

bool StringToVector3i(const char* text, Vector3i& out) {
    std::int32_t* const components[3] = {&out.x, &out.y, &out.z};
    return scanIntVector("StringToVector3i", "Vector3i", text, components);
}

bool StringToVector3f(const char* text, Vector3f& out) {
    float* const components[3] = {&out.x, &out.y, &out.z};
    return readTokens("StringToVector3f", "Vector3f", text, components);
}

bool StringToQuaternionf(const char* text, Quaternionf& out) {
    // w comes last in the text, after x, y and z; the values are stored as read, without
    // normalising.
    float* const components[4] = {&out.x, &out.y, &out.z, &out.w};
    return readTokens("StringToQuaternionf", "Quaternionf", text, components);
}

} // namespace ruvo
