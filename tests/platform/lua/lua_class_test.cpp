// The class frame on small test classes: a counter with a checking constructor, a value-list
// method, a state method and a method for the null object; a second class to be refused; a
// plain point pushed by copy. Object lifetimes are counted, so a double destruction or a missing
// one shows, and the sanitizers catch any read of a freed object.
#include "lua_fixture.h"

#include <cstdint>
#include <map>
#include <new>
#include <stdexcept>

using Diluculum::LuaValue;
using Diluculum::LuaValueList;
using luatest::LuaTest;

namespace {

// The state of the current test, set in SetUp. luaCollectThenRead needs it because value-list
// methods are handed no lua_State; it must therefore be called from scripts of that same state.
lua_State* running = nullptr;

// alive goes up and down, while destroyed only grows, so a test can tell "nothing was destroyed"
// from "one destroyed, one made". The implicit copy constructor would not raise alive, so the
// counts hold just as long as counters are not copied.
struct Counter {
    static inline int alive = 0;
    static inline int destroyed = 0;

    explicit Counter(std::int32_t start) : value(start) { ++alive; }
    virtual ~Counter() {
        --alive;
        ++destroyed;
    }

    LuaValueList luaAdd(const LuaValueList& arguments) {
        if (arguments.size() != 1)
            throw Diluculum::LuaError("Counter::luaAdd() Exactly one parameter was expected.");
        // asInteger() throws on a wrong type before the addition takes place, so a failed call
        // leaves value as it was.
        value += arguments[0].asInteger();
        return {value};
    }
    // Works like a plain Lua C function: the results are pushed in order and the return value says
    // how many there are, so a script receives the number first and the string second.
    int luaPair(lua_State* state) {
        lua_pushnumber(state, value);
        lua_pushstring(state, "pair");
        return 2;
    }
    // Not a LuaError on purpose: the wrapper reports such an exception with a general text, and
    // "standard" does not reach the script.
    LuaValueList luaThrowStandard(const LuaValueList&) { throw std::runtime_error("standard"); }
    // Hands its arguments back.
    LuaValueList luaSame(const LuaValueList& arguments) { return arguments; }
    // Collects garbage, then reads the counter it was given.
    LuaValueList luaCollectThenRead(const LuaValueList& arguments);

    std::int32_t value;
};

// Declared ahead so that the alias below can name the class before the binding is defined; the
// binding's own addMethods uses that alias.
struct CounterBinding;
using CounterClass = Diluculum::ScriptClass<CounterBinding>;

// The null counter has a meaning for this one.
LuaValueList luaCounterName(Counter* self, const LuaValueList&) {
    // A free function receives the object as a pointer that may be null, where the member methods
    // above are refused by the frame when there is no object.
    return {self ? "counter" : "no counter"};
}

// What ScriptClass needs to know of a class: the object type, the name used in messages and
// tables, the methods, and, where arguments matter, how to construct one.
struct CounterBinding {
    using Object = Counter;
    static constexpr const char* className = "Counter";
    // The test of the method table counts these six entries, so a method added here changes the
    // number expected there.
    static void addMethods(Diluculum::LuaValueMap& table) {
        CounterClass::addMethod<&Counter::luaAdd>(table, "add");
        CounterClass::addMethod<&Counter::luaPair>(table, "pair");
        CounterClass::addMethod<&Counter::luaThrowStandard>(table, "throwStandard");
        CounterClass::addMethod<&Counter::luaSame>(table, "same");
        CounterClass::addMethod<&Counter::luaCollectThenRead>(table, "collectThenRead");
        CounterClass::addMethod<&luaCounterName>(table, "name");
    }
    // Both checks throw before a Counter exists, so a refused construction leaves alive unchanged.
    // The returned object belongs to the block that Lua holds, which deletes it on delete() or
    // when it is collected.
    static Counter* construct(const LuaValueList& arguments) {
        if (arguments.size() != 1)
            throw Diluculum::LuaError("Counter::Counter() Exactly one parameter was expected.");
        return new Counter(arguments[0].asInteger());
    }
};

// The order matters: note the count, force a full collection, and only then read the argument. Had
// the collection freed it, the second result would be false and the read would touch freed memory,
// which the sanitizers report.
LuaValueList Counter::luaCollectThenRead(const LuaValueList& arguments) {
    int before = destroyed;
    lua_gc(running, LUA_GCCOLLECT, 0);
    Counter* other = CounterClass::objectFrom(arguments.at(0));
    return {other->value, destroyed == before};
}

struct Other {
    static inline int destroyed = 0;
    ~Other() { ++destroyed; }
    LuaValueList luaHello(const LuaValueList&) { return {"hello"}; }
};

// Has no construct function, yet scripts call Other.new(): the frame then makes the object without
// arguments. The binding exists to give the tests a block of the wrong class.
struct OtherBinding {
    using Object = Other;
    static constexpr const char* className = "Other";
    static void addMethods(Diluculum::LuaValueMap& table) {
        Diluculum::ScriptClass<OtherBinding>::addMethod<&Other::luaHello>(table, "hello");
    }
};
using OtherClass = Diluculum::ScriptClass<OtherBinding>;

struct Point {
    float x = 0;
    float y = 0;
    LuaValueList luaGetX(const LuaValueList&) { return {x}; }
    LuaValueList luaSetX(const LuaValueList& arguments) {
        // Lua numbers are doubles and are narrowed to float here. The tests use 9 and 1.5, which
        // both types hold exactly, so they can compare with ==.
        x = static_cast<float>(arguments.at(0).asNumber());
        return {};
    }
};

struct PointBinding {
    using Object = Point;
    static constexpr const char* className = "Point";
    static void addMethods(Diluculum::LuaValueMap& table) {
        Diluculum::ScriptClass<PointBinding>::addMethod<&Point::luaGetX>(table, "getX");
        Diluculum::ScriptClass<PointBinding>::addMethod<&Point::luaSetX>(table, "setX");
    }
};
using PointClass = Diluculum::ScriptClass<PointBinding>;

Point origin{1.5f, 2.5f};

// Two copies of the native origin.
LuaValueList makePoints(const LuaValueList&) {
    // Two separate calls, so the script gets two blocks, each with a Point of its own.
    return {PointClass::byCopy(origin), PointClass::byCopy(origin)};
}

} // namespace

class LuaClassTest : public LuaTest {
protected:
    void SetUp() override {
        // Must be in place before a script calls collectThenRead.
        running = state();
        CounterClass::registerClass(lua["Counter"]);
        OtherClass::registerClass(lua["Other"]);
        PointClass::registerClass(lua["Point"]);
        lua["makePoints"] = LuaValue(&Diluculum::functionWrapper<&makePoints>);
        // The fixture owns this counter, so the block merely refers to it. The next global is a
        // block of the same class with no object at all, for the null cases.
        lua["fixed"] = CounterClass::byReference(&fixed);
        lua["nothing"] = CounterClass::byReference(nullptr);
        // Registering and assigning globals must leave Lua's stack as it was; later checks for an
        // empty stack build on this.
        EXPECT_EQ(lua_gettop(state()), 0);
        // The counts are static and carry over from test to test, and alive already includes the
        // member fixed. Tests therefore compare with these two values and not with zero.
        aliveBefore = Counter::alive;
        destroyedBefore = Counter::destroyed;
    }

    int destroyedSince() const { return Counter::destroyed - destroyedBefore; }

    // Runs the code under pcall and returns the error text, or "(ran)" when nothing failed, which
    // matches no expected message. The code stays on the first line of the chunk, and so the
    // expected texts contain ":1:".
    std::string raised(const std::string& code) {
        lua.doString("local ok, message = pcall(function() " + code +
                     " end)\n"
                     "result = ok and '(ran)' or message");
        return lua["result"].value().asString();
    }

    Counter fixed{7};
    int aliveBefore = 0;
    int destroyedBefore = 0;
};

TEST_F(LuaClassTest, NewMakesAnObjectThatLuaReleasesOnce) {
    // The counter starts at 2, goes to 5 with 3 added and to 4 with -1; pair then sees the same
    // object and returns 4.
    run("c = Counter.new(2)\n"
        "assert(c:add(3) == 5 and c:add(-1) == 4)\n"
        "local n, s = c:pair() assert(n == 4 and s == 'pair')\n"
        "assert(c:name() == 'counter')");
    EXPECT_EQ(Counter::alive, aliveBefore + 1);
    // Lua finalizes a userdata in one cycle and frees its memory in a later one. The second pass
    // goes through that too, so a second destruction would be counted.
    run("c = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(destroyedSince(), 1);

    // Two deletes and a collection add just one destruction to the earlier one: the first delete
    // empties the block, and the next finds nothing to release.
    run("d = Counter.new(1) d:delete() d:delete() collectgarbage()");
    EXPECT_EQ(destroyedSince(), 2);
    // Now the block itself is collected. Its finalizer runs on an empty block, so the number stays
    // at 2.
    run("d = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(destroyedSince(), 2);

    // Closing a state releases what is left in it.
    {
        // One counter is held by a global and one by nothing. The inner scope closes the state,
        // and after it both must be gone, whether or not Lua could still reach them.
        Diluculum::LuaState second;
        CounterClass::registerClass(second["Counter"]);
        second.doString("kept = Counter.new(1) Counter.new(2)");
        EXPECT_EQ(Counter::alive, aliveBefore + 2);
    }
    EXPECT_EQ(Counter::alive, aliveBefore);
}

TEST_F(LuaClassTest, ConstructorAndMethodFailuresReachTheScriptWithTheirTexts) {
    struct Case {
        const char* code;
        std::string message;
    };
    // The name in each message comes from the call as written, hence 'm' for a method called
    // through a local of that name. Counter:new(1) fails because the colon passes the class table
    // as a first argument, making two where the constructor takes one.
    const Case cases[] = {
        {"Counter:new(1)",
         "Error found when calling 'new': Counter::Counter() Exactly one parameter was expected."},
        {"Counter.new('1')", "Error found when calling 'new': Type mismatch: 'number' was expected "
                             "but 'string' was found."},
        {"Counter.new(1):add()",
         "Error found when calling 'add': Counter::luaAdd() Exactly one parameter was expected."},
        {"local c = Counter.new(1) local m = c.add m(c, 'x')",
         "Error found when calling 'm': Type mismatch: 'number' was expected but 'string' was "
         "found."},
        {"Counter.new(1):throwStandard()",
         "Error found when calling 'throwStandard': Unknown exception caught by wrapper."},
        // Without self: the library's own check for value-list methods, the kit's conversion for
        // state methods.
        {"Counter.new(1).add()",
         "[string \"line\"]:1: bad argument #1 to 'add' (userdata expected, got no value)"},
        {"Counter.new(1).add(5)",
         "[string \"line\"]:1: bad argument #1 to 'add' (userdata expected, got number)"},
        {"Counter:add(1)",
         "[string \"line\"]:1: calling 'add' on bad self (userdata expected, got table)"},
        {"Counter.new(1).pair()", "Error found when calling 'pair': Unsupported type found in call "
                                  "to 'ToLuaValue()': -1 (typename: 'no value')"},
        {"Counter.pair({})", "Error found when calling 'pair': Type mismatch: 'userdata' was "
                             "expected but 'table' was found."},
        {"Counter.new(1):pair(coroutine.create(print))",
         "Error found when calling 'pair': Unsupported type found in call to 'ToLuaValue()': 8 "
         "(typename: 'thread')"},
        {"Counter.new(1):missing()",
         "[string \"line\"]:1: attempt to call method 'missing' (a nil value)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.code), c.message) << c.code;
        // An error must not leave values behind on the stack, or they would pile up from case to
        // case.
        EXPECT_EQ(lua_gettop(state()), 0);
    }
    // The refused constructions made nothing that is still alive.
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(Counter::alive, aliveBefore);
}

TEST_F(LuaClassTest, ClassTableMetatableAndIndexAreDistinctEqualTables) {
    // The four tables are the class table, the metatable and the __index of each. They hold the
    // same entries but are separate, and neither __index has a further __index, so a lookup ends
    // there. Methods of an object are found through the metatable, which is why adding extra to
    // Counter or clearing its add changes nothing for c.
    run("local c = Counter.new(1)\n"
        "local meta = getmetatable(c)\n"
        "assert(meta == debug.getregistry().__Diluculum__Class_Metatables.Counter)\n"
        "assert(__Diluculum__Class_Metatables == nil)\n"
        "assert(meta ~= Counter and meta.__index ~= Counter.__index and meta.__index ~= meta)\n"
        "assert(Counter.__index.__index == nil and meta.__index.__index == nil)\n"
        "for _, t in ipairs({Counter, meta, meta.__index, Counter.__index}) do\n"
        "  assert(t.classname == 'Counter' and type(t.new) == 'function')\n"
        "  assert(type(t.delete) == 'function' and type(t.__gc) == 'function')\n"
        "  assert(type(t.add) == 'function' and type(t.pair) == 'function')\n"
        "end\n"
        "assert(c.classname == 'Counter' and c.nothing == nil)\n"
        "assert(c.new(4):add(0) == 4)\n"
        // A script's change to the class table reaches no object.
        "function Counter.extra() return 1 end\n"
        "Counter.add = nil\n"
        "assert(c.extra == nil and Counter.new(1).extra == nil and c:add(1) == 2)");
}

TEST_F(LuaClassTest, RegisteringAgainReplacesTheMetatableAndCompletesOnce) {
    // Kept in a global so that it outlives the second registration with the metatable it was made
    // with.
    run("old = Counter.new(1)");
    CounterClass::registerClass(lua["Counter"]);
    EXPECT_EQ(lua_gettop(state()), 0);
    // The two objects now have different metatables, and both must still pass the check on self: a
    // block is not tied to the metatable registered last.
    run("local new = Counter.new(2)\n"
        "assert(getmetatable(old) ~= getmetatable(new))\n"
        "assert(old:add(1) == 2 and new:add(1) == 3)\n"
        "assert(Counter.__index.__index == nil)");

    // Another state: its own tables, the process-wide table completed only once.
    Diluculum::LuaState second;
    // The new state gets tables of its own, but they are filled from the same process-wide method
    // table, which the first registration had already completed.
    CounterClass::registerClass(second["Counter"]);
    second.doString("assert(Counter.__index.__index == nil and Counter.new(1):add(1) == 2)");
    const Diluculum::LuaValueMap& table = CounterClass::methodTable();
    // Six methods come from the binding; the frame adds classname, new, delete, __gc and __index.
    // A second completion would show as an __index nested inside __index, which the last check
    // rules out.
    EXPECT_EQ(table.size(), 6u + 5u);
    EXPECT_EQ(table.count(LuaValue("__index")), 1u);
    EXPECT_EQ(table.at(LuaValue("__index")).asTable().count(LuaValue("__index")), 0u);
}

TEST_F(LuaClassTest, SelfMustBeABlockOfTheClassWithAnObject) {
    struct Case {
        const char* code;
        std::string message;
    };
    // A userdata that is not from the frame, such as io.stdout, is reported as plain 'userdata',
    // while a block of another class is reported by its class name. A deleted object and a null
    // reference give the same text. The last two cases show the same checks applied to an argument
    // instead of self.
    const Case cases[] = {
        {"Counter.add(io.stdout, 1)", "Error found when calling 'add': Type mismatch: 'Counter' "
                                      "was expected but 'userdata' was found."},
        {"Counter.add(Other.new(), 1)", "Error found when calling 'add': Type mismatch: 'Counter' "
                                        "was expected but 'Other' was found."},
        {"Other.hello(Counter.new(1))", "Error found when calling 'hello': Type mismatch: 'Other' "
                                        "was expected but 'Counter' was found."},
        {"local c = Counter.new(1) c:delete() c:add(1)",
         "Error found when calling 'add': Counter: the object does not exist."},
        {"local c = Counter.new(1) c:delete() c:pair()",
         "Error found when calling 'pair': Counter: the object does not exist."},
        {"nothing:add(1)", "Error found when calling 'add': Counter: the object does not exist."},
        {"Counter.new(1):collectThenRead(Other.new())",
         "Error found when calling 'collectThenRead': Type mismatch: 'Counter' was expected but "
         "'Other' was found."},
        {"Counter.new(1):collectThenRead(5)",
         "Error found when calling 'collectThenRead': Type mismatch: 'userdata' was expected but "
         "'number' was found."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.code), c.message) << c.code;
    // A function method gives the null object its own meaning.
    run("assert(nothing:name() == 'no counter')");
}

TEST_F(LuaClassTest, AReferenceBlockReleasesNothing) {
    // delete() on a reference block does nothing, so the counter can still be used and goes from 7
    // to 8. Collecting the block afterwards leaves the native object alone as well.
    run("fixed:delete()\n"
        "assert(fixed:add(1) == 8)\n"
        "fixed = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(destroyedSince(), 0);
    EXPECT_EQ(fixed.value, 8);
    // Delete on a value that is no block of its class releases nothing.
    int othersBefore = Other::destroyed;
    // Delete raises no error for a number, for a missing argument or for a block of another class;
    // it just releases nothing. The same goes for c:delete(3), where an extra argument follows a
    // valid self: c is still usable and counts from 1 to 2.
    run("Counter.delete(5) Counter.delete() Counter.delete(Other.new())\n"
        "local c = Counter.new(1) Other.delete(c) c:delete(3) assert(c:add(1) == 2)");
    EXPECT_EQ(destroyedSince(), 0);
    EXPECT_EQ(Other::destroyed, othersBefore);
}

TEST_F(LuaClassTest, ArgumentsStayAliveDuringTheNativeCall) {
    // The argument is referenced only by the call: a collection inside must not free it.
    run("local value, untouched = Counter.new(1):collectThenRead(Counter.new(41))\n"
        "assert(value == 41 and untouched == true)");
}

TEST_F(LuaClassTest, AnArgumentHandedBackIsTheScriptsOwnObject) {
    // A block that travels into native code and back must be the same userdata, not a second one
    // for the same object, since two owners would release it twice. In the second half c is
    // collected while its former argument lives on through held, and 9 + 1 gives 10.
    run("local a = Counter.new(3)\n"
        "local b = a:same(a)\n"
        "assert(rawequal(a, b))\n"
        "local c = Counter.new(0)\n"
        "held = c:same(Counter.new(9))\n"
        "c = nil collectgarbage() collectgarbage()\n"
        "assert(held:add(1) == 10)");
    // With the last reference dropped, the number of live counters returns to where it began, so
    // the trip through native code left no hidden reference.
    run("held = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Counter::alive, aliveBefore);
}

TEST_F(LuaClassTest, CopiesBelongToTheirBlocks) {
    // Changing p reaches neither q nor the native origin. A Point can also pass through a Counter
    // method, since same() hands its arguments back without looking at their class. After
    // q:delete(), q.getX is still found, as methods come from the metatable; calling it is what
    // fails.
    run("local p, q = makePoints()\n"
        "assert(p ~= q and p:getX() == 1.5 and q:getX() == 1.5)\n"
        "p:setX(9)\n"
        "assert(p:getX() == 9 and q:getX() == 1.5)\n"
        "local r = Counter.new(1):same(p)\n"
        "assert(rawequal(r, p))\n"
        "q:delete()\n"
        "assert(select(2, pcall(q.getX, q)):find('Point: the object does not exist.'))\n"
        "p, q, r = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(origin.x, 1.5f);

    // Pushed from native code twice: two blocks, each with its own copy.
    Diluculum::LuaValue copy = PointClass::byCopy(origin);
    // The value carries a copy of the Point and no finished block. Each assignment makes a new
    // block from it, so setting x to 3 through a leaves b at 1.5.
    lua["a"] = copy;
    lua["b"] = copy;
    run("a:setX(3) assert(a ~= b and b:getX() == 1.5)\n"
        "a, b = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(origin.x, 1.5f);
}

TEST_F(LuaClassTest, NativeCodeReadsObjectsThroughTheChecks) {
    run("c = Counter.new(5)");
    // The global c keeps the block alive, so the pointers obtained from value stay valid for the
    // rest of the test.
    Diluculum::LuaValue value = lua["c"].value();
    EXPECT_EQ(CounterClass::objectFrom(value)->value, 5);
    // A block of the wrong class and a plain number both count as a type mismatch. A block of the
    // right class with no object is a different error, and passing true as the second argument
    // turns that error into a null result.
    EXPECT_THROW(OtherClass::objectFrom(value), Diluculum::TypeMismatchError);
    EXPECT_THROW(CounterClass::objectFrom(LuaValue(1)), Diluculum::TypeMismatchError);
    EXPECT_THROW(CounterClass::objectFrom(lua["nothing"].value()), Diluculum::LuaError);
    EXPECT_EQ(CounterClass::objectFrom(lua["nothing"].value(), true), nullptr);

    // Pushing a reference to an object a block owns gives that block.
    CounterClass::pushReference(state(), CounterClass::objectFrom(value));
    // Takes the pushed value off the stack again, which the stack check below relies on. Since the
    // object already has an owning block, the push must find that one; a second block would be a
    // different userdata and fail rawequal.
    lua_setglobal(state(), "again");
    run("assert(rawequal(again, c))");
    EXPECT_EQ(lua_gettop(state()), 0);
}

namespace {

// Objects with serials, kept in a registry of the live ones, as a native side that deletes
// objects behind the scripts' backs keeps them.
struct Ticket {
    // Keyed by serial and not by address, because an address can be used again after a ticket is
    // destroyed while a serial is not. Serials start at 1.
    static inline std::map<std::uint64_t, Ticket*> live;
    static inline std::uint64_t next = 0;

    Ticket() : serial(++next) { live[serial] = this; }
    ~Ticket() { live.erase(serial); }

    // Handed over as a double, which is exact for serials up to 2^53.
    LuaValueList luaSerial(const LuaValueList&) { return {double(serial)}; }

    std::uint64_t serial;
};

// Also for the null ticket.
LuaValueList luaTicketKnown(Ticket* self, const LuaValueList&) {
    return {self != nullptr};
}

struct TicketBinding {
    using Object = Ticket;
    static constexpr const char* className = "Ticket";
    static void addMethods(Diluculum::LuaValueMap& table);
    // Reads the ticket, so it may be called just while the object exists. The number is what a
    // block can remember and later pass to isAlive.
    static std::uint64_t serialOf(const Ticket* ticket) { return ticket->serial; }
    // The pointer may be dangling, so it is compared but not followed. Say ticket 1 is destroyed
    // and ticket 2 is built at its address: a lookup of serial 1 finds nothing, and the old block
    // is recognised as empty although its address is in use.
    static bool isAlive(const Ticket* ticket, std::uint64_t serial) {
        const auto found = Ticket::live.find(serial);
        return found != Ticket::live.end() && found->second == ticket;
    }
};
using TicketClass = Diluculum::ScriptClass<TicketBinding>;

// Defined out of the class because it needs TicketClass, whose alias comes after the binding;
// CounterBinding solves the same problem with a forward declaration.
void TicketBinding::addMethods(Diluculum::LuaValueMap& table) {
    TicketClass::addMethod<&Ticket::luaSerial>(table, "serial");
    TicketClass::addMethod<&luaTicketKnown>(table, "known");
}

} // namespace

TEST_F(LuaClassTest, ABlockWhoseObjectIsGoneOrReplacedAtItsAddressStandsForNothing) {
    TicketClass::registerClass(lua["Ticket"]);
    // Fixed, suitably aligned storage lets the test build two tickets at one address on purpose.
    // Placement new allocates nothing, so both must be ended by calling the destructor and not
    // with delete, and scripts may hold them by reference only.
    alignas(Ticket) static unsigned char storage[sizeof(Ticket)];
    auto* first = new (storage) Ticket();
    lua["kept"] = TicketClass::byReference(first);
    run("assert(kept:known() and kept:serial() > 0)");
    first->~Ticket();
    // A new object at the very address: the old block still stands for nothing.
    auto* second = new (storage) Ticket();
    // The premise of the test: at different addresses, the checks below would not show that an
    // address in use again is noticed.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    // The block in kept remembers the first ticket's serial. The address is valid again, but that
    // serial has left the registry, so the call is refused and does not read the second ticket.
    EXPECT_EQ(raised("kept:serial()"),
              "Error found when calling 'serial': Ticket: the object does not exist.");
    run("assert(not kept:known())");
    // The same two ways to ask as for a null reference: null where the caller allows it, an error
    // otherwise.
    EXPECT_EQ(TicketClass::objectFrom(lua["kept"].value(), true), nullptr);
    EXPECT_THROW(TicketClass::objectFrom(lua["kept"].value()), Diluculum::LuaError);
    // A block made now, and one that "new" made and owns, are the new object's.
    lua["fresh"] = TicketClass::byReference(second);
    // fresh and kept point to one address but carry different serials, so the new block works
    // while the old one stays empty.
    run("assert(fresh:serial() == " + std::to_string(second->serial) + ")");
    EXPECT_EQ(TicketClass::objectFrom(lua["fresh"].value()), second);
    second->~Ticket();
    // Here Lua makes and owns the ticket, and the check by serial applies as well: known() is true
    // until delete() and false after it.
    run("owned = Ticket.new() assert(owned:known()) owned:delete() assert(not owned:known())");
    // Both tickets in the storage and the one owned by Lua have removed themselves from the
    // registry, so nothing was missed or left for a later test.
    EXPECT_TRUE(Ticket::live.empty());
}
