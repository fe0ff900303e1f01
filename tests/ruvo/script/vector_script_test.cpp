// The Vector3f script class (conversions, setter errors, distance, ownership of made and pushed
// vectors, class tables per state) and the DeviceConfig class no state receives.
#include "script_fixture.h"

#include "core/device_config.h"
#include "core/device_manager.h"
#include "lua/diluculum.h"
#include "script/vector_script.h"

#include <cmath>

using Diluculum::LuaValue;
using ruvo::Vector3fClass;
using scripttest::failure;
using scripttest::mismatch;
using scripttest::ScriptTest;

class VectorScriptTest : public ScriptTest {};

// A script's numbers are doubles and the components are floats. Writing 1.1 stores the nearest
// float, and reading it back gives 1.10000002384185791015625, which 23 decimals print in full.
// 1e-50 is too small for a float and becomes 0.
TEST_F(VectorScriptTest, ComponentsAreReadWidenedAndWrittenRounded) {
    // The arguments of new are ignored: after new(1, 2, 3) the three components are still 0. A
    // getter ignores further arguments too, so extra equals x.
    auto script = scriptOf("local v = Vector3f.new(1, 2, 3)\n"
                           "zero = {v:getX(), v:getY(), v:getZ()}\n"
                           "v:setX(1.1) v:setY(-2) v:setZ(1e-50)\n"
                           "x, y, z, extra = v:getX(), v:getY(), v:getZ(), v:getX(5, 'ignored')\n"
                           "text = string.format('%.23f', x)");
    script->Execute();
    ASSERT_TRUE(script->executed);
    EXPECT_EQ((*script)["zero"].value(), LuaValue(Diluculum::LuaValueMap{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ((*script)["x"].value(), LuaValue(static_cast<double>(1.1f)));
    EXPECT_EQ((*script)["text"].value(), LuaValue("1.10000002384185791015625"));
    EXPECT_EQ((*script)["y"].value(), LuaValue(-2));
    EXPECT_EQ((*script)["z"].value(), LuaValue(0));
    EXPECT_EQ((*script)["extra"].value(), (*script)["x"].value());
}

TEST_F(VectorScriptTest, SettersAndDistanceRefuseWrongArguments) {
    // These are globals because each case below runs as a chunk of its own and would not see
    // locals of this one. After delete, the variable gone still holds its userdata, but the object
    // behind it no longer exists.
    auto script = scriptOf("v = Vector3f.new() a = Vector3f.new() b = Vector3f.new()\n"
                           "gone = Vector3f.new() gone:delete()");
    script->Execute();
    const std::string oneParameter = "() Exactly one parameter was expected.";
    const std::string gone = "Vector3f: the object does not exist.";
    struct Case {
        const char* call;
        std::string message;
    };
    // The checks come in layers. A number in place of a vector is no userdata at all. io.stdout is
    // a userdata, but not of this class. A deleted vector passes both checks and fails for the
    // missing object. In the last case the object itself is a number, and Lua's own argument check
    // raises, so the text lacks the "Error found when calling" part. The string '1' is refused
    // although Lua could convert it to a number.
    const Case cases[] = {
        {"v:setX()", failure("setX", "Vector3::luaSetX" + oneParameter)},
        {"v:setX(1, 2)", failure("setX", "Vector3::luaSetX" + oneParameter)},
        {"v:setY()", failure("setY", "Vector3::luaSetY" + oneParameter)},
        {"v:setZ(1, 2)", failure("setZ", "Vector3f::luaSetZ" + oneParameter)},
        {"v:setX('1')", failure("setX", mismatch("number", "string"))},
        {"v:distance(a)", failure("distance", "Vector3::luaDistance" + oneParameter)},
        {"v:distance(a, b, v)", failure("distance", "Vector3::luaDistance" + oneParameter)},
        {"v:distance(a, 5)", failure("distance", mismatch("userdata", "number"))},
        {"v:distance(io.stdout, a)", failure("distance", mismatch("Vector3f", "userdata"))},
        {"v:distance(a, gone)", failure("distance", gone)},
        {"gone:getX()", failure("getX", gone)},
        {"Vector3f.getX(io.stdout)", failure("getX", mismatch("Vector3f", "userdata"))},
        {"v.getX(5)",
         "[string \"line\"]:1: bad argument #1 to 'getX' (userdata expected, got number)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(*script, c.call), c.message) << c.call;
}

// The object the method is called on takes no part in the result. far lies at (100, 100, 100), yet
// d1 is 13, the distance between the two arguments: 9 + 16 + 144 = 169.
TEST_F(VectorScriptTest, DistanceMeasuresBetweenItsArgumentsInSinglePrecision) {
    auto script = scriptOf("local function vec(x, y, z)\n"
                           "  local v = Vector3f.new() v:setX(x) v:setY(y) v:setZ(z) return v\n"
                           "end\n"
                           "local far = vec(100, 100, 100)\n"
                           "d1 = far:distance(vec(0, 0, 0), vec(3, 4, 12))\n"
                           "d2 = far:distance(vec(0.1, 0.2, 0.3), vec(1, 1, 1))\n"
                           "d3 = far:distance(vec(0, 0, 0), vec(4097, 1, 1))");
    script->Execute();
    ASSERT_TRUE(script->executed);
    EXPECT_EQ((*script)["d1"].value(), LuaValue(13));
    // The sum of squares is rounded to single precision before its root, and the root again.
    double dx = 1.0 - static_cast<double>(0.1f), dy = 1.0 - static_cast<double>(0.2f),
           dz = 1.0 - static_cast<double>(0.3f);
    // The casts follow the order of rounding. The components are already floats, the differences
    // and squares are taken in double, and only the sum and then the root are cut to float. Moving
    // a cast could change the last digit and break the exact comparison.
    float expected = static_cast<float>(
        std::sqrt(static_cast<double>(static_cast<float>(dx * dx + dy * dy + dz * dz))));
    EXPECT_EQ((*script)["d2"].value(), LuaValue(static_cast<double>(expected)));
    // 16785411 rounds to 16785412 in single precision, whose root rounds one step above 4097;
    // the root of the exact sum would round to 4097 itself.
    EXPECT_EQ((*script)["d3"].value(), LuaValue(4097.0 + 1.0 / 2048));
}

// Covers the two ways for native code to hand over a vector: as a value assigned to a global, and
// pushed straight onto the stack.
TEST_F(VectorScriptTest, PushedCopiesLeaveTheNativeVectorAlone) {
    ruvo::Vector3f native(1.0f, 2.0f, 3.0f);
    auto script = scriptOf("");
    (*script)["p"] = Vector3fClass::byCopy(native);
    // pushCopy leaves the new object on top of the stack, and lua_setglobal takes it off as q.
    Vector3fClass::pushCopy(script->getLuaState(), native);
    lua_setglobal(script->getLuaState(), "q");
    // p and q are separate copies: after p's x is set to 9, q's is still 1. One copy is then
    // deleted by hand and the other left to the collector, and the native vector must survive
    // both.
    script->doString("p:setX(9) q:setY(8)\n"
                     "assert(p:getX() == 9 and q:getX() == 1 and p:getY() == 2)\n"
                     "p:delete() p = nil q = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(native.x, 1.0f);
    EXPECT_EQ(native.y, 2.0f);
    // Native code reads a script's vector through the class checks.
    script->doString("r = Vector3f.new() r:setZ(4)");
    // The pointer leads to the object the state owns. It is valid here because the global r keeps
    // that object alive.
    EXPECT_EQ(Vector3fClass::objectFrom((*script)["r"].value())->z, 4.0f);
    EXPECT_THROW(Vector3fClass::objectFrom(LuaValue(4)), Diluculum::TypeMismatchError);
}

TEST_F(VectorScriptTest, DeleteThenCollectionFreesOnce) {
    // The second delete has to do nothing, and so does the finalizer that runs later for the same
    // userdata. The first full collection runs the finalizer, and the second frees the userdata
    // itself. kept is still referenced at the end, so closing the state has to free it.
    auto script = scriptOf("local v = Vector3f.new() v:delete() v:delete()\n"
                           "v = nil collectgarbage() collectgarbage()\n"
                           "kept = Vector3f.new()");
    script->Execute();
    EXPECT_TRUE(script->executed);
    // The sanitizers report a second free or a vector left after the state closes.
}

// The same chunk runs in two states, so a class table that was shared between them or filled in
// twice would show. A script's table and the metatable of the objects are separate tables, and so
// are their __index tables.
TEST_F(VectorScriptTest, EachStateHasItsOwnClassTablesCompletedOnce) {
    auto first = scriptOf("");
    auto second = scriptOf("");
    const char* check =
        "local v = Vector3f.new()\n"
        "local meta = getmetatable(v)\n"
        "assert(meta == debug.getregistry().__Diluculum__Class_Metatables.Vector3f)\n"
        "assert(meta ~= Vector3f and meta.__index ~= Vector3f.__index)\n"
        "assert(Vector3f.__index.__index == nil and v.classname == 'Vector3f')";
    first->doString(check);
    second->doString(check);
    // A function a script adds to the class table is no method, and stays in its state.
    first->doString("function Vector3f.extra() return 1 end\n"
                    "assert(Vector3f.new().extra == nil)");
    second->doString("assert(Vector3f.extra == nil)");
    // Seven are the vector's own: three getters, three setters and distance. The other five come
    // on top for the class itself. The count is taken after two states have used the class, so it
    // also shows that using it again adds nothing.
    EXPECT_EQ(Vector3fClass::methodTable().size(), 7u + 5u);
}

TEST_F(VectorScriptTest, DeviceConfigExistsButNoScriptStateHasIt) {
    auto script = scriptOf("assert(DeviceConfig == nil)");
    script->Execute();
    EXPECT_TRUE(script->executed);

    // A bare state, made without the engine's set-up, gets the class by hand, since that set-up
    // leaves it out.
    Diluculum::LuaState lua;
    ruvo::DeviceConfig::registerLuaClass(lua["DeviceConfig"]);
    // The constructor accepts any arguments, and the five methods return no values, hence the
    // count of 0 from select. Called on a number instead of an object, a method raises, which
    // pcall turns into false.
    lua.doString("local d = DeviceConfig.new(1, 2)\n"
                 "for _, name in ipairs({'getScreenSize', 'getDeviceType', 'getTextureProperty',\n"
                 "    'getVideoMemoryProperty', 'getSampleGraphicProperty'}) do\n"
                 "  assert(select('#', d[name](d, 'ignored')) == 0, name)\n"
                 "end\n"
                 "assert(d.classname == 'DeviceConfig')\n"
                 "assert(not pcall(DeviceConfig.getScreenSize, 5))\n"
                 "d:delete() d = nil collectgarbage() collectgarbage()\n"
                 "kept = DeviceConfig.new()");

    // A device manager on its own starts with an empty text and device type 0.
    ruvo::DeviceManager manager;
    EXPECT_TRUE(manager.getDeviceConfig().text.empty());
    EXPECT_EQ(manager.getDeviceConfig().deviceType, 0);
}
