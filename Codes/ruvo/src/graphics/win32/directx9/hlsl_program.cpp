// Shader programs: the program cache, the ".psb"/".vsb" reader and the constant setters.
#include "graphics/win32/directx9/hlsl_program.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/murmur_hash.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "resource/data.h"
#include "resource/file_search.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace ruvo {

using namespace d3d9;

namespace {

// No Direct3D 9 register file is larger: a record claiming more is damaged.
constexpr std::int32_t kMaxRegisters = 256;

// The lock is recursive because loadProgram keeps it while a program is created and loaded, and
// the ShaderDirectX destructor takes it too. A program deleted on that same thread can then lock
// again without deadlock.
struct Cache {
    std::recursive_mutex mutex;
    std::map<std::string, ShaderDirectX*> programs;
};

// The first caller builds the instance, and C++ makes that step thread-safe. It is never deleted,
// so the mutex still exists for destructors that run late.
Cache& cache() {
    static Cache* instance = new Cache(); // programs may leave it during exit
    return *instance;
}

Logger& logger() {
    return Logger::getInstance();
}

// Little-endian reads over a byte string; every read is checked against what is left.
class Reader {
public:
    // Keeps a reference, not a copy: the byte string must outlive the reader.
    explicit Reader(const std::string& bytes) : bytes(bytes) {}
    bool int32(std::int32_t& out) {
        if (left() < 4)
            return false;
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        // Built from unsigned bytes, so neither the host's byte order nor the alignment of the
        // position matters. The bytes 2, 1, 0, 0 give 2 + 1 * 256 = 258.
        out = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                           std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        at += 4;
        return true;
    }
    bool text(std::int32_t length, std::string& out) {
        // The length is compared with what is left instead of being added to the position, so a
        // huge length cannot wrap round and pass.
        if (length < 0 || std::size_t(length) > left())
            return false;
        out.assign(bytes, at, std::size_t(length));
        at += std::size_t(length);
        return true;
    }
    // Cannot wrap below zero: the position moves only after a read has been checked, so it never
    // passes the end.
    std::size_t left() const { return bytes.size() - at; }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

} // namespace

ShaderDirectX* ShaderDirectX::loadProgram(ResourceData& resource) {
    const char* resourceName = resource.getName();
    return loadProgram(resourceName ? resourceName : "",
                       DeviceManager::getInstance().getRenderer());
}

// The lock is held from the lookup to the end of loading, so a second thread asking for the same
// name waits and then finds a finished program, not one still being filled. The pixel stage loads
// first; if it fails, the vertex file is not opened.
ShaderDirectX* ShaderDirectX::loadProgram(const std::string& programName, Renderer* renderer) {
    Cache& shared = cache();
    std::lock_guard<std::recursive_mutex> guard(shared.mutex);
    auto found = shared.programs.find(programName);
    if (found != shared.programs.end())
        return found->second->failed ? nullptr : found->second;
    // Comes after the lookup, so a cached program is returned even without a renderer. Nothing is
    // stored here, so a later request that brings a renderer can still load the program.
    if (!renderer)
        return nullptr;
    ShaderDirectX* program = renderer->createShaderProgram();
    shared.programs[programName] = program;
    program->name = programName;
    // Both stages must exist: a program missing either is a failure, remembered as one.
    program->failed = !program->loadPixelShader(programName.c_str(), nullptr, "main_ps") ||
                      !program->loadVertexShader(programName.c_str(), nullptr, "main_vs");
    return program->failed ? nullptr : program;
}

ShaderDirectX::ShaderDirectX(Renderer* renderer) : renderer(renderer) {}

ShaderDirectX::~ShaderDirectX() {
    {
        Cache& shared = cache();
        std::lock_guard<std::recursive_mutex> guard(shared.mutex);
        // Searches by pointer, not by name: the stage loaders overwrite the name, which may then
        // differ from the cache key. A program that did not come through loadProgram has no entry,
        // and nothing is erased.
        std::erase_if(shared.programs, [this](const auto& entry) { return entry.second == this; });
    }
    if (pixelShader)
        pixelShader->Release();
    if (vertexShader)
        vertexShader->Release();
}

// Lookups compare this key alone and never the name itself, so two names with the same hash would
// reach the same constant. A null name is hashed as an empty one.
std::int32_t ShaderDirectX::constantKey(const char* constantName) {
    return std::int32_t(murmurHash(constantName ? constantName : "", kConstantSeed));
}

std::string ShaderDirectX::readProgramFile(const char* suffix) {
    std::string path = name;
    // Cuts at the first ".hlsl" and drops all that follows: "fx/glow.hlsl" with ".psb" becomes
    // "fx/glow.psb". A name without it just gets the suffix appended.
    std::size_t cut = path.find(".hlsl");
    if (cut != std::string::npos)
        path.erase(cut);
    path = toForwardSlashes(path + suffix);

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ShaderEntry> records;
    std::string code;
    if (!parseProgramFile(bytes, records, code))
        return {};
    // try_emplace leaves an existing node alone, so handles already given out stay valid. As
    // loadProgram reads the pixel file first, a name found in both files keeps the pixel record
    // with its kind and registers.
    for (ShaderEntry& record : records)
        constants.try_emplace(record.key, std::move(record));
    return code;
}

bool ShaderDirectX::parseProgramFile(const std::string& bytes, std::vector<ShaderEntry>& records,
                                     std::string& code) {
    // The whole file is checked before any record counts: a damaged file reads as empty.
    records.clear();
    code.clear();
    Reader reader(bytes);
    std::int32_t count = 0;
    // A record takes at least 20 bytes: five 4-byte integers and a name that may be empty. With
    // 100 bytes left, a count above 5 is refused before the loop starts.
    if (!reader.int32(count) || count < 0 || std::size_t(count) > reader.left() / 20)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        ShaderEntry record;
        std::int32_t length = 0;
        // The || chain runs left to right, so it reads the fields in file order and stops at the
        // first failure; the range checks come last, when the values are known. The register limit
        // also caps the image allocated below at 256 * 4 = 1024 floats. The kind is not checked
        // here: upload ignores values other than 0 and 1.
        if (!reader.int32(record.kind) || !reader.int32(record.setIndex) ||
            !reader.int32(record.registerCount) || !reader.int32(record.startRegister) ||
            !reader.int32(length) || !reader.text(length, record.name) ||
            record.registerCount < 0 || record.registerCount > kMaxRegisters ||
            record.startRegister < 0) {
            records.clear();
            return false;
        }
        record.key = constantKey(record.name.c_str());
        // Four floats per register, so 3 registers give 12 floats. Components that no setter
        // writes are uploaded as zero.
        record.data.assign(std::size_t(record.registerCount) * 4, 0.0f);
        records.push_back(std::move(record));
    }
    std::int32_t codeSize = 0;
    // A failed text read leaves code as it was cleared above, so only the records need emptying
    // here. Bytes after the code block are ignored.
    if (!reader.int32(codeSize) || !reader.text(codeSize, code)) {
        records.clear();
        return false;
    }
    return true;
}

// One stage from its file; the device refuses empty code, so that is not handed over.
template <class Interface, class Create>
static bool createStage(const std::string& code, Renderer* renderer, Interface*& stage,
                        Create create, const char* warning) {
    // A missing renderer or device counts as a failed stage, with the same warning as refused
    // code.
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (code.empty() || !device ||
        FAILED((device->*create)(code.data(), UINT(code.size()), &stage))) {
        stage = nullptr;
        logger().warning("%s", warning);
        return false;
    }
    return true;
}

bool ShaderDirectX::loadPixelShader(const char* programName, const char*, const char*) {
    name = programName ? programName : "";
    const std::string code = readProgramFile(".psb");
    // Runs before the stage is created, so the handles are filled even when the device then
    // refuses the code.
    findStandardConstants();
    return createStage(code, renderer, pixelShader, &IDirect3DDevice9::CreatePixelShader,
                       "Could not create a pixel shader object.\n");
}

bool ShaderDirectX::loadVertexShader(const char* programName, const char*, const char*) {
    name = programName ? programName : "";
    const std::string code = readProgramFile(".vsb");
    findStandardConstants();
    return createStage(code, renderer, vertexShader, &IDirect3DDevice9::CreateVertexShader,
                       "Could not create a vertex shader object.\n");
}

// Called after each stage file, because each file can add constants. The second pass fills handles
// the first left null, and those already found resolve to the same map nodes.
void ShaderDirectX::findStandardConstants() {
    StandardConstants& c = standardConstants;
    c.world = entry("mWorld");
    c.view = entry("mView");
    c.projection = entry("mProjection");
    c.lightsPosition = entry("lightsPosition");
    c.lightsDiffuse = entry("lightsDiffuse");
    c.lightsSpecular = entry("lightsSpecular");
    c.viewDirection = entry("viewDirection");
    c.highlight = entry("highlight");
    c.time = entry("time");
    c.eyePos = entry("eyePos");
    c.bones = entry("bones");
}

void ShaderDirectX::bind() {
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    // Only these three matrices are refreshed at each bind; the other standard constants are left
    // to the code that draws.
    Matrix4f world, view, projection;
    renderer->getMatrix(MATRIX_WORLD, world.m);
    renderer->getMatrix(MATRIX_VIEW, view.m);
    renderer->getMatrix(MATRIX_PROJECTION, projection.m);
    // setMatrix4 copies four floats in a row into each register. Transposing first puts elements
    // 0, 4, 8 and 12 of the renderer's matrix into the first register. A program without the
    // constant has a null handle here, and the call does nothing.
    setMatrix4(standardConstants.world, transposeMatrix(world));
    setMatrix4(standardConstants.view, transposeMatrix(view));
    setMatrix4(standardConstants.projection, transposeMatrix(projection));
    device->SetPixelShader(pixelShader);
    device->SetVertexShader(vertexShader);
}

void ShaderDirectX::unbind() {
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
}

const ShaderDirectX::ShaderEntry* ShaderDirectX::findConstant(const char* constantName) const {
    auto found = constants.find(constantKey(constantName));
    return found == constants.end() ? nullptr : &found->second;
}

ShaderDirectX::ShaderEntry* ShaderDirectX::entry(const char* constantName) {
    auto found = constants.find(constantKey(constantName));
    return found == constants.end() ? nullptr : &found->second;
}

ShaderDirectX::Constant ShaderDirectX::getConstant(const char* constantName) {
    return entry(constantName);
}

// registers must not exceed the constant's registerCount, since the image holds no more than that;
// write guarantees it by clamping. Without a device the image keeps its new values but nothing is
// sent.
void ShaderDirectX::upload(const ShaderEntry& constant, int registers) {
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!device || registers <= 0)
        return;
    if (constant.kind == 1)
        device->SetVertexShaderConstantF(UINT(constant.startRegister), constant.data.data(),
                                         UINT(registers));
    else if (constant.kind == 0)
        device->SetPixelShaderConstantF(UINT(constant.startRegister), constant.data.data(),
                                        UINT(registers));
}

// Each register takes perRegister floats at its start, and its other components keep their old
// contents. Two 3-float vectors go to data[0..2] and data[4..6], while data[3] and data[7] stay as
// they were.
void ShaderDirectX::write(Constant constant, const float* values, int perRegister, int registers,
                          bool uploadWritten) {
    if (!constant)
        return;
    // Five values for a 3-register constant keep the first three, and a negative count becomes 0.
    // The clamp needs registerCount to be at least 0, which the parser has checked.
    const int kept = std::clamp(registers, 0, constant->registerCount);
    for (int r = 0; r < kept; ++r)
        std::copy_n(values + std::size_t(r) * std::size_t(perRegister), perRegister,
                    constant->data.begin() + std::ptrdiff_t(r) * 4);
    // By default the whole image goes out, even when nothing was copied. With uploadWritten and no
    // register kept, upload returns at once.
    upload(*constant, uploadWritten ? kept : constant->registerCount);
}

void ShaderDirectX::setVector2(const char* constantName, const Vector2f& v) {
    const float values[2] = {v.x, v.y};
    write(entry(constantName), values, 2, 1);
}

void ShaderDirectX::setVector3(const char* constantName, const Vector3f& v) {
    setVector3(entry(constantName), v);
}

void ShaderDirectX::setVector3(Constant constant, const Vector3f& v) {
    const float values[3] = {v.x, v.y, v.z};
    write(constant, values, 3, 1);
}

void ShaderDirectX::setVector4(const char* constantName, const float v[4]) {
    setVector4(entry(constantName), v);
}

void ShaderDirectX::setVector4(Constant constant, const float v[4]) {
    write(constant, v, 4, 1);
}

void ShaderDirectX::setVector2Array(const char* constantName, const Vector2f* v, int count) {
    count = std::min(count, kMaxRegisters); // only so many can be kept
    std::vector<float> values;
    for (int i = 0; v && i < count; ++i)
        values.insert(values.end(), {v[i].x, v[i].y});
    // A null array is passed on as count 0: the image stays unchanged and is uploaded again.
    write(entry(constantName), values.data(), 2, v ? count : 0);
}

void ShaderDirectX::setVector3Array(const char* constantName, const Vector3f* v, int count) {
    count = std::min(count, kMaxRegisters);
    std::vector<float> values;
    for (int i = 0; v && i < count; ++i)
        values.insert(values.end(), {v[i].x, v[i].y, v[i].z});
    write(entry(constantName), values.data(), 3, v ? count : 0);
}

// The caller's array is used directly, as it already has four floats per register. Only the
// registers the constant has are read from it.
void ShaderDirectX::setVector4Array(const char* constantName, const float* v, int count) {
    write(entry(constantName), v, 4, v ? count : 0);
}

void ShaderDirectX::setFloat(const char* constantName, float value) {
    setFloat(entry(constantName), value);
}

void ShaderDirectX::setFloat(Constant constant, float value) {
    write(constant, &value, 1, 1);
}

void ShaderDirectX::setFloatArray(const char* constantName, const float* values, int count) {
    setFloatArray(entry(constantName), values, count);
}

// One float per register: values 0, 1 and 2 land in data[0], data[4] and data[8], the first
// component of each register.
void ShaderDirectX::setFloatArray(Constant constant, const float* values, int count) {
    write(constant, values, 1, values ? count : 0);
}

// With 12 floats for a 60-register constant, 12 registers are sent instead of 60. The device keeps
// what it had in the rest.
void ShaderDirectX::setFloatRegisters(Constant constant, const float* values, int count) {
    write(constant, values, 1, values ? count : 0, true);
}

// Three registers of three floats, copied in memory order without transposing; the fourth
// component of each is left alone.
void ShaderDirectX::setMatrix3(const char* constantName, const Matrix3f& m) {
    write(entry(constantName), m.m, 3, 3);
}

void ShaderDirectX::setMatrix4(const char* constantName, const Matrix4f& m) {
    setMatrix4(entry(constantName), m);
}

// The matrix is stored as given. A caller that needs it transposed must do so first, as bind does.
void ShaderDirectX::setMatrix4(Constant constant, const Matrix4f& m) {
    write(constant, m.m, 4, 4);
}

void ShaderDirectX::setInt(const char* constantName, int value) {
    setInt(entry(constantName), value);
}

// Goes straight to the device's integer registers and is not kept in the float image, so a later
// float upload does not carry it.
void ShaderDirectX::setInt(Constant constant, int value) {
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!constant || !device || constant->registerCount <= 0)
        return;
    // One register: the value, then zeros.
    const int registers[4] = {value, 0, 0, 0};
    if (constant->kind == 1)
        device->SetVertexShaderConstantI(UINT(constant->startRegister), registers, 1);
    else if (constant->kind == 0)
        device->SetPixelShaderConstantI(UINT(constant->startRegister), registers, 1);
}

int ShaderDirectX::bindTexture(const char* constantName, Texture* texture) {
    return bindTexture(entry(constantName), texture);
}

// The first register serves as the texture slot and is returned even when texture is null; in that
// case the slot keeps what was bound. -1 means that the program has no such constant.
int ShaderDirectX::bindTexture(Constant constant, Texture* texture) {
    if (!constant)
        return -1;
    if (texture)
        texture->bind(std::uint32_t(constant->startRegister));
    return constant->startRegister;
}

// A repeated name is added again instead of replacing the earlier one, and removeDefine takes out
// only the first match.
bool ShaderDirectX::addDefine(const char* defineName, const char* value) {
    defines.emplace_back(defineName ? defineName : "", value ? value : "1");
    return true;
}

bool ShaderDirectX::removeDefine(const char* defineName) {
    auto found = std::find_if(defines.begin(), defines.end(), [&](const auto& define) {
        return define.first == (defineName ? defineName : "");
    });
    if (found == defines.end())
        return false;
    defines.erase(found);
    return true;
}

} // namespace ruvo
