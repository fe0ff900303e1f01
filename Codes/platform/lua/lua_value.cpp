// The kit's value type: kinds, accessors, comparison and the int32 rule.
#include "lua/lua_value.h"

#include <cmath>
#include <functional>

namespace Diluculum {

// What LuaValue::operator[] refers to when a key is absent, so it has to outlive every such
// reference.
const LuaValue Nil;

namespace {

// Indexed by the variant's alternative.
constexpr int kTypeCodes[] = {LUA_TNIL,   LUA_TBOOLEAN,  LUA_TNUMBER,  LUA_TSTRING,
                              LUA_TTABLE, LUA_TFUNCTION, LUA_TUSERDATA};
// Needs the same order as the variant's alternatives, like kTypeCodes: typeName() picks the entry
// by index alone.
constexpr const char* kTypeNames[] = {"nil",   "boolean",  "number",  "string",
                                      "table", "function", "userdata"};

// Names the variant's positions for std::get and the switches below. A change in the variant's
// order has to be made here and in both arrays too. These are not Lua's type codes: NUMBER is 2
// here, LUA_TNUMBER is 3.
enum Alternative : std::size_t {
    NIL = 0,
    BOOLEAN = 1,
    NUMBER = 2,
    STRING = 3,
    TABLE = 4,
    FUNCTION = 5,
    USERDATA = 6
};

// Pointers compared through std::less, which orders unrelated pointers.
bool pointerLess(const void* a, const void* b) {
    return std::less<const void*>()(a, b);
}

} // namespace

// Cuts the fraction off towards zero and gives INT32_MIN for whatever does not fit: -3.7 gives -3,
// while 2147483648, both infinities and NaN give INT32_MIN.
std::int32_t toInt32(double number) {
    if (std::isnan(number))
        return INT32_MIN;
    // Truncating before the range test lets 2147483647.9 through as 2147483647. The test must
    // precede the cast, which is undefined for a double out of range.
    double truncated = std::trunc(number);
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(truncated);
}

// Like toInt32 within the range, but clamps to the nearer end: 3000000000 gives 2147483647, minus
// infinity gives INT32_MIN, and NaN gives 0.
std::int32_t toSaturatedInt32(double number) {
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= -2147483648.0)
        return INT32_MIN;
    if (truncated >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(truncated);
}

// ---- LuaFunction -------------------------------------------------------------------------------

LuaFunction LuaFunction::fromByteCode(std::string code) {
    LuaFunction function;
    function.byteCode = std::move(code);
    return function;
}

// Orders by C function first and by bytecode when those are the same. Functions with equal
// bytecode are therefore one key in a table, even if they were separate closures in Lua.
bool LuaFunction::operator<(const LuaFunction& other) const {
    if (cFunction != other.cFunction)
        return std::less<void (*)()>()(reinterpret_cast<void (*)()>(cFunction),
                                       reinterpret_cast<void (*)()>(other.cFunction));
    return byteCode < other.byteCode;
}

// ---- LuaUserData -------------------------------------------------------------------------------

LuaUserData LuaUserData::reference(const std::string& className, void* object,
                                   std::uint64_t serial) {
    LuaUserData value;
    value.kind = REFERENCE;
    value.className = className;
    // Keeps the address only; the caller remains responsible for the object's lifetime.
    value.object = object;
    value.serial = serial;
    return value;
}

LuaUserData LuaUserData::copy(const std::string& className, const void* bytes, std::size_t size) {
    LuaUserData value;
    value.kind = COPY;
    value.className = className;
    // The bytes become the value's own, so the source may go away afterwards. With size 0 the
    // pointer is not looked at.
    if (size)
        value.bytes.assign(static_cast<const char*>(bytes), size);
    return value;
}

LuaUserData LuaUserData::foreign(const void* identity) {
    LuaUserData value;
    value.kind = FOREIGN;
    // Kept apart from object, so getObject() gives null and the address serves for comparison
    // only.
    value.identity = identity;
    return value;
}

void* LuaUserData::getObject() {
    switch (kind) {
    case REFERENCE:
        return object;
    case COPY:
        // Points into this value's own bytes, so changing or destroying the value ends its use; a
        // copy of the value has bytes at another address.
        return bytes.empty() ? nullptr : bytes.data();
    default:
        return nullptr;
    }
}

const void* LuaUserData::getObject() const {
    // The cast only shares the switch above, which modifies nothing.
    return const_cast<LuaUserData*>(this)->getObject();
}

bool LuaUserData::operator==(const LuaUserData& other) const {
    return kind == other.kind && className == other.className && object == other.object &&
           identity == other.identity && serial == other.serial && bytes == other.bytes;
}

// Goes through the same six fields as operator==, so two values of which neither is less are also
// equal. A field added to one has to be added to the other.
bool LuaUserData::operator<(const LuaUserData& other) const {
    if (kind != other.kind)
        return kind < other.kind;
    if (className != other.className)
        return className < other.className;
    if (object != other.object)
        return pointerLess(object, other.object);
    if (identity != other.identity)
        return pointerLess(identity, other.identity);
    if (serial != other.serial)
        return serial < other.serial;
    return bytes < other.bytes;
}

// ---- LuaValue ----------------------------------------------------------------------------------

LuaValue::Table::Table() : map(std::make_unique<LuaValueMap>()) {}
LuaValue::Table::Table(LuaValueMap value) : map(std::make_unique<LuaValueMap>(std::move(value))) {}
// Copies the whole map, so changing a copied table value never shows in the original.
LuaValue::Table::Table(const Table& other) : map(std::make_unique<LuaValueMap>(*other.map)) {}
// Takes the map pointer without copying entries. The source is left with a null map and may only
// be assigned to or destroyed, as the copy operations and accessors dereference it.
LuaValue::Table::Table(Table&&) noexcept = default;
LuaValue::Table& LuaValue::Table::operator=(const Table& other) {
    // Spares a full copy of the map on self-assignment.
    if (this != &other)
        map = std::make_unique<LuaValueMap>(*other.map);
    return *this;
}
LuaValue::Table& LuaValue::Table::operator=(Table&&) noexcept = default;
LuaValue::Table::~Table() = default;

LuaValue::LuaValue(const LuaValueMap& table) : data(Table(table)) {}
LuaValue::LuaValue(LuaValueMap&& table) : data(Table(std::move(table))) {}

int LuaValue::type() const {
    return kTypeCodes[data.index()];
}

std::string LuaValue::typeName() const {
    return kTypeNames[data.index()];
}

// Strict, as the other accessors are: nothing is converted, so nil or 0 throws TypeMismatchError
// instead of being judged by Lua's truth rules.
bool LuaValue::asBoolean() const {
    if (data.index() != BOOLEAN)
        throw TypeMismatchError("boolean", typeName());
    return std::get<BOOLEAN>(data);
}

// A string of digits such as "5" is refused too; Lua's own coercion does not apply.
double LuaValue::asNumber() const {
    if (data.index() != NUMBER)
        throw TypeMismatchError("number", typeName());
    return std::get<NUMBER>(data);
}

// Differs from asSaturatedInteger only outside the int32 range: 3000000000 gives INT32_MIN here
// and 2147483647 there. Both throw for a value that is no number.
std::int32_t LuaValue::asInteger() const {
    return toInt32(asNumber());
}

std::int32_t LuaValue::asSaturatedInteger() const {
    return toSaturatedInt32(asNumber());
}

const std::string& LuaValue::asString() const {
    if (data.index() != STRING)
        throw TypeMismatchError("string", typeName());
    return std::get<STRING>(data);
}

const LuaValueMap& LuaValue::asTable() const {
    if (data.index() != TABLE)
        throw TypeMismatchError("table", typeName());
    return *std::get<TABLE>(data).map;
}

// Gives this value's own map, so entries can be changed in place.
LuaValueMap& LuaValue::asTable() {
    if (data.index() != TABLE)
        throw TypeMismatchError("table", typeName());
    return *std::get<TABLE>(data).map;
}

const LuaFunction& LuaValue::asFunction() const {
    if (data.index() != FUNCTION)
        throw TypeMismatchError("function", typeName());
    return std::get<FUNCTION>(data);
}

const LuaUserData& LuaValue::asUserData() const {
    if (data.index() != USERDATA)
        throw TypeMismatchError("userdata", typeName());
    return std::get<USERDATA>(data);
}

LuaUserData& LuaValue::asUserData() {
    if (data.index() != USERDATA)
        throw TypeMismatchError("userdata", typeName());
    return std::get<USERDATA>(data);
}

// Never adds an entry, and an absent key looks the same as a stored nil. The reference is into the
// table, so it lasts no longer than the entry does. Throws TypeMismatchError when this is no
// table.
const LuaValue& LuaValue::operator[](const LuaValue& key) const {
    const LuaValueMap& table = asTable();
    auto found = table.find(key);
    return found == table.end() ? Nil : found->second;
}

bool LuaValue::operator==(const LuaValue& other) const {
    if (data.index() != other.data.index())
        return false;
    switch (data.index()) {
    case NIL:
        return true;
    case BOOLEAN:
        return std::get<BOOLEAN>(data) == std::get<BOOLEAN>(other.data);
    case NUMBER:
        // Plain double comparison: 0 equals -0, and NaN does not equal itself.
        return std::get<NUMBER>(data) == std::get<NUMBER>(other.data);
    case STRING:
        return std::get<STRING>(data) == std::get<STRING>(other.data);
    case TABLE:
        // Compares contents, going down into nested tables, whereas Lua compares tables by
        // identity.
        return *std::get<TABLE>(data).map == *std::get<TABLE>(other.data).map;
    case FUNCTION:
        return std::get<FUNCTION>(data) == std::get<FUNCTION>(other.data);
    default:
        return std::get<USERDATA>(data) == std::get<USERDATA>(other.data);
    }
}

// Orders values of all kinds so that they can be keys of a LuaValueMap. Different kinds go by
// Lua's type code, so any number (3) comes before any string (4), whatever they hold.
bool LuaValue::operator<(const LuaValue& other) const {
    if (data.index() != other.data.index())
        return type() < other.type();
    switch (data.index()) {
    case NIL:
        // nil is not less than nil, which makes all nils the same key.
        return false;
    case BOOLEAN:
        return std::get<BOOLEAN>(data) < std::get<BOOLEAN>(other.data);
    case NUMBER:
        return std::get<NUMBER>(data) < std::get<NUMBER>(other.data);
    case STRING:
        return std::get<STRING>(data) < std::get<STRING>(other.data);
    case TABLE:
        // Compares the maps entry by entry, coming back to this operator for their keys and
        // values.
        return *std::get<TABLE>(data).map < *std::get<TABLE>(other.data).map;
    case FUNCTION:
        return std::get<FUNCTION>(data) < std::get<FUNCTION>(other.data);
    default:
        return std::get<USERDATA>(data) < std::get<USERDATA>(other.data);
    }
}

} // namespace Diluculum
