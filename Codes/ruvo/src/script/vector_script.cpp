// The Vector3f script class: getters widen to double, setters round to single precision, and
// distance measures between its two arguments, ignoring the vector it is called on. The texts
// differ between the methods as they always have ("Vector3::", "Vector3f::").
#include "script/vector_script.h"

#include <cmath>

namespace ruvo {

using Diluculum::LuaError;
using Diluculum::LuaValueList;

namespace {

// The three setters share this, each passing its own countError text. Both checks come before the
// caller assigns, so a throw leaves the component as it was.
float setterValue(const LuaValueList& params, const char* countError) {
    if (params.size() != 1)
        throw LuaError(countError);
    // Single precision rounds the number: a script that sets 0.1 reads back about
    // 0.100000001490116 from the getter.
    return static_cast<float>(params[0].asNumber());
}

} // namespace

void Vector3fBinding::addMethods(Diluculum::LuaValueMap& table) {
    // The quoted names are what scripts call; renaming one breaks scripts, while the C++ method
    // behind it can be renamed freely.
    Vector3fClass::addMethod<&Vector3f::luaGetX>(table, "getX");
    Vector3fClass::addMethod<&Vector3f::luaGetY>(table, "getY");
    Vector3fClass::addMethod<&Vector3f::luaGetZ>(table, "getZ");
    Vector3fClass::addMethod<&Vector3f::luaSetX>(table, "setX");
    Vector3fClass::addMethod<&Vector3f::luaSetY>(table, "setY");
    Vector3fClass::addMethod<&Vector3f::luaSetZ>(table, "setZ");
    Vector3fClass::addMethod<&Vector3f::luaDistance>(table, "distance");
}

LuaValueList Vector3f::luaGetX(const LuaValueList&) {
    return {static_cast<double>(x)};
}

LuaValueList Vector3f::luaGetY(const LuaValueList&) {
    return {static_cast<double>(y)};
}

LuaValueList Vector3f::luaGetZ(const LuaValueList&) {
    return {static_cast<double>(z)};
}

LuaValueList Vector3f::luaSetX(const LuaValueList& params) {
    x = setterValue(params, "Vector3::luaSetX() Exactly one parameter was expected.");
    return {};
}

LuaValueList Vector3f::luaSetY(const LuaValueList& params) {
    y = setterValue(params, "Vector3::luaSetY() Exactly one parameter was expected.");
    return {};
}

LuaValueList Vector3f::luaSetZ(const LuaValueList& params) {
    z = setterValue(params, "Vector3f::luaSetZ() Exactly one parameter was expected.");
    return {};
}

// For (0, 0, 0) and (3, 4, 0) the differences are 3, 4 and 0, the sum is 25 and the result 5.
// Swapping the arguments gives the same result, since the differences are squared.
LuaValueList Vector3f::luaDistance(const LuaValueList& params) {
    if (params.size() != 2)
        throw LuaError("Vector3::luaDistance() Exactly one parameter was expected.");
    const Vector3f* a = Vector3fClass::objectFrom(params[0]);
    const Vector3f* b = Vector3fClass::objectFrom(params[1]);
    // Widening before the subtraction keeps the difference from being rounded to single precision.
    double dx = static_cast<double>(b->x) - static_cast<double>(a->x);
    double dy = static_cast<double>(b->y) - static_cast<double>(a->y);
    double dz = static_cast<double>(b->z) - static_cast<double>(a->z);
    double sum = dx * dx + dy * dy;
    sum += dz * dz;
    // The sum is rounded to single precision before the root and the root once more after it, so
    // scripts get a value a float can hold exactly. Dropping either cast can change the last
    // digits.
    float squared = static_cast<float>(sum);
    float root = static_cast<float>(std::sqrt(static_cast<double>(squared)));
    return {static_cast<double>(root)};
}

void Vector3f::registerLuaClass(const Diluculum::LuaVariable& variable) {
    Vector3fClass::registerClass(variable);
}

} // namespace ruvo
