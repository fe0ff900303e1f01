// ruvo::ShaderDirectX: the Direct3D 9 shader program, made by the renderer's
// createShaderProgram and owned by the renderer. A program named "x.hlsl" is read from "x.psb"
// (pixel stage) and "x.vsb" (vertex stage), opened relative to the current folder: a count of
// constant records (kind, set index, register count, first register, name), then the byte-code
// block handed to the device. On this platform the block carries GLSL that the d3d9 layer
// compiles (see d3d9/gl_device.h for the register arrays and names it expects).
//
// Programs are shared through one process-wide cache keyed by the requested name; a program
// that failed stays there as a failure, so later requests give null at once. The cache's
// find-or-create is atomic under its own lock: models build materials on the preload thread.
// A program leaves the cache when the renderer that made it deletes it.
//
// Constants keep their own register image; a setter writes into it (never beyond the
// constant's registers) and uploads the constant's registers in one call. Drawing code looks a
// constant up once (getConstant, or the standard constants the program finds when it loads)
// and sets it through that handle, so no name is hashed per set.
#pragma once

#include "graphics/shader.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace d3d9 {
class IDirect3DPixelShader9;
class IDirect3DVertexShader9;
} // namespace d3d9

namespace ruvo {

class Renderer;
class ResourceData;

// One named constant of a program: its registers, its key (MurmurHash3 of the name with the
// program's seed) and its own register image.
struct ShaderConstant {
    std::string name;
    std::int32_t startRegister = 0;
    std::int32_t registerCount = 0;
    std::int32_t key = 0;
    std::vector<float> data; // registerCount x 4 floats, zero at load
    std::int32_t setIndex = 0;
    std::int32_t kind = 0; // 0 pixel-shader registers, 1 vertex-shader registers
};

class ShaderDirectX : public Shader {
public:
    // The seed of the constant-name keys.
    static constexpr std::uint32_t kConstantSeed = 0x13E7725B;

    using ShaderEntry = ShaderConstant;

    // A constant found once by name: stays valid as long as the program; null when the program
    // has no such constant (the setters taking it then do nothing).
    using Constant = ShaderEntry*;
    // The constants the engine itself sets, found when the stages load.
    struct StandardConstants {
        Constant world = nullptr, view = nullptr, projection = nullptr;
        Constant lightsPosition = nullptr, lightsDiffuse = nullptr, lightsSpecular = nullptr;
        Constant viewDirection = nullptr, highlight = nullptr, time = nullptr, eyePos = nullptr;
        Constant bones = nullptr;
    };

    // The cached program of resource's name, made and loaded on the first request; null when
    // its shaders could not be made (then and on every later request).
    static ShaderDirectX* loadProgram(ResourceData& resource);
    static ShaderDirectX* loadProgram(const std::string& name, Renderer* renderer);

    explicit ShaderDirectX(Renderer* renderer);
    // Releases the shaders and leaves the cache.
    ~ShaderDirectX() override;

    bool loadPixelShader(const char* name, const char* ignored, const char* label) override;
    bool loadVertexShader(const char* name, const char* ignored, const char* label) override;
    void bind() override;
    void unbind() override;
    void setVector2(const char* name, const Vector2f& v) override;
    void setVector3(const char* name, const Vector3f& v) override;
    void setVector4(const char* name, const float v[4]) override;
    void setVector2Array(const char* name, const Vector2f* v, int count) override;
    void setVector3Array(const char* name, const Vector3f* v, int count) override;
    void setVector4Array(const char* name, const float* v, int count) override;
    void setFloat(const char* name, float value) override;
    void setInt(const char* name, int value) override;
    int bindTexture(const char* name, Texture* texture) override;
    void setMatrix3(const char* name, const Matrix3f& m) override;
    void setMatrix4(const char* name, const Matrix4f& m) override;
    void setFloatArray(const char* name, const float* values, int count) override;
    bool addDefine(const char* name, const char* value = nullptr) override;
    bool removeDefine(const char* name) override;

    // The setters by handle: as the named ones.
    Constant getConstant(const char* constantName);
    const StandardConstants& standard() const { return standardConstants; }
    void setVector3(Constant constant, const Vector3f& v);
    void setVector4(Constant constant, const float v[4]);
    void setFloat(Constant constant, float value);
    void setInt(Constant constant, int value);
    int bindTexture(Constant constant, Texture* texture);
    void setMatrix4(Constant constant, const Matrix4f& m);
    void setFloatArray(Constant constant, const float* values, int count);
    // count floats, one register each, like setFloatArray, but only the registers written are
    // uploaded: for a palette whose later registers the draw does not read.
    void setFloatRegisters(Constant constant, const float* values, int count);

    const std::string& getName() const { return name; }
    const std::map<std::int32_t, ShaderEntry>& getConstants() const { return constants; }
    const ShaderEntry* findConstant(const char* constantName) const;
    const std::vector<std::pair<std::string, std::string>>& getDefines() const { return defines; }
    d3d9::IDirect3DPixelShader9* getPixelShader() const { return pixelShader; }
    d3d9::IDirect3DVertexShader9* getVertexShader() const { return vertexShader; }

    // The key of a constant name (MurmurHash3 with kConstantSeed).
    static std::int32_t constantKey(const char* constantName);
    // The records (keyed, data zeroed) and byte code of a program file's bytes; false, with
    // both empty, for a file that is short or whose counts run past its end.
    static bool parseProgramFile(const std::string& bytes, std::vector<ShaderEntry>& records,
                                 std::string& code);

private:
    // The file of the program name with suffix: its records enter the table (the first of a
    // key stays) and its byte code comes back; empty for a missing or damaged file.
    std::string readProgramFile(const char* suffix);
    ShaderEntry* entry(const char* constantName);
    void findStandardConstants();
    // Writes count floats per register into the first registers of the constant, then uploads
    // it whole, or (uploadWritten) only the registers written.
    void write(Constant constant, const float* values, int perRegister, int registers,
               bool uploadWritten = false);
    void upload(const ShaderEntry& entry, int registers);

    d3d9::IDirect3DPixelShader9* pixelShader = nullptr;
    d3d9::IDirect3DVertexShader9* vertexShader = nullptr;
    std::vector<std::pair<std::string, std::string>> defines;
    std::string name;
    std::map<std::int32_t, ShaderEntry> constants; // nodes stay put: handles point into them
    StandardConstants standardConstants;
    Renderer* renderer;
    bool failed = false;
};

} // namespace ruvo
