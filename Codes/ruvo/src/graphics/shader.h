// ruvo::Shader: a pixel and vertex shader pair with named constants, shared per program name.
// Materials set constants by name; a name the program does not hold is ignored by every
// setter. ruvo::ShaderDirectX (win32/directx9/hlsl_program.h) is the only implementation.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"

namespace ruvo {

class Texture;

class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // The ".psb" or ".vsb" file of name into the program; the second argument is not used,
    // label names the stage in the log. False when the stage could not be made.
    virtual bool loadPixelShader(const char* name, const char* ignored, const char* label) = 0;
    virtual bool loadVertexShader(const char* name, const char* ignored, const char* label) = 0;
    // Uploads the world, view and projection matrices and sets both stages.
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // Into register 0 of the constant; components not given keep their values.
    virtual void setVector2(const char* name, const Vector2f& v) = 0;
    virtual void setVector3(const char* name, const Vector3f& v) = 0;
    virtual void setVector4(const char* name, const float v[4]) = 0;
    // count vectors, one register each (v4: four floats per vector).
    virtual void setVector2Array(const char* name, const Vector2f* v, int count) = 0;
    virtual void setVector3Array(const char* name, const Vector3f* v, int count) = 0;
    virtual void setVector4Array(const char* name, const float* v, int count) = 0;
    virtual void setFloat(const char* name, float value) = 0;
    virtual void setInt(const char* name, int value) = 0;
    // The sampler's stage, or -1 when the program has no such constant.
    virtual int bindTexture(const char* name, Texture* texture) = 0;
    // One row per register.
    virtual void setMatrix3(const char* name, const Matrix3f& m) = 0;
    virtual void setMatrix4(const char* name, const Matrix4f& m) = 0;
    // count floats, one register each.
    virtual void setFloatArray(const char* name, const float* values, int count) = 0;
    // A null value stores "1".
    virtual bool addDefine(const char* name, const char* value = nullptr) = 0;
    virtual bool removeDefine(const char* name) = 0;
    virtual ~Shader() = default;
};

} // namespace ruvo
