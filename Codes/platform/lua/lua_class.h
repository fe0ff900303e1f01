// The class frame: native classes offered to scripts as Lua classes.
//
// A bound class is described by a binding struct and used through ScriptClass<Binding>:
//
//   struct CounterBinding {
//       using Object = Counter;                          // the native class
//       static constexpr const char* className = "Counter";
//       // The methods, added once per process on first use of the class.
//       static void addMethods(Diluculum::LuaValueMap& table) {
//           using Class = Diluculum::ScriptClass<CounterBinding>;
//           Class::addMethod<&Counter::luaAdd>(table, "add");      // value-list method
//           Class::addMethod<&Counter::luaPair>(table, "pair");    // state method
//           Class::addMethod<&luaCounterName>(table, "name");      // function taking Counter*
//       }
//       // Optional: what "new" makes from all of its arguments (throw LuaError to refuse).
//       // Without it "new" ignores its arguments and makes new Object().
//       static Counter* construct(const Diluculum::LuaValueList& arguments);
//       // Optional: how a block that owns an object releases it (default: delete object).
//       static void destroy(Counter* object);
//       // Optional, both or neither: for objects the native side may delete while scripts
//       // still hold blocks of them. Every block remembers the serial of its object; a block
//       // whose object is no longer alive with that serial (deleted, or the address reused by
//       // a new object) reads as the null object. isAlive must not touch the object: it may
//       // be gone.
//       static std::uint64_t serialOf(const Counter* object);
//       static bool isAlive(const Counter* object, std::uint64_t serial);
//   };
//   using CounterClass = Diluculum::ScriptClass<CounterBinding>;
//   // The binding must be complete wherever CounterClass is used (define method bodies that
//   // use CounterClass after it).
//
//   CounterClass::registerClass(lua["Counter"]);   // once per state, before scripts use it
//
// Method kinds (the wrapper is chosen from the signature):
//   LuaValueList Counter::luaAdd(const LuaValueList& arguments)   value-list method: gets the
//       arguments after self, gives the results. Self must be a full userdata, else Lua's own
//       "bad argument #1 to 'add' (userdata expected, got number)".
//   int Counter::luaPair(lua_State* state)   state method: pushes its results and gives their
//       number. The call's arguments are still on the stack below (they are converted, so an
//       unconvertible one fails, but not passed on); push on top of them.
//   LuaValueList f(Counter* self, const LuaValueList&), int f(Counter* self, lua_State*)
//       the same, for a function that gives a null object a meaning of its own: it is called with
//       a null self too. A member function is never called on a null object.
// Before any native code runs, the wrapper checks self: not a userdata raises the type mismatch
// naming "userdata"; a userdata that is no block of this class (a foreign one, another class's
// block) the type mismatch naming this class and the block's class (or "userdata"); a block
// whose object was deleted the LuaError "<class>: the object does not exist.". Failures reach
// the script as "Error found when calling '<name>': <text>", text being a LuaError's own text
// or "Unknown exception caught by wrapper." for any other exception.
//
// Lua side after registration: the global names a class table holding every method, "classname"
// (the class name), "new" (call it with a dot: Counter.new(5)), "delete" and "__gc" (the
// release) and "__index" (a copy of the table before "__index" was added). The class metatable
// of every block of the class is another copy, kept in the registry table
// "__Diluculum__Class_Metatables" under the class name; each push of the table makes new Lua
// tables, so a script changing the class table changes no object's methods. Registering again
// gives the variable a fresh table and replaces the metatable by an equal one; blocks made
// earlier keep theirs.
//
// Blocks and ownership: "new" makes a block that owns its object (released by "delete", by
// collection, or when the state closes; "delete" also clears the block's pointer, so a later
// method call is refused). Native code hands objects to scripts as
//   CounterClass::byReference(object)   a LuaValue referring to an object the native side owns
//                                        (never released by Lua);
//   CounterClass::byCopy(value)          a LuaValue holding a copy of a trivially copyable
//                                        value; every push makes a block owning its own copy;
// or pushes them directly with pushReference / pushCopy. It reads an object passed to it with
// CounterClass::objectFrom(value), which refuses what is not an object of the class exactly as
// the self check does (the null object only with nullAllowed).
#pragma once

#include "lua/lua_state.h"
#include "lua/lua_wrappers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace Diluculum {

namespace detail {

struct ClassInfo {
    const char* name; // interned
    void* (*construct)(const LuaValueList& arguments);
    void (*destroy)(void* object);
    // Null for a class without serials.
    std::uint64_t (*serial)(const void* object);
    bool (*alive)(const void* object, std::uint64_t serial);
};

using ValueListCall = LuaValueList (*)(void* object, const LuaValueList& arguments);
using StateCall = int (*)(void* object, lua_State* state);

int callValueListMethod(lua_State* state, const ClassInfo& info, ValueListCall call,
                        bool nullAllowed);
int callStateMethod(lua_State* state, const ClassInfo& info, StateCall call, bool nullAllowed);
int constructObject(lua_State* state, const ClassInfo& info);
int releaseObject(lua_State* state, const ClassInfo& info);
void* objectOf(const LuaValue& value, const ClassInfo& info, bool nullAllowed);
void completeMethodTable(LuaValueMap& table, const ClassInfo& info, lua_CFunction newObject,
                         lua_CFunction deleteObject);
void installClass(const LuaVariable& variable, const ClassInfo& info, const LuaValueMap& table);

} // namespace detail

template <class Binding> class ScriptClass {
public:
    using Object = typename Binding::Object;

    static const char* className() { return info().name; }

    // The class method table, filled with the methods on first use and completed with
    // "classname", "new", "delete", "__gc" and "__index" by the first registration.
    static LuaValueMap& methodTable() {
        static LuaValueMap table = [] {
            LuaValueMap methods;
            Binding::addMethods(methods);
            return methods;
        }();
        return table;
    }

    template <auto Method> static void addMethod(LuaValueMap& table, const char* luaName) {
        table[LuaValue(luaName)] = LuaValue(&wrapper<Method>);
    }

    // The Lua C function of a method (what addMethod stores).
    template <auto Method> static int wrapper(lua_State* state) {
        using M = decltype(Method);
        constexpr bool member = std::is_member_function_pointer_v<M>;
        if constexpr (std::is_invocable_r_v<LuaValueList, M, Object*, const LuaValueList&>) {
            return detail::callValueListMethod(state, info(), &callValueList<Method>, !member);
        } else {
            static_assert(std::is_invocable_r_v<int, M, Object*, lua_State*>,
                          "a method takes (const LuaValueList&) and gives a LuaValueList, or "
                          "takes (lua_State*) and gives the number of values it pushed");
            return detail::callStateMethod(state, info(), &callState<Method>, !member);
        }
    }

    // "new" and "delete" (also "__gc") of the class.
    static int newObject(lua_State* state) { return detail::constructObject(state, info()); }
    static int deleteObject(lua_State* state) { return detail::releaseObject(state, info()); }

    // Installs the class in the variable's state and assigns the class table to the variable.
    static void registerClass(const LuaVariable& variable) {
        LuaValueMap& table = methodTable();
        static const bool completed =
            (detail::completeMethodTable(table, info(), &newObject, &deleteObject), true);
        (void)completed;
        detail::installClass(variable, info(), table);
    }

    static LuaValue byReference(Object* object) {
        return LuaValue(LuaUserData::reference(className(), static_cast<void*>(object),
                                               object ? serial(object) : 0));
    }
    static LuaValue byCopy(const Object& value) {
        static_assert(std::is_trivially_copyable_v<Object> && alignof(Object) <= 8,
                      "only plain values are pushed by copy");
        return LuaValue(LuaUserData::copy(className(), &value, sizeof(Object)));
    }
    static void pushReference(lua_State* state, Object* object) {
        PushLuaValue(state, byReference(object));
    }
    static void pushCopy(lua_State* state, const Object& value) {
        PushLuaValue(state, byCopy(value));
    }

    // The object a value refers to; throws as the self check does.
    static Object* objectFrom(const LuaValue& value, bool nullAllowed = false) {
        return static_cast<Object*>(detail::objectOf(value, info(), nullAllowed));
    }

private:
    static constexpr bool hasSerials = requires(const Object* object, std::uint64_t number) {
        Binding::serialOf(object);
        Binding::isAlive(object, number);
    };

    static const detail::ClassInfo& info() {
        static const detail::ClassInfo value{internClassName(Binding::className), &construct,
                                             &destroy, hasSerials ? &serial : nullptr,
                                             hasSerials ? &alive : nullptr};
        return value;
    }

    static std::uint64_t serial(const void* object) {
        if constexpr (hasSerials)
            return Binding::serialOf(static_cast<const Object*>(object));
        else
            return 0;
    }

    static bool alive(const void* object, std::uint64_t number) {
        if constexpr (hasSerials)
            return Binding::isAlive(static_cast<const Object*>(object), number);
        else
            return true;
    }

    static void* construct(const LuaValueList& arguments) {
        if constexpr (requires(const LuaValueList& list) { Binding::construct(list); })
            return static_cast<void*>(static_cast<Object*>(Binding::construct(arguments)));
        else
            return static_cast<void*>(new Object());
    }

    static void destroy(void* object) {
        if constexpr (requires(Object * target) { Binding::destroy(target); })
            Binding::destroy(static_cast<Object*>(object));
        else
            delete static_cast<Object*>(object);
    }

    template <auto Method>
    static LuaValueList callValueList(void* object, const LuaValueList& arguments) {
        return std::invoke(Method, static_cast<Object*>(object), arguments);
    }

    template <auto Method> static int callState(void* object, lua_State* state) {
        return std::invoke(Method, static_cast<Object*>(object), state);
    }
};

} // namespace Diluculum
