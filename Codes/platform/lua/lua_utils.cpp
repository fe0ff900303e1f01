// Conversions between stack slots and values, object blocks and the registry tables that serve
// them (class metatables, and the owners of objects held by blocks).
#include "lua/lua_utils.h"

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace Diluculum {

namespace {

// "DilucBlk": marks the full userdata this kit made.
constexpr std::uint64_t kBlockMark = 0x446C7563426C6B44ull;

// Weak-valued registry table: object pointer (light userdata) -> the block that owns it.
constexpr const char* kBlockOwners = "__Diluculum__Block_Owners";

// Deeper tables are refused rather than recursed into (the C stack is the limit otherwise).
constexpr std::size_t kMaxTableDepth = 200;

// One conversion's state: the tables being read (a table met again among them is a cycle) and
// the entries it may still visit. A sub-table reached by several references is converted once
// per reference, so without the budget a few nested tables can take exponential time.
struct Conversion {
    std::vector<const void*> path;
    std::size_t entriesLeft = kMaxConvertedEntries;
};

// Sits at the start of each userdata made by newObjectBlock. className must come from
// internClassName, because pushOwner compares it as a pointer.
struct BlockHeader {
    std::uint64_t mark;
    const char* className;
    std::uint64_t serial; // of a reference's object, when its class gives one
    ScriptObjectBlock block;
};

// A copy's bytes follow the header, aligned as Lua aligns the userdata itself.
constexpr std::size_t kCopyOffset = (sizeof(BlockHeader) + 7) & ~std::size_t(7);

BlockHeader* headerAt(lua_State* state, int index) {
    // The size is tested before the mark is read: a smaller foreign userdata would be read past
    // its end. Light userdata has another type and is turned away too.
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(lua_touserdata(state, index));
    return header->mark == kBlockMark ? header : nullptr;
}

// Turns an index counted from the top into one that later pushes do not shift: with 5 slots in
// use, -1 becomes 5 + -1 + 1 = 5. Positive indexes and pseudo-indexes such as the registry pass
// unchanged.
int absoluteIndex(lua_State* state, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
}

[[noreturn]] void unsupported(lua_State* state, int type) {
    throw LuaTypeError("Unsupported type found in call to 'ToLuaValue()': " + std::to_string(type) +
                       " (typename: '" + lua_typename(state, type) + "')");
}

// The writer for lua_dump, which may hand over the code in several pieces, so each is appended. A
// nonzero result stops the dump and makes functionValue refuse the function.
int writeByteCode(lua_State*, const void* bytes, size_t size, void* target) {
    try {
        static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
        return 0;
    } catch (...) {
        return 1; // never let an exception into LuaJIT
    }
}

LuaValue functionValue(lua_State* state, int index) {
    if (lua_iscfunction(state, index)) {
        // Built-in functions give no pointer; a C closure's upvalues cannot be carried along.
        lua_CFunction function = lua_tocfunction(state, index);
        if (!function)
            unsupported(state, LUA_TFUNCTION);
        // lua_getupvalue pushes the upvalue only when there is one, hence the pop in this branch
        // alone.
        if (lua_getupvalue(state, index, 1)) {
            lua_pop(state, 1);
            unsupported(state, LUA_TFUNCTION);
        }
        return LuaValue(function);
    }
    std::string code;
    // lua_dump works on the function at the top of the stack, so a copy is put there. The dump
    // holds the code but not the values of the function's upvalues.
    lua_pushvalue(state, index);
    int status = lua_dump(state, writeByteCode, &code);
    lua_pop(state, 1);
    if (status != 0)
        unsupported(state, LUA_TFUNCTION);
    return LuaValue(LuaFunction::fromByteCode(std::move(code)));
}

// Reads one slot, calling itself for the keys and values of tables with the same conversion. When
// it throws it leaves its slots on the stack and its tables in path: the public callers restore
// the stack and drop the conversion.
LuaValue toValue(lua_State* state, int index, Conversion& conversion) {
    int type = lua_type(state, index);
    switch (type) {
    case LUA_TNIL:
        return LuaValue();
    case LUA_TBOOLEAN:
        return LuaValue(lua_toboolean(state, index) != 0);
    case LUA_TNUMBER:
        return LuaValue(static_cast<double>(lua_tonumber(state, index)));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return LuaValue(std::string(text, length));
    }
    case LUA_TTABLE: {
        const void* identity = lua_topointer(state, index);
        // Only the tables now being read are in path, not all those seen. So { t, t } is accepted
        // and t read twice, while t.self = t is refused on meeting t again.
        std::vector<const void*>& path = conversion.path;
        if (std::find(path.begin(), path.end(), identity) != path.end())
            throw LuaTypeError("A table that contains itself found in call to 'ToLuaValue()'");
        // The three slots are the key, the value and the one functionValue pushes on top of them;
        // a nested table asks for its own. With 200 tables open, the next one is refused.
        if (path.size() >= kMaxTableDepth || !lua_checkstack(state, 3))
            throw LuaTypeError("A table nested too deep found in call to 'ToLuaValue()'");
        // Has to happen before the first push: after lua_pushnil an index of -1 would mean the key
        // instead of the table.
        index = absoluteIndex(state, index);
        path.push_back(identity);
        LuaValueMap table;
        lua_pushnil(state);
        while (lua_next(state, index)) {
            if (conversion.entriesLeft == 0)
                throw LuaTypeError("More than " + std::to_string(kMaxConvertedEntries) +
                                   " table entries found in call to 'ToLuaValue()'");
            // Counted before the entry is read, so entries of nested tables draw on the same
            // budget. Entry 100000 is still read and the one after it throws.
            --conversion.entriesLeft;
            LuaValue key = toValue(state, -2, conversion);
            LuaValue value = toValue(state, -1, conversion);
            // Tables and functions compare by content here, so keys that differ in Lua can be
            // equal: of the two entries in { [{}] = 1, [{}] = 2 } the one visited first is kept.
            table.emplace(std::move(key), std::move(value));
            // Drops the value and leaves the key, which lua_next needs to find the following
            // entry.
            lua_pop(state, 1);
        }
        // From here on the same table may be met again beside this one without counting as a
        // cycle.
        path.pop_back();
        return LuaValue(std::move(table));
    }
    case LUA_TFUNCTION:
        return functionValue(state, index);
    case LUA_TUSERDATA:
        // The value carries the object's address and not the block, so it does not keep the block
        // from being collected.
        if (BlockHeader* header = headerAt(state, index))
            return LuaValue(
                LuaUserData::reference(header->className, header->block.object, header->serial));
        return LuaValue(LuaUserData::foreign(lua_touserdata(state, index)));
    default:
        unsupported(state, type);
    }
}

// Pushes the registry table name, or nil when it does not exist.
void pushRegistryTable(lua_State* state, const char* name) {
    lua_pushstring(state, name);
    lua_rawget(state, LUA_REGISTRYINDEX);
}

// Pushes the block that owns object when it is of the class and serial; false (nothing pushed)
// otherwise.
bool pushOwner(lua_State* state, void* object, const char* internedClass, std::uint64_t serial) {
    pushRegistryTable(state, kBlockOwners);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushlightuserdata(state, object);
    lua_rawget(state, -2);
    lua_remove(state, -2);
    BlockHeader* header = headerAt(state, -1);
    // An address alone proves little, since a freed object's address can be used again; class and
    // serial must match as well. headerAt gives null for the nil of a missing entry.
    if (header && header->className == internedClass && header->block.object == object &&
        header->serial == serial)
        return true;
    lua_pop(state, 1);
    return false;
}

void pushUserData(lua_State* state, const LuaUserData& value) {
    switch (value.getKind()) {
    case LuaUserData::REFERENCE: {
        const char* className = internClassName(value.getClassName());
        void* object = const_cast<void*>(value.getObject());
        // A known owner's block goes back to the script as it is. Otherwise, and for a null
        // object, a new block is made with both ownership flags false.
        if (object && pushOwner(state, object, className, value.getSerial()))
            return;
        detail::newObjectBlock(state, className, 0, value.getSerial())->object = object;
        return;
    }
    case LuaUserData::COPY: {
        const std::string& bytes = value.getBytes();
        ScriptObjectBlock* block =
            detail::newObjectBlock(state, internClassName(value.getClassName()), bytes.size());
        // An empty copy keeps a null object and is not marked as owning one.
        if (!bytes.empty()) {
            std::memcpy(block->object, bytes.data(), bytes.size());
            block->ownsCopy = true;
            // Reading this block back gives a reference to the address of these bytes; with the
            // owner recorded, pushing that reference finds this same block.
            detail::rememberOwner(state, -1, block->object);
        }
        return;
    }
    default:
        // A foreign userdata cannot be rebuilt from its identity, so an empty one without a
        // metatable stands for it, a new one at each push. With size 0 it never passes for a
        // block.
        lua_newuserdata(state, 0);
        return;
    }
}

// Leaves one value on the stack when it succeeds. When it throws, half-built tables may remain,
// which the keepingStack of the public callers removes.
void pushValue(lua_State* state, const LuaValue& value) {
    switch (value.type()) {
    case LUA_TNIL:
        lua_pushnil(state);
        return;
    case LUA_TBOOLEAN:
        lua_pushboolean(state, value.asBoolean());
        return;
    case LUA_TNUMBER:
        lua_pushnumber(state, value.asNumber());
        return;
    case LUA_TSTRING:
        lua_pushlstring(state, value.asString().data(), value.asString().size());
        return;
    case LUA_TTABLE: {
        const LuaValueMap& table = value.asTable();
        if (!lua_checkstack(state, 3))
            throw LuaTypeError("A table nested too deep found in call to 'PushLuaValue()'");
        // The size is only a hint. Capping it at 1 << 20 (1048576) keeps the cast to int in range;
        // a larger table grows as it is filled.
        lua_createtable(state, 0, static_cast<int>(std::min<std::size_t>(table.size(), 1 << 20)));
        for (const auto& [key, item] : table) {
            // lua_rawset raises a Lua error for such keys, so they are refused with a C++
            // exception first. NaN is the number that differs from itself.
            if (key.type() == LUA_TNIL ||
                (key.type() == LUA_TNUMBER && key.asNumber() != key.asNumber()))
                throw LuaTypeError(
                    "A table key that is nil or NaN found in call to 'PushLuaValue()'");
            pushValue(state, key);
            pushValue(state, item);
            // Takes the key and the value off, leaving the table on top for the next entry. A nil
            // item leaves no entry.
            lua_rawset(state, -3);
        }
        return;
    }
    case LUA_TFUNCTION: {
        const LuaFunction& function = value.asFunction();
        if (function.isCFunction()) {
            lua_pushcfunction(state, function.getCFunction());
            return;
        }
        const std::string& code = function.getByteCode();
        // The code is loaded anew at each push, so pushing one value twice gives two distinct
        // functions.
        if (luaL_loadbuffer(state, code.data(), code.size(), "=?") != 0) {
            // The message is copied before its slot is popped, and the empty text covers an error
            // value that has no string form, as a std::string cannot be built from null.
            std::string message = lua_tostring(state, -1) ? lua_tostring(state, -1) : "";
            lua_pop(state, 1);
            throw LuaError("A function that does not load found in call to 'PushLuaValue()': " +
                           message);
        }
        return;
    }
    default:
        pushUserData(state, value.asUserData());
        return;
    }
}

} // namespace

LuaValue ToLuaValue(lua_State* state, int index) {
    return detail::keepingStack(state, [&] {
        // Each call starts with no open tables and the full budget.
        Conversion conversion;
        return toValue(state, index, conversion);
    });
}

void PushLuaValue(lua_State* state, const LuaValue& value) {
    // keepingStack acts only on an exception, so after success the new value stays on top.
    detail::keepingStack(state, [&] { pushValue(state, value); });
}

LuaValueList ToLuaValueList(lua_State* state, int first, int last) {
    return detail::keepingStack(state, [&] {
        // The slots share one budget: many arguments are one conversion too.
        Conversion conversion;
        LuaValueList values;
        // Each table leaves path once it is read, so the same table in two slots is no cycle,
        // though its entries are counted twice.
        for (int index = first; index <= last; ++index)
            values.push_back(toValue(state, index, conversion));
        return values;
    });
}

int PushLuaValueList(lua_State* state, const LuaValueList& values) {
    return detail::keepingStack(state, [&] {
        // Room for the whole list is asked for once, before the first push. If a later value is
        // refused, the ones already pushed are taken off again.
        if (!values.empty() && !lua_checkstack(state, static_cast<int>(values.size())))
            throw LuaError("Too many values found in call to 'PushLuaValue()'");
        for (const LuaValue& value : values)
            pushValue(state, value);
        return static_cast<int>(values.size());
    });
}

ScriptObjectBlock* toObjectBlock(lua_State* state, int index) {
    BlockHeader* header = headerAt(state, index);
    // Points into the userdata's own memory, so it is good only while Lua keeps that userdata
    // alive.
    return header ? &header->block : nullptr;
}

const char* objectBlockClass(lua_State* state, int index) {
    BlockHeader* header = headerAt(state, index);
    return header ? header->className : nullptr;
}

// Goes through pushUserData, so an object whose recorded owner matches comes back as that owner's
// block instead of a new one.
void pushObjectReference(lua_State* state, const std::string& className, void* object) {
    PushLuaValue(state, LuaValue(LuaUserData::reference(className, object)));
}

// Leaves one slot in every case: nil both when the metatables table does not exist and when it has
// no such class.
void pushClassMetatable(lua_State* state, const char* className) {
    pushRegistryTable(state, kClassMetatables);
    if (!lua_istable(state, -1))
        return; // the nil stays as the result
    lua_pushstring(state, className);
    lua_rawget(state, -2);
    lua_remove(state, -2);
}

void pushClassMetatables(lua_State* state) {
    pushRegistryTable(state, kClassMetatables);
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushstring(state, kClassMetatables);
    // The copy goes into the registry and the original stays on the stack as the result.
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

const char* internClassName(const std::string& className) {
    // Never destroyed: blocks may point at these until their state closes.
    static std::mutex* lock = new std::mutex();
    static std::set<std::string>* names = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(*lock);
    // Inserting a known name gives the element already there. Elements of a std::set do not move
    // when others are added, so the pointer stays good.
    return names->insert(className).first->c_str();
}

namespace detail {

ScriptObjectBlock* newObjectBlock(lua_State* state, const char* internedClass, std::size_t copySize,
                                  std::uint64_t serial) {
    // Without a copy the userdata is just the header; with one, the bytes begin at kCopyOffset and
    // object points there. The bytes are left for the caller to fill, and recording the owner is
    // left to the caller too.
    void* memory = lua_newuserdata(state, copySize ? kCopyOffset + copySize : sizeof(BlockHeader));
    // lua_newuserdata gives raw memory, so the header is constructed in place. Its members need no
    // destructor, so Lua can simply free the memory.
    auto* header = new (memory) BlockHeader{kBlockMark, internedClass, serial, ScriptObjectBlock()};
    if (copySize)
        header->block.object = static_cast<char*>(memory) + kCopyOffset;
    pushClassMetatable(state, internedClass);
    // For a class not registered in this state the nil is popped and the block stays without a
    // metatable.
    if (lua_istable(state, -1))
        lua_setmetatable(state, -2);
    else
        lua_pop(state, 1);
    return &header->block;
}

// pushOwner compares serials, so a recorded block is found only by references that carry the
// serial set here.
void setBlockSerial(lua_State* state, int index, std::uint64_t serial) {
    if (BlockHeader* header = headerAt(state, index))
        header->serial = serial;
}

void rememberOwner(lua_State* state, int index, void* object) {
    // Made absolute before the registry table is pushed, which would shift an index counted from
    // the top.
    index = absoluteIndex(state, index);
    pushRegistryTable(state, kBlockOwners);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_newtable(state);
        lua_pushstring(state, "v");
        // Weak values let the collector take a block in spite of its record; with strong ones no
        // recorded block would ever be collected.
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushstring(state, kBlockOwners);
        lua_pushvalue(state, -2);
        lua_rawset(state, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(state, object);
    lua_pushvalue(state, index);
    // Replaces an earlier record for the same address, so the latest owner counts.
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

void forgetOwner(lua_State* state, int index, void* object) {
    index = absoluteIndex(state, index);
    pushRegistryTable(state, kBlockOwners);
    if (lua_istable(state, -1)) {
        // Only an entry that is there is cleared: a collected owner is already gone, and
        // setting a missing key would grow the table inside a finaliser.
        lua_pushlightuserdata(state, object);
        lua_rawget(state, -2);
        // The address may have been recorded for another block since; that record must stay, so
        // only one naming this very block is cleared.
        bool owned = lua_rawequal(state, -1, index) != 0;
        lua_pop(state, 1);
        if (owned) {
            lua_pushlightuserdata(state, object);
            lua_pushnil(state);
            lua_rawset(state, -3);
        }
    }
    // Takes off the owners table, or the nil found in its place.
    lua_pop(state, 1);
}

// Meaningful only inside a catch handler: with no exception being handled the type is null as
// well, and the answer would be true.
bool handlingLuaError() {
    // LuaJIT raises its errors as foreign exceptions, which have no C++ type.
    return abi::__cxa_current_exception_type() == nullptr;
}

} // namespace detail

} // namespace Diluculum
