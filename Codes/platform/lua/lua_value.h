// Diluculum::LuaValue: one Lua value held on the native side, independent of any Lua state, and
// LuaValueList, the list of values a call takes or gives.
//
// Kinds and their type codes (Lua's own numbering) and names:
//   0 "nil", 1 "boolean", 3 "number", 4 "string" (its bytes, NULs included),
//   5 "table" (a LuaValueMap: an ordered map from value to value),
//   6 "function" (a C function keeps its pointer, a Lua function its byte code),
//   7 "userdata" (a LuaUserData: see below).
// The accessors (asNumber, asString, ...) throw TypeMismatchError naming the expected and the
// found type name when the value is of another kind; nothing is ever converted between kinds.
//
// Values never own native objects. A userdata value is one of:
//   - a reference: a class name and a pointer to an object someone else owns (what converting a
//     block of the class frame gives, and what native code pushes for its own objects), with the
//     object's serial when its class gives one (0 otherwise): the block keeps it, so a class
//     whose objects may be deleted behind the scripts' backs can tell a block that outlived its
//     object, even when a new object took the freed address;
//   - a copy: a class name and the bytes of a value; every push makes a new block holding its
//     own copy of those bytes, which the block frees (so pushing twice never frees twice);
//   - foreign: a full userdata that no part of this kit made (an io handle). It carries no
//     pointer and is never read; pushed back, it becomes an empty userdata.
#pragma once

#include "lua/lua_exceptions.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <lua.hpp>

namespace Diluculum {

class LuaValue;
using LuaValueList = std::vector<LuaValue>;
using LuaValueMap = std::map<LuaValue, LuaValue>;

// The kit's number-to-int32 rule: truncation towards zero; NaN and anything outside the int32
// range give -2147483648.
std::int32_t toInt32(double number);
// For amounts (money, counts, prices): truncation towards zero, saturating at the int32 limits;
// NaN gives 0. A script's 3e9 coins stay the most coins there are rather than a debt.
std::int32_t toSaturatedInt32(double number);

// A function value: a C function's pointer, or a Lua function's byte code (its upvalues are not
// kept). Pushing it makes a new function in the target state.
class LuaFunction {
public:
    explicit LuaFunction(lua_CFunction function) : cFunction(function) {}
    static LuaFunction fromByteCode(std::string byteCode);

    bool isCFunction() const { return cFunction != nullptr; }
    lua_CFunction getCFunction() const { return cFunction; }
    const std::string& getByteCode() const { return byteCode; }

    bool operator==(const LuaFunction& other) const {
        return cFunction == other.cFunction && byteCode == other.byteCode;
    }
    bool operator<(const LuaFunction& other) const;

private:
    LuaFunction() = default;

    lua_CFunction cFunction = nullptr;
    std::string byteCode;
};

class LuaUserData {
public:
    enum Kind : std::int32_t { REFERENCE = 0, COPY = 1, FOREIGN = 2 };

    static LuaUserData reference(const std::string& className, void* object,
                                 std::uint64_t serial = 0);
    static LuaUserData copy(const std::string& className, const void* bytes, std::size_t size);
    // identity only tells two foreign values apart; it is never dereferenced.
    static LuaUserData foreign(const void* identity);

    Kind getKind() const { return kind; }
    // Empty for a foreign value.
    const std::string& getClassName() const { return className; }
    // A reference's object, a copy's own bytes, null for a foreign value.
    void* getObject();
    const void* getObject() const;
    // A reference's serial (0 for the other kinds, or when its class gives none).
    std::uint64_t getSerial() const { return serial; }
    // The bytes of a copy (empty otherwise).
    const std::string& getBytes() const { return bytes; }

    bool operator==(const LuaUserData& other) const;
    bool operator<(const LuaUserData& other) const;

private:
    LuaUserData() = default;

    Kind kind = REFERENCE;
    std::string className;
    void* object = nullptr;
    const void* identity = nullptr;
    std::uint64_t serial = 0;
    std::string bytes;
};

class LuaValue {
public:
    LuaValue() = default;
    LuaValue(bool value) : data(value) {}
    template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) LuaValue(N value)
        : data(static_cast<double>(value)) {}
    LuaValue(const char* text) : data(std::string(text ? text : "")) {}
    LuaValue(const std::string& text) : data(text) {}
    LuaValue(std::string&& text) : data(std::move(text)) {}
    LuaValue(const LuaValueMap& table);
    LuaValue(LuaValueMap&& table);
    LuaValue(lua_CFunction function) : data(LuaFunction(function)) {}
    LuaValue(const LuaFunction& function) : data(function) {}
    LuaValue(const LuaUserData& userData) : data(userData) {}

    // LUA_TNIL, LUA_TBOOLEAN, LUA_TNUMBER, LUA_TSTRING, LUA_TTABLE, LUA_TFUNCTION or
    // LUA_TUSERDATA.
    int type() const;
    std::string typeName() const;

    bool asBoolean() const;
    double asNumber() const;
    // asNumber under the int32 rule.
    std::int32_t asInteger() const;
    // asNumber truncated and saturated (toSaturatedInt32).
    std::int32_t asSaturatedInteger() const;
    const std::string& asString() const;
    const LuaValueMap& asTable() const;
    LuaValueMap& asTable();
    const LuaFunction& asFunction() const;
    const LuaUserData& asUserData() const;
    LuaUserData& asUserData();

    // A table's entry (nil when missing); any other kind throws TypeMismatchError("table", ...).
    const LuaValue& operator[](const LuaValue& key) const;

    bool operator==(const LuaValue& other) const;
    bool operator!=(const LuaValue& other) const { return !(*this == other); }
    // Orders by kind, then by content: the order of a LuaValueMap's keys.
    bool operator<(const LuaValue& other) const;

private:
    // Tables are held through a pointer (the map's element type is this class) and copied deep.
    struct Table {
        Table();
        explicit Table(LuaValueMap map);
        Table(const Table& other);
        Table(Table&&) noexcept;
        Table& operator=(const Table& other);
        Table& operator=(Table&&) noexcept;
        ~Table();
        std::unique_ptr<LuaValueMap> map;
    };

    std::variant<std::monostate, bool, double, std::string, Table, LuaFunction, LuaUserData> data;
};

// The nil value, for returning references.
extern const LuaValue Nil;

} // namespace Diluculum
