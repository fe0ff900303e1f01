// Materials: the ".mom" reader, apply and the content manager's material loader.
#include "resource/mo_material.h"

#include "core/converters.h"
#include "core/device_manager.h"
#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "resource/content_loaders.h"
#include "resource/data.h"
#include "resource/resource_manager.h"
#include "resource/xml_document.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ruvo {

namespace {

Logger& logger() {
    return Logger::getInstance();
}

// Render states travel as 32-bit integers, so a float is sent as its raw bits: 1.0f becomes
// 0x3F800000. A plain conversion would turn a bias of 0.5 into 0.
std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Two materials with highlights 1.2 and 1.9 match here, since both give 1, while depth biases of
// 0.0f and -0.0f do not, since their bits differ. A state added to apply must be added here too,
// or drawsLike would call materials equal that draw differently.
bool sameStates(const MaterialStates& a, const MaterialStates& b) {
    // Floats compared by their bits, which is what apply sends; highlight only by the whole
    // number that becomes the added colour.
    return a.alphaTest == b.alphaTest && a.alphaRef == b.alphaRef && a.blend == b.blend &&
           a.depthWrite == b.depthWrite && a.depthTest == b.depthTest && a.lighting == b.lighting &&
           a.texturing == b.texturing && a.fog == b.fog && a.litMaterial == b.litMaterial &&
           a.textureStage == b.textureStage && floatBits(a.slopeScale) == floatBits(b.slopeScale) &&
           floatBits(a.depthBias) == floatBits(b.depthBias) &&
           int(a.highlight) == int(b.highlight) && a.colour == b.colour;
}

const char* attribute(const TiXmlElement* element, const char* attributeName) {
    return element ? element->Attribute(attributeName) : nullptr;
}

} // namespace

MOMaterial::MOMaterial() {
    setDefaults();
}

// ownRenderer is initialised before the body runs, because setDefaults asks getRenderer about
// shader support to choose the highlight.
MOMaterial::MOMaterial(Renderer* renderer) : ownRenderer(renderer) {
    setDefaults();
}

MOMaterial::~MOMaterial() = default;

// The fallback is looked up at each call instead of being stored, so a material made before there
// is a renderer picks it up later. Callers have to handle null.
Renderer* MOMaterial::getRenderer() const {
    return ownRenderer ? ownRenderer : DeviceManager::getInstance().getRenderer();
}

// Slots are found by this hash alone, and their names are not kept. A null name gives the same key
// as an empty one.
std::uint32_t MOMaterial::slotKey(const char* slotName) {
    return murmurHash(slotName ? slotName : "", kSlotSeed);
}

std::uint32_t MOMaterial::diffuseKey() {
    // Asked for at every draw of every material.
    static const std::uint32_t key = slotKey("diffuse");
    return key;
}

void MOMaterial::setDefaults() {
    Renderer* renderer = getRenderer();
    materialName = "default";
    // Assigning through the base resets just the render states; the members below have to be reset
    // one by one. highlight is one of those states, so its own value must be set after this line
    // or it would be overwritten.
    static_cast<MaterialStates&>(*this) = MaterialStates{};
    highlight = renderer && renderer->hasShaderSupport() ? 1.0f : 0.0f;
    time = 0.0f;
    program = nullptr;
    uniformConstantsFound = false;
    slots.clear();
    textureCount = 0;
}

// ---- Loading --------------------------------------------------------------------------------

bool MOMaterial::LoadFromResource(ResourceData& resource, ContentManager* content) {
    // Resetting first means that a failed load leaves the default states and the name "default";
    // the resource's name is taken over once the XML has a root.
    setDefaults();
    const char* resourceName = resource.getName() ? resource.getName() : "";
    if (!resource.isValid()) {
        logger().error("MOMaterial::LoadFromResource() Can't load material '%s'. File can not be "
                       "opened\n",
                       resourceName);
        return false;
    }
    // This is a static TinyXML setting, so it applies to the whole process and not just to this
    // document.
    TiXmlBase::SetCondenseWhiteSpace(true);
    TiXmlDocument document;
    if (!parseXmlDocument(document, resource.data(), resourceName))
        return false;
    if (document.Error()) {
        logger().error("MOMaterial::LoadFromResource() Can't load material from file %s. XML "
                       "parsing error(%d): %s\n",
                       resourceName, document.ErrorRow(), document.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        logger().error("Can't load material from file %s. Root node not found", resourceName);
        return false;
    }
    ContentManager& manager = content ? *content : ContentManager::getInstance();
    materialName = resourceName;

    // Textures are read before the uniforms because a texture uniform looks its slot up by name
    // and is dropped when the slot is not there yet.
    for (const TiXmlElement* element = root->FirstChildElement("texture"); element;
         element = element->NextSiblingElement("texture")) {
        // textureCount also includes elements of unknown type and those without a name, so they
        // use up the limit as well. Elements past it are each logged and skipped.
        if (textureCount >= kMaxTextures) {
            logger().error("Up to 32 textures per material");
            continue;
        }
        // No renderer to make textures with: the rest of the file is not read.
        if (!loadTexture(manager, element))
            return true;
    }

    root->FirstChildElement("diffuse");
    root->FirstChildElement("ambient");
    root->FirstChildElement("shininess");
    // The element's presence alone turns blending on; nothing inside it is read.
    if (root->FirstChildElement("blend"))
        blend = 1;
    if (const TiXmlElement* alpha = root->FirstChildElement("alphatest")) {
        alphaTest = 1;
        // atoi gives 0 for empty or non-numeric text, so an alphatest element without a ref tests
        // against 0.
        alphaRef = std::atoi(attribute(alpha, "ref") ? attribute(alpha, "ref") : "");
    }
    if (const TiXmlElement* depth = root->FirstChildElement("depth")) {
        // A text that is not a boolean leaves the state as it was.
        auto flag = [&](const char* attributeName, std::int32_t& state) {
            const char* text = attribute(depth, attributeName);
            bool value = true;
            if (!text)
                return;
            if (StringToBool(text, value))
                state = value ? 1 : 0;
            else
                logger().warning("MOMaterial::LoadFromResource() Can not convert depth %s '%s' "
                                 "to bool\n",
                                 attributeName, text);
        };
        flag("test", depthTest);
        flag("write", depthWrite);
        if (const char* bias = attribute(depth, "bias"))
            StringToFoat(bias, depthBias);
        if (const char* slope = attribute(depth, "slopescale"))
            StringToFoat(slope, slopeScale);
    }
    if (const TiXmlElement* programElement = root->FirstChildElement("program"))
        loadProgram(manager, programElement);
    // Uniforms only have meaning for a program. When none was loaded they are not read, and apply
    // takes the fixed path.
    if (program) {
        for (const TiXmlElement* element = root->FirstChildElement("uniform"); element;
             element = element->NextSiblingElement("uniform"))
            loadUniform(element);
    }
    return true;
}

// One texture element; false when no texture could be made at all (no renderer).
bool MOMaterial::loadTexture(ContentManager& content, const void* node) {
    const auto* element = static_cast<const TiXmlElement*>(node);
    const char* type = attribute(element, "type");
    // Zero stands for a type that matched nothing; a missing type attribute counts as 2D.
    std::int32_t kind = 0;
    if (!type || std::strcmp(type, "2D") == 0)
        kind = static_cast<std::int32_t>(TextureKind::Texture2D);
    else if (std::strcmp(type, "3D") == 0)
        kind = static_cast<std::int32_t>(TextureKind::Volume);
    else if (std::strcmp(type, "cubemap") == 0)
        kind = static_cast<std::int32_t>(TextureKind::Cube);
    if (kind == 0) {
        // A slot needs a texture of some kind: an unknown one is counted and skipped.
        logger().error("MOMaterial::LoadFromResource() Unknown texture type\n");
        ++textureCount;
        return true;
    }

    const char* src = attribute(element, "src");
    const std::string key = stripExtension(src ? src : "");
    const std::int32_t table = kind == 1 ? CONTENT_TEXTURE_2D : CONTENT_TEXTURE_OTHER;
    // An object already known under this key is shared and not loaded again, so the mipmap
    // attribute only has an effect on the element that first creates the texture.
    auto* texture = static_cast<Texture*>(content.getObject(table, key));
    if (!texture) {
        texture = content.CreateTexture(key, kind);
        if (!texture)
            return false;
        ResourceData* resource = nullptr;
        if (kind == 1) {
            bool mipmaps = true;
            if (const char* mipmap = attribute(element, "mipmap"))
                StringToBool(mipmap, mipmaps);
            // Set before the load call, which works on this same texture object. Mipmaps are on
            // unless the attribute says otherwise.
            texture->mipmaps = mipmaps;
            resource = content.FindResource(key);
            if (resource)
                texture->LoadTexture2D(*resource);
        } else if (kind == 2) {
            texture->mipmaps = false;
            resource = content.FindResource(key);
            if (resource)
                texture->LoadTexture3D(*resource);
        } else {
            texture->mipmaps = true;
        }
        // A failed lookup is only logged: the texture object still goes into its slot without data
        // from a file. Cube maps are exempt because no resource is looked up for them.
        if (kind != 3 && !resource)
            logger().error("MOMaterial::LoadFromResource() Load 2D texture from file '%s' "
                           "failed\n",
                           key.c_str());
        deleteResourceData(resource);
    }

    std::int32_t id = std::atoi(attribute(element, "id") ? attribute(element, "id") : "");
    // The cast to unsigned lets one comparison reject both ends: -1 becomes 4294967295 and fails,
    // 33 fails, and 32 itself passes. A rejected id becomes 0.
    if (std::uint32_t(id) > 32) {
        logger().warning("Material texture id must be between 0 and 32");
        id = 0;
    }
    // The address mode is stored on the texture, not in the slot, so it affects every material
    // sharing that texture, and the last one loaded with a wrap attribute decides.
    if (const char* wrap = attribute(element, "wrap")) {
        if (std::strcmp(wrap, "clamp") == 0 || std::strcmp(wrap, "clamp_to_edge") == 0)
            texture->address = static_cast<std::int32_t>(TextureAddress::Clamp);
        else if (std::strcmp(wrap, "repeat") == 0)
            texture->address = static_cast<std::int32_t>(TextureAddress::Wrap);
        else
            logger().warning("Unknown texture wrap mode '%s'\n", wrap);
    }
    // try_emplace keeps the first texture given for a name; a later element with the same name is
    // loaded and counted but gets no slot.
    if (const char* slotName = attribute(element, "name"))
        slots.try_emplace(slotKey(slotName), MaterialSlot{texture, std::uint16_t(id)});
    else
        logger().warning("Material() Empty name texture skiped\n");
    ++textureCount;
    return true;
}

void MOMaterial::loadProgram(ContentManager& content, const void* node) {
    const auto* element = static_cast<const TiXmlElement*>(node);
    program = nullptr;
    uniformConstantsFound = false;
    Renderer* renderer = getRenderer();
    const char* fileName = attribute(element, "filename");
    // Without a file name, a renderer or shader support the program stays null, which is no error:
    // the material then draws through the fixed path.
    if (fileName && renderer && renderer->hasShaderSupport()) {
        ResourceData* resource = content.FindResource(fileName);
        const char* found = resource->getName();
        program = ShaderDirectX::loadProgram(found ? found : fileName, renderer);
        if (!program)
            logger().error("Material() Failed to load shader. loadShader from file '%s' "
                           "failed\n",
                           fileName);
        deleteResourceData(resource);
    }
    if (!program)
        return; // no program to define anything in
    // The defines go to a program object that already exists, so this must follow loadProgram. A
    // missing value is passed on as null, a missing name as empty text.
    for (const TiXmlElement* define = element->FirstChildElement("define"); define;
         define = define->NextSiblingElement("define"))
        program->addDefine(attribute(define, "name") ? attribute(define, "name") : "",
                           attribute(define, "value"));
}

void MOMaterial::loadUniform(const void* node) {
    const auto* element = static_cast<const TiXmlElement*>(node);
    const char* uniformName = attribute(element, "name");
    const std::string key = uniformName ? uniformName : "";
    const char* type = attribute(element, "type");
    const char* value = attribute(element, "value");
    MaterialUniform uniform;
    // These three names win over the type attribute: a uniform called "time" with type "float"
    // still becomes UNIFORM_TIME and its value is ignored.
    if (key == "time") {
        uniform.kind = UNIFORM_TIME;
    } else if (key == "eyePos") {
        uniform.kind = UNIFORM_EYE_POS;
    } else if (key == "highlight") {
        uniform.kind = UNIFORM_HIGHLIGHT;
    } else if (type && std::strcmp(type, "float") == 0) {
        uniform.kind = UNIFORM_FLOAT;
        StringToFoat(value ? value : "", uniform.floatValue);
    } else if (type && std::strcmp(type, "int") == 0) {
        uniform.kind = UNIFORM_INT;
        uniform.intValue = std::atoi(value ? value : "");
    } else if (type && std::strcmp(type, "texture") == 0) {
        uniform.kind = UNIFORM_TEXTURE;
        auto slot = slots.find(slotKey(value ? value : ""));
        // Returning here leaves the uniform out of the map altogether, so apply has no texture
        // uniform without a slot behind it.
        if (slot == slots.end()) {
            logger().warning("Material() Texture '%s' did not exist. Uniform not created\n",
                             value ? value : "");
            return;
        }
        // The pointer is copied from the slot at load time. A later setDiffuseTexture changes the
        // slot but not this uniform.
        uniform.texture = slot->second.texture;
    } else {
        uniform.kind = UNIFORM_OTHER;
    }
    // The first uniform of a name wins. The flag below is cleared because the new entry has no
    // shader constant yet; the next apply looks it up.
    uniforms.try_emplace(key, uniform);
    uniformConstantsFound = false;
}

// ---- Applying -------------------------------------------------------------------------------

Texture* MOMaterial::getFixedDiffuse() const {
    if (texturing != 1 || textureCount == 0)
        return nullptr;
    auto found = slots.find(diffuseKey());
    return found == slots.end() ? nullptr : found->second.texture;
}

// A material with a program matches nothing, not even itself, because its uniforms are not
// compared. For the fixed path, names and slots other than "diffuse" do not count, as they do not
// affect what apply sends.
bool MOMaterial::drawsLike(const MOMaterial& other) const {
    return !program && !other.program && getRenderer() == other.getRenderer() &&
           sameStates(*this, other) && getFixedDiffuse() == other.getFixedDiffuse();
}

void MOMaterial::apply() {
    Renderer* renderer = getRenderer();
    if (!renderer)
        return;
    Renderer& r = *renderer;
    r.setRenderState(STATE_DEPTH_WRITE, std::uint32_t(depthWrite));
    r.setRenderState(STATE_DEPTH_TEST, std::uint32_t(depthTest));
    r.setRenderState(STATE_SLOPE_SCALED_DEPTH_BIAS, floatBits(slopeScale));
    r.setRenderState(STATE_DEPTH_BIAS, floatBits(depthBias));
    r.setRenderState(STATE_ALPHA_BLEND, std::uint32_t(blend));
    r.setRenderState(STATE_TEXTURING, std::uint32_t(texturing));
    r.setRenderState(STATE_LIGHTING, std::uint32_t(lighting));
    r.setRenderState(STATE_FOG, std::uint32_t(fog));
    r.setRenderState(STATE_LIT_MATERIAL_COLORS, std::uint32_t(litMaterial));
    r.setRenderState(STATE_TEXTURE_STAGE, std::uint32_t(textureStage));
    r.setRenderState(STATE_ALPHA_TEST, std::uint32_t(alphaTest));
    r.setRenderState(STATE_ALPHA_REFERENCE, std::uint32_t(alphaRef));
    r.setMaterialColor(colour);
    // The program path ends here, so the added colour and the stage 0 texture below belong to the
    // fixed path alone. The bound program stays bound until unbindProgram is called.
    if (program) {
        program->bind();
        applyUniforms(r);
        return;
    }
    // The whole part of highlight is repeated across all four colour bytes: 1.0 gives 0x22222222,
    // 2.0 gives 0x44444444 and 0.9 gives 0. From 8 upwards the product no longer fits in 32 bits
    // and wraps.
    r.setRenderState(STATE_ADDED_COLOR, std::uint32_t(int(highlight)) * 0x22222222u);
    if (texturing == 1 && textureCount != 0) {
        auto found = slots.find(diffuseKey());
        if (found != slots.end() && found->second.texture) {
            // The fixed path draws with stage 0 whatever id the file gave, and the slot is updated
            // to say so.
            found->second.id = 0;
            found->second.texture->bind(0);
        }
    }
}

// Looks the constants up by name once, so that applyUniforms can reuse them at each draw until the
// flag is cleared. Without a program they become null.
void MOMaterial::findUniformConstants() {
    for (auto& [uniformName, uniform] : uniforms)
        uniform.constant = program ? program->getConstant(uniformName.c_str()) : nullptr;
    uniformConstantsFound = true;
}

// Needs a program, which apply checks before calling. The standard constants are sent first, then
// the uniforms that the file listed.
void MOMaterial::applyUniforms(Renderer& r) {
    if (!uniformConstantsFound)
        findUniformConstants();
    const ShaderDirectX::StandardConstants& standard = program->standard();
    // One light is sent, the first in the container's order. With no lights these constants are
    // left untouched.
    if (r.currentLights && !r.currentLights->getAll().empty()) {
        const Light& light = r.currentLights->getAll().begin()->second;
        program->setVector3(standard.lightsPosition,
                            Vector3f{light.position[0], light.position[1], light.position[2]});
        program->setVector4(standard.lightsDiffuse, light.diffuse);
        program->setVector4(standard.lightsSpecular, light.specular);
    }
    if (r.currentCamera)
        program->setVector3(
            standard.viewDirection,
            (r.currentCamera->getTarget() - r.currentCamera->getPosition()).normalized());
    // Negative values and NaN become 1 and the rest is capped at 2: -0.5 gives 1, 0.5 stays 0.5
    // and 3 gives 2. NaN needs its own test because comparing it with 0 is false.
    program->setFloat(standard.highlight,
                      std::isnan(highlight) || highlight < 0.0f ? 1.0f : std::min(highlight, 2.0f));
    for (const auto& [uniformName, uniform] : uniforms) {
        switch (uniform.kind) {
        case UNIFORM_INT:
            program->setInt(uniform.constant, uniform.intValue);
            break;
        case UNIFORM_FLOAT:
            program->setFloat(uniform.constant, uniform.floatValue);
            break;
        case UNIFORM_TEXTURE:
            if (texturing == 1)
                program->bindTexture(uniform.constant, uniform.texture);
            break;
        case UNIFORM_TIME:
            // The value is sent before it is advanced, so the first apply after a reset sends 0.
            // The clock moves only when the material has a "time" uniform, and it goes to the
            // standard constant, not to the one found by name.
            program->setFloat(standard.time, time);
            time += float(Timer::getInstance().channels[Timer::GAME_TIME].delta);
            break;
        case UNIFORM_EYE_POS:
            if (r.currentCamera)
                program->setVector3(standard.eyePos, r.currentCamera->getPosition());
            break;
        // UNIFORM_HIGHLIGHT ends up here because its value was already sent above; UNIFORM_OTHER
        // has nothing to send.
        default:
            break;
        }
    }
}

void MOMaterial::unbindProgram() {
    if (program)
        program->unbind();
}

// ---- Slots and states -----------------------------------------------------------------------

void MOMaterial::setDiffuseTexture(Texture* texture) {
    const std::uint32_t key = diffuseKey();
    if (!texture) {
        slots.erase(key);
        return;
    }
    auto found = slots.find(key);
    if (found != slots.end()) {
        found->second.texture = texture;
        return;
    }
    // The new slot takes the old count as its id: with two textures it gets id 2 and the count
    // becomes 3. The count has to rise, since apply and getFixedDiffuse ignore the slots while it
    // is 0.
    slots.emplace(key, MaterialSlot{texture, std::uint16_t(textureCount)});
    ++textureCount;
}

Texture* MOMaterial::getTexture(const char* slotName) const {
    auto found = slots.find(slotKey(slotName));
    return found == slots.end() ? nullptr : found->second.texture;
}

void MOMaterial::pushState() {
    stateStack.push_back(*this);
}

void MOMaterial::popState() {
    if (stateStack.empty())
        return;
    // Only the render states come back, highlight among them. Slots, program, uniforms and time
    // keep whatever they became since the push, and a pop without a push changes nothing.
    static_cast<MaterialStates&>(*this) = stateStack.back();
    stateStack.pop_back();
}

// ---- The content manager's loader -----------------------------------------------------------

namespace {

class ContentMaterialLoader : public MaterialLoader {
public:
    ContentManager* content = nullptr;

    MOMaterial* loadMaterial(ResourceData& resource) override {
        auto* material = new MOMaterial();
        // The result is not passed on: after a failed load the caller still gets a material, with
        // default states, and not null. The loader keeps no pointer to it.
        material->LoadFromResource(resource, content);
        return material;
    }

    std::vector<IContent*> getTextures(IContent* object) override {
        // The cast is unchecked, so object must really be a MOMaterial.
        auto* material = static_cast<MOMaterial*>(object);
        // The list has three entries in this order, with null for a slot the material lacks, so
        // callers must check each one.
        return {material->getTexture("diffuse"), material->getTexture("normal"),
                material->getTexture("specular")};
    }
};

} // namespace

void registerMaterialContent(ContentManager& content) {
    // One loader per manager: the process has the singleton and tests make a few of their own.
    static std::map<ContentManager*, ContentMaterialLoader> loaders;
    static std::mutex mutex;
    std::lock_guard<std::mutex> guard(mutex);
    // The manager is given this entry's address. std::map does not move its entries when others
    // are added, so earlier addresses stay valid; a vector could not replace it. Registering the
    // same manager again reuses its loader.
    ContentMaterialLoader& loader = loaders[&content];
    loader.content = &content;
    content.setMaterialLoader(&loader);
}

} // namespace ruvo
