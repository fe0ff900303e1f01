// The engine's script globals: LOGINFO, LOGWARN, LOGERROR, ruvoReqire, printf (also print) and
// getLocaleString, each a plain C function reached through the kit's function wrapper, and their
// registration with the class Vector3f.
//
// printf formats with a parser of its own, never handing a script's format to the C formatter:
// flags, width and precision digits, length letters (ignored), d i u o x X c with a number and s
// with a text, and "%%". A directive with no value left, with a value of the other kind (which
// it still consumes), or of any other form (%n, %f, %*d) is written as it stands. The result is
// cut at 1023 bytes however wide a field asks to be.
#include "script/script.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "core/vector.h"
#include "lua/diluculum.h"
#include "resource/locale_manager.h"
#include "script/script_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ruvo {

namespace {

using Diluculum::LuaError;
using Diluculum::LuaValue;
using Diluculum::LuaValueList;
using Diluculum::TypeMismatchError;

constexpr std::size_t kPrintfLimit = 1023;
// Widths and precisions above this give the same text once it is cut.
constexpr int kFieldLimit = 1024;

struct FormatValue {
    bool isText = false;
    std::int32_t number = 0;
    std::string text;
};

bool flagApplies(char flag, char conversion) {
    switch (flag) {
    case '-':
        return true;
    case '0':
        return conversion != 's' && conversion != 'c';
    case '+':
    case ' ':
        return conversion == 'd' || conversion == 'i';
    default: // '#'
        return conversion == 'o' || conversion == 'x' || conversion == 'X';
    }
}

// One directive whose value fits it, formatted by the C formatter from a directive rebuilt
// from checked parts only.
std::string formatDirective(const std::string& flags, int width, int precision, char conversion,
                            const FormatValue& value) {
    std::string spec = "%";
    for (char flag : flags)
        if (flagApplies(flag, conversion))
            spec += flag;
    if (width >= 0)
        spec += std::to_string(width);
    if (precision >= 0 && conversion != 'c')
        spec += "." + std::to_string(precision);
    spec += conversion;

    auto format = [&](auto argument) {
        int length = std::snprintf(nullptr, 0, spec.c_str(), argument);
        if (length <= 0)
            return std::string();
        std::string out(static_cast<std::size_t>(length), '\0');
        std::snprintf(out.data(), out.size() + 1, spec.c_str(), argument);
        return out;
    };
    if (conversion == 's')
        return format(value.text.substr(0, kFieldLimit).c_str());
    if (conversion == 'd' || conversion == 'i' || conversion == 'c')
        return format(static_cast<int>(value.number));
    return format(static_cast<unsigned int>(value.number));
}

int readDigits(const char* format, std::size_t length, std::size_t& i) {
    int number = 0;
    while (i < length && format[i] >= '0' && format[i] <= '9') {
        number = std::min(number * 10 + (format[i] - '0'), kFieldLimit);
        ++i;
    }
    return number;
}

std::string formatScriptText(const std::string& formatText,
                             const std::vector<FormatValue>& values) {
    // The format ends at its first NUL, as a C format does.
    const char* format = formatText.c_str();
    const std::size_t length = std::strlen(format);
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < length && out.size() < kPrintfLimit) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        std::size_t start = i++;
        if (i < length && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        while (i < length && std::strchr("-+ #0", format[i]))
            flags += format[i++];
        int width = -1;
        if (i < length && format[i] >= '1' && format[i] <= '9')
            width = readDigits(format, length, i);
        int precision = -1;
        if (i < length && format[i] == '.') {
            ++i;
            precision = readDigits(format, length, i);
        }
        while (i < length && std::strchr("hlLqjzt", format[i]))
            ++i;
        if (i >= length) {
            out.append(format + start, length - start);
            break;
        }
        char conversion = format[i++];
        std::string directive(format + start, i - start);
        bool integer = std::strchr("diuoxXc", conversion) != nullptr;
        bool text = conversion == 's';
        if ((!integer && !text) || next >= values.size()) {
            out += directive;
            continue;
        }
        const FormatValue& value = values[next++];
        if (value.isText != text) {
            out += directive;
            continue;
        }
        out += formatDirective(flags, width, precision, conversion, value);
    }
    if (out.size() > kPrintfLimit)
        out.resize(kPrintfLimit);
    // What follows a NUL (from %c with 0) is not part of a C text.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Writes the one string argument of a logging global at its level, else raises its
// bad-parameters error. The text is written as text, never as a format. The logger drops only
// an empty format, so an empty text is skipped here.
LuaValueList writeLogText(const LuaValueList& arguments, const std::string& global,
                          void (Logger::*write)(const char*, ...)) {
    if (arguments.size() != 1 || arguments[0].type() != LUA_TSTRING)
        throw LuaError(global + ": Bad parameters! Only string can be passed. Example: " + global +
                       "(\"Hello DRB!\")");
    const std::string& text = arguments[0].asString();
    if (*text.c_str())
        (Logger::getInstance().*write)("%s", text.c_str());
    return {};
}

LuaValueList luaLogInfo(const LuaValueList& arguments) {
    return writeLogText(arguments, "LOGINFO", &Logger::info);
}

LuaValueList luaLogWarn(const LuaValueList& arguments) {
    return writeLogText(arguments, "LOGWARN", &Logger::warning);
}

LuaValueList luaLogError(const LuaValueList& arguments) {
    return writeLogText(arguments, "LOGERROR", &Logger::error);
}

// Compiles "store/scripts/<name>" (no extension added) in the calling state and gives the script
// nothing: the compiled chunk is left unreturned, so it never runs.
LuaValueList luaRuvoReqire(lua_State* state, const LuaValueList& arguments) {
    if (arguments.size() != 1)
        throw LuaError("ruvoReqire: Bad parameters! Only string can be passed. Example: "
                       "ruvoReqire(\"file.lua\")");
    if (arguments[0].type() != LUA_TSTRING)
        throw TypeMismatchError("string", arguments[0].typeName());
    const std::string& name = arguments[0].asString();
    pushCompiledFile(state, pathprintf("store/scripts/%s", name.c_str()), name.c_str());
    return {};
}

LuaValueList luaPrintf(const LuaValueList& arguments) {
    if (arguments.empty())
        throw LuaError("LOGERROR: Bad parameters printf_lua(a, b, ...)");
    // The values are converted before the format is looked at.
    std::vector<FormatValue> values;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const LuaValue& argument = arguments[i];
        if (argument.type() == LUA_TSTRING)
            values.push_back({true, 0, argument.asString()});
        else if (argument.type() == LUA_TNUMBER)
            values.push_back({false, argument.asInteger(), {}});
        else
            throw TypeMismatchError("number", argument.typeName());
    }
    if (arguments[0].type() != LUA_TSTRING)
        throw TypeMismatchError("string", arguments[0].typeName());
    std::string text = formatScriptText(arguments[0].asString(), values);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    Logger::getInstance().warning("%s\n", text.c_str());
    return {};
}

LuaValueList luaGetLocaleString(const LuaValueList& arguments) {
    if (arguments.empty())
        throw LuaError("LOGERROR: Bad parameters getLocaleString(a, b, ...)");
    LuaValueList texts;
    for (const LuaValue& key : arguments) {
        if (key.type() != LUA_TSTRING)
            throw TypeMismatchError("string", key.typeName());
        texts.emplace_back(LocaleManager::getInstance().getString(key.asString()));
    }
    return texts;
}

} // namespace

void Script::registerGlobals(lua_State* state) {
    Diluculum::LuaState lua(state);
    lua["LOGINFO"] = LuaValue(&Diluculum::functionWrapper<&luaLogInfo>);
    lua["LOGWARN"] = LuaValue(&Diluculum::functionWrapper<&luaLogWarn>);
    lua["LOGERROR"] = LuaValue(&Diluculum::functionWrapper<&luaLogError>);
    lua["ruvoReqire"] = LuaValue(&Diluculum::functionWrapper<&luaRuvoReqire>);
    lua["printf"] = LuaValue(&Diluculum::functionWrapper<&luaPrintf>);
    lua["print"] = LuaValue(&Diluculum::functionWrapper<&luaPrintf>);
    lua["getLocaleString"] = LuaValue(&Diluculum::functionWrapper<&luaGetLocaleString>);
    Vector3f::registerLuaClass(lua["Vector3f"]);
}

} // namespace ruvo
