// The wrappers' common path (convert, call, push; every exception turned into the wrapper
// error) and the non-template half of the class frame.
#include "lua/lua_wrappers.h"
#include "lua/lua_class.h"

#include <string>

namespace Diluculum {

namespace {

// Runs body (which gives the number of results it pushed); an exception leaving it is raised as
// the wrapper error once every C++ object of the call is gone.
template <class Body> int guarded(lua_State* state, bool standardText, Body&& body) {
    // A negative count means the error text is on top of the stack, where it stays readable after
    // the caught exception and the locals of body are gone. A body that pushes nothing gives 0,
    // which is an ordinary return.
    int results = detail::pushingErrorText(state, standardText, body);
    if (results < 0)
        raiseWrapperError(state, lua_tostring(state, -1));
    return results;
}

} // namespace

// Stack level 0 is the running C function itself, so the name found is the one its caller used. A
// missing record or a null name falls back to "?".
[[noreturn]] void raiseWrapperError(lua_State* state, const char* text) {
    lua_Debug record;
    const char* name = nullptr;
    if (lua_getstack(state, 0, &record) && lua_getinfo(state, "n", &record))
        name = record.name;
    // lua_pushfstring copies the text into a new Lua string, so text may point into a string that
    // is still on this stack.
    lua_pushfstring(state, "Error found when calling '%s': %s", name ? name : "?",
                    text ? text : "");
    lua_error(state);
    __builtin_unreachable();
}

namespace detail {

int callFunction(lua_State* state, PlainFunction function) {
    return guarded(state, true, [&] {
        LuaValueList arguments = ToLuaValueList(state, 1, lua_gettop(state));
        return PushLuaValueList(state, function(arguments));
    });
}

int callStateFunction(lua_State* state, StateFunction function) {
    return guarded(state, true, [&] {
        LuaValueList arguments = ToLuaValueList(state, 1, lua_gettop(state));
        // Results go above whatever the function left on the stack.
        return PushLuaValueList(state, function(state, arguments));
    });
}

// Turns a converted value into the native pointer for info's class, throwing on another kind or
// another class. A null or outlived object passes only when nullAllowed is set.
void* objectOf(const LuaValue& value, const ClassInfo& info, bool nullAllowed) {
    if (value.type() != LUA_TUSERDATA)
        throw TypeMismatchError("userdata", value.typeName());
    const LuaUserData& userData = value.asUserData();
    if (userData.getKind() == LuaUserData::FOREIGN)
        throw TypeMismatchError(info.name, "userdata");
    if (userData.getClassName() != info.name)
        throw TypeMismatchError(info.name, userData.getClassName());
    // For a copy this points at the bytes inside value itself, so the caller must keep value alive
    // as long as it uses the pointer; the method wrappers hold it in self.
    void* object = const_cast<void*>(userData.getObject());
    // A block that outlived its object stands for no object.
    if (object && info.alive && !info.alive(object, userData.getSerial()))
        object = nullptr;
    if (!object && !nullAllowed)
        throw LuaError(std::string(info.name) + ": the object does not exist.");
    return object;
}

int callValueListMethod(lua_State* state, const ClassInfo& info, ValueListCall call,
                        bool nullAllowed) {
    // This check raises a Lua error directly, so it stands before guarded, while no C++ object of
    // the call exists yet.
    luaL_checktype(state, 1, LUA_TUSERDATA);
    return guarded(state, false, [&] {
        int count = lua_gettop(state);
        LuaValue self = ToLuaValue(state, 1);
        LuaValueList arguments = ToLuaValueList(state, 2, count);
        void* object = objectOf(self, info, nullAllowed);
        return PushLuaValueList(state, call(object, arguments));
    });
}

int callStateMethod(lua_State* state, const ClassInfo& info, StateCall call, bool nullAllowed) {
    return guarded(state, false, [&] {
        int count = lua_gettop(state);
        LuaValue self = ToLuaValue(state, 1);
        // The list is dropped: the method gets only the object and the state, reads its arguments
        // from the stack and gives its own result count.
        ToLuaValueList(state, 2, count);
        void* object = objectOf(self, info, nullAllowed);
        return call(object, state);
    });
}

int constructObject(lua_State* state, const ClassInfo& info) {
    int count = lua_gettop(state);
    // Without a metatable nothing would ever release the object.
    pushClassMetatable(state, info.name);
    bool registered = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!registered) {
        lua_pushfstring(state, "%s: the class is not registered in this state.", info.name);
        raiseWrapperError(state, lua_tostring(state, -1));
    }
    // The block is made before the object, so a failure to make it loses no object. With two
    // arguments it sits at index 3, just above them.
    ScriptObjectBlock* block = newObjectBlock(state, info.name, 0);
    int blockIndex = count + 1;
    guarded(state, false, [&] {
        void* object = info.construct(ToLuaValueList(state, 1, count));
        block->object = object;
        // A null from construct leaves a block that owns nothing; it is still returned to the
        // script.
        block->ownsObject = object != nullptr;
        if (object && info.serial)
            setBlockSerial(state, blockIndex, info.serial(object));
        return 0;
    });
    if (block->object)
        rememberOwner(state, blockIndex, block->object);
    // The block is copied to the top so that it is the one result, whatever else was left above
    // it.
    lua_pushvalue(state, blockIndex);
    return 1;
}

// Serves both as "delete" and as "__gc", and looks at the last value on the stack.
int releaseObject(lua_State* state, const ClassInfo& info) {
    int top = lua_gettop(state);
    if (top == 0 || objectBlockClass(state, top) != info.name)
        return 0; // releases nothing it does not own
    ScriptObjectBlock* block = toObjectBlock(state, top);
    void* object = block->object;
    if (!object || (!block->ownsObject && !block->ownsCopy))
        return 0;
    bool ownsObject = block->ownsObject;
    // Ownership is cleared before destroy runs, so a later collection, or a second delete, finds
    // nothing to release.
    block->object = nullptr;
    block->ownsObject = false;
    block->ownsCopy = false;
    if (ownsObject)
        info.destroy(object);
    forgetOwner(state, top, object);
    return 0;
}

void completeMethodTable(LuaValueMap& table, const ClassInfo& info, lua_CFunction newObject,
                         lua_CFunction deleteObject) {
    table[LuaValue("classname")] = LuaValue(info.name);
    table[LuaValue("new")] = LuaValue(newObject);
    table[LuaValue("delete")] = LuaValue(deleteObject);
    table[LuaValue("__gc")] = LuaValue(deleteObject);
    // The copy is taken before "__index" is set, so the lookup table holds the methods and the
    // four entries above but not itself.
    LuaValueMap index = table;
    table[LuaValue("__index")] = LuaValue(std::move(index));
}

void installClass(const LuaVariable& variable, const ClassInfo& info, const LuaValueMap& table) {
    lua_State* state = variable.getState();
    LuaValue value(table);
    variable = value;
    keepingStack(state, [&] {
        pushClassMetatables(state);
        lua_pushstring(state, info.name);
        PushLuaValue(state, value);
        // The stack holds the metatable registry, the name and the new table; the set takes the
        // last two, and the pop removes the registry.
        lua_rawset(state, -3);
        lua_pop(state, 1);
    });
}

} // namespace detail

} // namespace Diluculum
