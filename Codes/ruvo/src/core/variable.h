// ruvo::Variable: a tagged value (a 32-bit type code and its payload) passed with game events
// and stored in triggers. Typed getters convert between numeric kinds where that makes sense;
// otherwise they give a neutral value, logging where the value could not be meant that way.
#pragma once

#include "core/quaternion.h"
#include "core/rect.h"
#include "core/vector.h"

#include <cstdint>
#include <string>

namespace ruvo {

class Variable {
public:
    enum Type : std::int32_t {
        EMPTY = 0,
        FLOAT = 1,
        INT = 2,
        UINT = 3,
        BOOL = 4,
        STRING = 5,
        WSTRING = 6,
        RECT = 7,
        VECTOR2F = 8,
        VECTOR3F = 9,
        QUATERNION = 10,
    };

    Variable() = default;
    Variable(float value);
    Variable(std::int32_t value);
    Variable(std::uint32_t value);
    Variable(bool value);
    Variable(const char* text);
    Variable(const char16_t* text);
    Variable(const Rect& value);
    Variable(const Vector2f& value);
    Variable(const Vector3f& value);
    Variable(const Quaternionf& value);
    Variable(const Variable& other);
    Variable& operator=(const Variable& other);
    ~Variable();

    void clear();

    std::int32_t getType() const { return type; }
    // Callers that need an empty value for an event may set the code directly.
    void setType(std::int32_t code);

    float getFloat() const;
    std::int32_t getInt() const;
    std::uint32_t getUInt() const;
    bool getBool() const;
    const std::string& getString() const;
    const std::u16string& getWString() const;
    const Rect& getRect() const;
    const Vector2f& getVector2f() const;
    const Vector3f& getVector3f() const;
    const Quaternionf& getQuaternion() const;

private:
    void copyFrom(const Variable& other);

    std::int32_t type = EMPTY;
    union Payload {
        float f;
        std::int32_t i;
        std::uint32_t u;
        bool b;
        Rect rect;
        Vector2f v2;
        Vector3f v3;
        Quaternionf q;
        std::string* text;
        std::u16string* wtext;
        Payload() : q{0.0f, 0.0f, 0.0f, 0.0f} {}
    } payload;
};

} // namespace ruvo
