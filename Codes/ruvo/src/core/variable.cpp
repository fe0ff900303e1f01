// The tagged value and its conversion table.
#include "core/variable.h"

#include "core/logger.h"

namespace ruvo {

namespace {

// Neutral values handed out by reference: shared and never changed, so a caller may keep them.
const std::string kEmptyString;
const std::u16string kEmptyWString;
const Rect kZeroRect{0.0f, 0.0f, 0.0f, 0.0f};
const Vector2f kZeroVector2f{0.0f, 0.0f};
const Vector3f kZeroVector3f{0.0f, 0.0f, 0.0f};
// clear() also uses this value to blank the payload.
const Quaternionf kZeroQuaternion{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// Each constructor sets the type code together with the payload member that code stands for; the
// getters, copyFrom and clear() choose the member by the code, so the two must change together.
Variable::Variable(float value) : type(FLOAT) {
    payload.f = value;
}
Variable::Variable(std::int32_t value) : type(INT) {
    payload.i = value;
}
Variable::Variable(std::uint32_t value) : type(UINT) {
    payload.u = value;
}
Variable::Variable(bool value) : type(BOOL) {
    payload.b = value;
}
// Null becomes an empty string, so a STRING value owns an object that getString can dereference
// without a check.
Variable::Variable(const char* text) : type(STRING) {
    payload.text = new std::string(text ? text : "");
}
Variable::Variable(const char16_t* text) : type(WSTRING) {
    payload.wtext = new std::u16string(text ? text : u"");
}
Variable::Variable(const Rect& value) : type(RECT) {
    payload.rect = value;
}
Variable::Variable(const Vector2f& value) : type(VECTOR2F) {
    payload.v2 = value;
}
Variable::Variable(const Vector3f& value) : type(VECTOR3F) {
    payload.v3 = value;
}
Variable::Variable(const Quaternionf& value) : type(QUATERNION) {
    payload.q = value;
}

Variable::Variable(const Variable& other) {
    copyFrom(other);
}

Variable& Variable::operator=(const Variable& other) {
    // Without this test, clear() would delete the very text that copyFrom is about to read.
    if (this == &other)
        return *this;
    clear();
    copyFrom(other);
    return *this;
}

Variable::~Variable() {
    clear();
}

void Variable::copyFrom(const Variable& other) {
    // Overwrites the payload without releasing it, so the target must own no string: it is either
    // under construction or just cleared. Strings are duplicated because a shared pointer would be
    // deleted by both owners.
    type = other.type;
    if (type == STRING)
        payload.text = new std::string(*other.payload.text);
    else if (type == WSTRING)
        payload.wtext = new std::u16string(*other.payload.wtext);
    else
        payload = other.payload;
}

// The type code decides which pointer to delete, so it is reset last. Afterwards the value is
// EMPTY and owns nothing, which makes a second call harmless.
void Variable::clear() {
    if (type == STRING)
        delete payload.text;
    else if (type == WSTRING)
        delete payload.wtext;
    payload.q = kZeroQuaternion;
    type = EMPTY;
}

void Variable::setType(std::int32_t code) {
    // The string payloads are owned: dropping to another code releases them first, so a
    // plain-bits code never reinterprets a pointer.
    if (code == type)
        return;
    clear();
    // String codes need an object at once, since the getters and copyFrom dereference the pointer.
    // Other codes start from the blanked payload, not from a conversion of the old value.
    if (code == STRING)
        payload.text = new std::string();
    else if (code == WSTRING)
        payload.wtext = new std::u16string();
    // Assigned after clear(), which would otherwise reset it to EMPTY.
    type = code;
}

float Variable::getFloat() const {
    switch (type) {
    case FLOAT:
        return payload.f;
    case INT:
        return static_cast<float>(payload.i);
    // Text is not parsed: a string holding "2.5" gives 0 without a log entry. Types handled by the
    // default branch, UINT and BOOL among them, give 0 with one.
    case STRING:
    case WSTRING:
        return 0.0f;
    default:
        Logger::getInstance().error(
            "Variable::getFloat() Can not convert variable of type '%d' to float.\n", type);
        return 0.0f;
    }
}

std::int32_t Variable::getInt() const {
    switch (type) {
    case INT:
        return payload.i;
    case UINT:
        // Values above 2147483647 come out negative: 4294967295 reads as -1.
        return static_cast<std::int32_t>(payload.u);
    case FLOAT:
        // The fraction is cut toward zero, so -2.7 gives -2.
        return static_cast<std::int32_t>(payload.f);
    case STRING:
    case WSTRING:
        return 0;
    default:
        Logger::getInstance().error(
            "Variable::getInt() Can not convert variable of type '%d' to int.\n", type);
        return 0;
    }
}

std::uint32_t Variable::getUInt() const {
    // Only an exact match is accepted; even a non-negative INT is logged and read as 0.
    if (type == UINT)
        return payload.u;
    Logger::getInstance().error(
        "Variable::getInt() Can not convert variable of type '%d' to int.\n", type);
    return 0;
}

bool Variable::getBool() const {
    switch (type) {
    case BOOL:
        return payload.b;
    case FLOAT:
        // Written as a negated equality, which also makes NaN true.
        return !(payload.f == 0.0f);
    case INT:
        return payload.i != 0;
    // Any STRING is false, even one holding "true", and is not logged; a WSTRING takes the default
    // branch and is.
    case STRING:
        return false;
    default:
        Logger::getInstance().error(
            "Variable::getBool() Can not convert variable of type '%d' to bool.\n", type);
        return false;
    }
}

const std::string& Variable::getString() const {
    // The reference points into this variable's own string, so it lasts only until the variable is
    // assigned, changes type or is destroyed.
    if (type == STRING)
        return *payload.text;
    Logger::getInstance().error(
        "Variable::getString() Can not convert variable of type '%d' to string.\n", type);
    return kEmptyString;
}

const std::u16string& Variable::getWString() const {
    if (type == WSTRING)
        return *payload.wtext;
    Logger::getInstance().error(
        "Variable::getWString() Can not convert variable of type '%d' to wide string.\n", type);
    return kEmptyWString;
}

const Rect& Variable::getRect() const {
    // On a match the caller gets a reference to the live payload, so later changes to this
    // variable show through it.
    if (type == RECT)
        return payload.rect;
    Logger::getInstance().error(
        "Variable::getRect() Can not convert variable of type '%d' to rect.\n", type);
    return kZeroRect;
}

const Vector2f& Variable::getVector2f() const {
    if (type == VECTOR2F)
        return payload.v2;
    // A VECTOR3F gives the zero vector without a log entry; its x and y are not carried over.
    if (type != VECTOR3F)
        Logger::getInstance().error(
            "Variable::getVector2f() Can not convert variable of type '%d' to Vector2f.\n", type);
    return kZeroVector2f;
}

const Vector3f& Variable::getVector3f() const {
    if (type == VECTOR3F)
        return payload.v3;
    Logger::getInstance().error(
        "Variable::getVector3f() Can not convert variable of type '%d' to Vector3f.\n", type);
    return kZeroVector3f;
}

const Quaternionf& Variable::getQuaternion() const {
    // The fallback is all zeros, not the identity rotation, so a caller that needs a usable
    // rotation must check the type first.
    if (type == QUATERNION)
        return payload.q;
    Logger::getInstance().error(
        "Variable::getQuaternion() Can not convert variable of type '%d' to Quaternion.\n", type);
    return kZeroQuaternion;
}

} // namespace ruvo
