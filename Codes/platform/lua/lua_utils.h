// Moving values between Lua stack slots and LuaValue, and the object blocks that stand for
// native objects in scripts.
//
// ToLuaValue(state, index) reads one slot without changing the stack. It refuses what it cannot
// carry out of its state with LuaTypeError "Unsupported type found in call to 'ToLuaValue()': "
// + Lua type number + " (typename: '" + Lua type name + "')": light userdata (2), threads (8),
// cdata (10), an absent slot (-1, "no value"), and functions that cannot be rebuilt elsewhere
// (LuaJIT's built-in functions and C functions with upvalues: 6, "function"). A table that
// contains itself, or is nested deeper than 200 levels, is refused with LuaTypeError too. A
// sub-table reached twice (no cycle) is converted twice; so that this stays cheap, one conversion
// visits at most kMaxConvertedEntries table entries, counted over every table it reads (a
// sub-table once per time it is reached) and, for ToLuaValueList, over all its slots, and is
// refused with LuaTypeError beyond that. Metamethods never run: tables are read raw.
//
// PushLuaValue(state, value) pushes exactly one new value: a table becomes a new Lua table every
// time; a userdata value becomes a block (below) whose metatable is its class's metatable in this
// state, or none when the class is not registered here. Pushing a reference to an object that a
// block of this state owns pushes that block again, so handing an argument back to a script
// gives the script its own object.
//
// Both leave the stack as they found it (plus the pushed value) when they throw.
//
// Object blocks (ScriptObjectBlock) are the body of the full userdata the kit makes for a native
// object; they carry their class, so a userdata that is no block of the expected class is refused
// instead of read. Class metatables are kept in the Lua registry, in the table
// "__Diluculum__Class_Metatables" keyed by class name; scripts never see it.
#pragma once

#include "lua/lua_value.h"

#include <string>

namespace Diluculum {

// The most table entries one conversion visits.
constexpr std::size_t kMaxConvertedEntries = 100000;

LuaValue ToLuaValue(lua_State* state, int index);
void PushLuaValue(lua_State* state, const LuaValue& value);

// Slots first to last (inclusive) as a list; an empty list when last < first.
LuaValueList ToLuaValueList(lua_State* state, int first, int last);
// Pushes every value in order; gives their number.
int PushLuaValueList(lua_State* state, const LuaValueList& values);

// The registry field holding every class metatable of a state.
constexpr const char* kClassMetatables = "__Diluculum__Class_Metatables";

struct ScriptObjectBlock {
    // The native object; for a value pushed by copy, the block's own copy of the bytes.
    void* object = nullptr;
    // Made by the class's "new": releasing the block destroys the object.
    bool ownsObject = false;
    // Holds a copy: releasing the block drops the copy (no destructor runs).
    bool ownsCopy = false;
};

// The block in a slot, or null when the slot holds anything else (a foreign userdata too).
ScriptObjectBlock* toObjectBlock(lua_State* state, int index);
// The class of the block in a slot; null when it holds no block.
const char* objectBlockClass(lua_State* state, int index);

// Pushes a new block of the class for object (owning nothing), with the class metatable.
void pushObjectReference(lua_State* state, const std::string& className, void* object);

// Pushes the class metatable of className in this state, or nil.
void pushClassMetatable(lua_State* state, const char* className);
// Pushes the registry's metatables table, creating it when missing.
void pushClassMetatables(lua_State* state);

// The process-wide copy of a class name that blocks point at; equal names give one pointer.
const char* internClassName(const std::string& className);

namespace detail {

// Pushes a new block of the class with room for copySize bytes after it (block.object points at
// them when copySize > 0), with the class metatable when there is one, carrying serial (the
// object's, for a class that gives serials). Gives the block.
ScriptObjectBlock* newObjectBlock(lua_State* state, const char* internedClass, std::size_t copySize,
                                  std::uint64_t serial = 0);
// Sets the serial the block at index carries (nothing when it holds no block).
void setBlockSerial(lua_State* state, int index, std::uint64_t serial);
// Records that the block at index owns object, so a reference to object pushes that block.
void rememberOwner(lua_State* state, int index, void* object);
// Forgets the owner of object when it is the block at index.
void forgetOwner(lua_State* state, int index, void* object);

// True while a C++ catch handler handles one of LuaJIT's own errors unwinding: such an error
// must be rethrown, never swallowed.
bool handlingLuaError();

// Runs body; when a C++ exception leaves it, the stack is put back first. LuaJIT's own errors
// pass untouched: the error value they carry sits on top of the stack.
template <class Body> decltype(auto) keepingStack(lua_State* state, Body&& body) {
    int top = lua_gettop(state);
    try {
        return body();
    } catch (...) {
        if (!handlingLuaError())
            lua_settop(state, top);
        throw;
    }
}

} // namespace detail

} // namespace Diluculum
