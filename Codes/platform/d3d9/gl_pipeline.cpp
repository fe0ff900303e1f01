// The fixed pipeline: Direct3D 9's render states, transforms, lighting, fog and texture stages
// onto GL's, each sent only when it differs from what GL already has.
#include "d3d9/gl_device.h"

#include <algorithm>
#include <bit>

namespace d3d9 {

using gl::differs;

namespace {

constexpr GLenum kCaps[gl::kCapCount] = {
    GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST,     GL_CULL_FACE,           GL_SCISSOR_TEST,
    GL_FOG,   GL_LIGHTING,   GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL, GL_LIGHT0,
};

// Direct3D 9 numbers beyond the header's subset that map directly onto GL.
constexpr DWORD kBlendSrcAlphaSat = 11, kBlendBothSrcAlpha = 12, kBlendBothInvSrcAlpha = 13;
constexpr DWORD kTopModulate2x = 5, kTopModulate4x = 6, kTopAddSigned = 8, kTopAddSigned2x = 9,
                kTopSubtract = 10, kTopBlendDiffuseAlpha = 12, kTopBlendTextureAlpha = 13,
                kTopBlendFactorAlpha = 14, kTopBlendCurrentAlpha = 16, kTopDotProduct3 = 24;
constexpr DWORD kTaSelectMask = 0xF, kTaComplement = 0x10, kTaAlphaReplicate = 0x20;

// Depth units per Direct3D depth bias of 1: the bias is a fraction of the 24-bit depth range.
constexpr float kDepthBiasUnits = 16777216.0f;

float floatOf(DWORD bits) {
    return std::bit_cast<float>(bits);
}

std::array<GLfloat, 4> colorOf(D3DCOLOR color) {
    return {GLfloat((color >> 16) & 0xFF) / 255.0f, GLfloat((color >> 8) & 0xFF) / 255.0f,
            GLfloat(color & 0xFF) / 255.0f, GLfloat(color >> 24) / 255.0f};
}

GLenum compareFunction(DWORD func) {
    // D3DCMP_NEVER to D3DCMP_ALWAYS run in GL's order.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER)
                                                         : GL_ALWAYS;
}

GLenum blendFactor(DWORD blend) {
    static constexpr GLenum kFactors[] = {
        GL_ZERO,
        GL_ONE,
        GL_SRC_COLOR,
        GL_ONE_MINUS_SRC_COLOR,
        GL_SRC_ALPHA,
        GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_ALPHA,
        GL_ONE_MINUS_DST_ALPHA,
        GL_DST_COLOR,
        GL_ONE_MINUS_DST_COLOR,
        GL_SRC_ALPHA_SATURATE,
    };
    return blend >= D3DBLEND_ZERO && blend <= kBlendSrcAlphaSat ? kFactors[blend - D3DBLEND_ZERO]
                                                                : GL_ONE;
}

GLenum blendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// p x a x b in the row-vector convention: a first, then b.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// After Direct3D's projection: y flipped (rows top-down), clip depth 0..w onto -w..w, and half
// a pixel right and down, so a pixel centre lies where Direct3D 9 puts it.
D3DMATRIX correction(const D3DVIEWPORT9& viewport) {
    D3DMATRIX c{};
    c.m[0][0] = 1.0f;
    c.m[1][1] = -1.0f;
    c.m[2][2] = 2.0f;
    c.m[3][0] = 1.0f / GLfloat(std::max<DWORD>(viewport.Width, 1));
    c.m[3][1] = 1.0f / GLfloat(std::max<DWORD>(viewport.Height, 1));
    c.m[3][2] = -1.0f;
    c.m[3][3] = 1.0f;
    return c;
}

GLint combineSource(DWORD argument) {
    switch (argument & kTaSelectMask) {
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

GLint combineOperand(DWORD argument, bool alpha) {
    bool complement = (argument & kTaComplement) != 0;
    if (alpha || (argument & kTaAlphaReplicate))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// How many of the three combiner arguments a function reads.
int combineArguments(GLint op) {
    return op == GL_REPLACE ? 1 : op == GL_INTERPOLATE ? 3 : 2;
}

// One stage operation for colour or alpha; false when GL has no equivalent (it modulates).
bool combineFor(DWORD op, DWORD arg1, DWORD arg2, bool alpha, gl::Combine& c) {
    c = gl::Combine{};
    c.sources[0] = combineSource(arg1);
    c.operands[0] = combineOperand(arg1, alpha);
    c.sources[1] = combineSource(arg2);
    c.operands[1] = combineOperand(arg2, alpha);
    switch (op) {
    case D3DTOP_DISABLE: // alpha of an active stage: the current alpha goes on
        c.op = GL_REPLACE;
        c.sources[0] = GL_PREVIOUS;
        c.operands[0] = combineOperand(0, alpha);
        return true;
    case D3DTOP_SELECTARG1:
        c.op = GL_REPLACE;
        return true;
    case D3DTOP_SELECTARG2:
        c.op = GL_REPLACE;
        c.sources[0] = c.sources[1];
        c.operands[0] = c.operands[1];
        return true;
    case D3DTOP_MODULATE:
    case kTopModulate2x:
    case kTopModulate4x:
        c.op = GL_MODULATE;
        c.scale = op == kTopModulate4x ? 4 : op == kTopModulate2x ? 2 : 1;
        return true;
    case D3DTOP_ADD:
        c.op = GL_ADD;
        return true;
    case kTopAddSigned:
    case kTopAddSigned2x:
        c.op = GL_ADD_SIGNED;
        c.scale = op == kTopAddSigned2x ? 2 : 1;
        return true;
    case kTopSubtract:
        c.op = GL_SUBTRACT;
        return true;
    case kTopBlendDiffuseAlpha:
    case kTopBlendTextureAlpha:
    case kTopBlendFactorAlpha:
    case kTopBlendCurrentAlpha: {
        // Direct3D: arg1 x alpha + arg2 x (1 - alpha); GL: arg0 x arg2 + arg1 x (1 - arg2).
        static constexpr DWORD kAlphaOf[] = {D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0,
                                             D3DTA_CURRENT};
        c.op = GL_INTERPOLATE;
        c.sources[2] = combineSource(kAlphaOf[op - kTopBlendDiffuseAlpha]);
        c.operands[2] = GL_SRC_ALPHA;
        return true;
    }
    case kTopDotProduct3:
        // Replicated into alpha as well, as Direct3D does.
        c.op = alpha ? GL_REPLACE : GL_DOT3_RGBA;
        return true;
    default:
        c.op = GL_MODULATE;
        return false;
    }
}

} // namespace

void GlDevice::enable(int cap, bool on) {
    if (differs(shadow.enables[cap], GLint(on))) {
        if (on)
            gl.Enable(kCaps[cap]);
        else
            gl.Disable(kCaps[cap]);
    }
}

void GlDevice::applyRaster() {
    const DeviceState& s = state();
    const DWORD* rs = s.renderStates;

    bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && s.depthStencil;
    enable(gl::kDepthTest, depth);
    if (depth) {
        if (differs(shadow.depthFunc, compareFunction(rs[D3DRS_ZFUNC])))
            gl.DepthFunc(shadow.depthFunc);
        if (differs(shadow.depthMask, GLint(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE)))
            gl.DepthMask(GLboolean(shadow.depthMask));
    }

    bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    enable(gl::kAlphaTest, alphaTest);
    if (alphaTest && (differs(shadow.alphaFunc, compareFunction(rs[D3DRS_ALPHAFUNC])) |
                      differs(shadow.alphaRef, GLfloat(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f)))
        gl.AlphaFunc(shadow.alphaFunc, shadow.alphaRef);

    bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    enable(gl::kBlend, blend);
    if (blend) {
        GLenum source = blendFactor(rs[D3DRS_SRCBLEND]);
        GLenum dest = blendFactor(rs[D3DRS_DESTBLEND]);
        if (rs[D3DRS_SRCBLEND] == kBlendBothSrcAlpha) {
            source = GL_SRC_ALPHA;
            dest = GL_ONE_MINUS_SRC_ALPHA;
        } else if (rs[D3DRS_SRCBLEND] == kBlendBothInvSrcAlpha) {
            source = GL_ONE_MINUS_SRC_ALPHA;
            dest = GL_SRC_ALPHA;
        }
        if (differs(shadow.blendSrc, source) | differs(shadow.blendDst, dest))
            gl.BlendFunc(source, dest);
        if (differs(shadow.blendEquation, blendEquation(rs[D3DRS_BLENDOP])))
            gl.BlendEquation(shadow.blendEquation);
    }

    // Rows are drawn upside down, which turns Direct3D's clockwise into GL's front faces.
    DWORD cull = rs[D3DRS_CULLMODE];
    bool culling = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    enable(gl::kCullFace, culling);
    if (culling && differs(shadow.cullFace, GLenum(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT)))
        gl.CullFace(shadow.cullFace);

    bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
    enable(gl::kScissorTest, scissor);
    if (scissor) {
        const RECT& r = s.scissorRect;
        std::array<GLint, 4> box{r.left, r.top, std::max(0, r.right - r.left),
                                 std::max(0, r.bottom - r.top)};
        if (differs(shadow.scissor, box))
            gl.Scissor(box[0], box[1], box[2], box[3]);
    }

    GLenum shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
    if (differs(shadow.shadeModel, shade))
        gl.ShadeModel(shade);

    float bias = floatOf(rs[D3DRS_DEPTHBIAS]), slope = floatOf(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    bool offset = bias != 0.0f || slope != 0.0f;
    enable(gl::kPolygonOffsetFill, offset);
    if (offset && differs(shadow.polygonOffset, {slope, bias * kDepthBiasUnits}))
        gl.PolygonOffset(shadow.polygonOffset[0], shadow.polygonOffset[1]);
}

void GlDevice::applyViewport() {
    const D3DVIEWPORT9& v = state().viewport;
    // Top-based, as GL's rows are top-down here.
    if (differs(shadow.viewport, {GLint(v.X), GLint(v.Y), GLint(v.Width), GLint(v.Height)}))
        gl.Viewport(GLint(v.X), GLint(v.Y), GLint(v.Width), GLint(v.Height));
    if (differs(shadow.depthRange, {v.MinZ, v.MaxZ}))
        gl.DepthRange(v.MinZ, v.MaxZ);
}

void GlDevice::applyTransforms() {
    const DeviceState& s = state();
    bool known = shadow.transformsKnown;
    shadow.transformsKnown = true;
    bool viewport = differs(shadow.viewportGiven, s.viewport) || !known;
    bool modelview = (differs(shadow.world, s.world) | differs(shadow.view, s.view)) || !known;
    bool projection = differs(shadow.projection, s.projection) || viewport;
    applyViewport(); // a program's draw may have moved GL's since the viewport was given
    if (modelview) {
        D3DMATRIX m = multiply(s.world, s.view);
        if (differs(shadow.matrixMode, GLenum(GL_MODELVIEW)))
            gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(&m.m[0][0]); // row-major row vectors read as GL's column-major
    }
    if (projection) {
        D3DMATRIX m = multiply(s.projection, correction(s.viewport));
        if (differs(shadow.matrixMode, GLenum(GL_PROJECTION)))
            gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(&m.m[0][0]);
    }
}

// With no device lights the lit colour is emissive + global ambient x ambient material, with
// the diffuse alpha: for vertices without a colour that is one colour, sent as GL's current
// colour. Otherwise GL lights: it follows one colour material source at a time; where two come from
// the vertex colour, light 0 (ambient only) adds the ambient material once more in place of the
// emissive one.
void GlDevice::applyLighting(bool vertexColors) {
    const DeviceState& s = state();
    const DWORD* rs = s.renderStates;
    bool lit = rs[D3DRS_LIGHTING] != 0;
    plainColor = {1, 1, 1, 1};
    if (lit && !vertexColors) {
        // Vertices without a colour all take the one lit colour: drawn in that colour with GL's
        // lighting off, which saves Mesa the material's constants and the per-vertex lighting.
        const std::array<GLfloat, 4> ambient = colorOf(rs[D3DRS_AMBIENT]);
        const D3DMATERIAL9& m = s.material;
        auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        plainColor = {unit(m.Emissive.r + ambient[0] * m.Ambient.r),
                      unit(m.Emissive.g + ambient[1] * m.Ambient.g),
                      unit(m.Emissive.b + ambient[2] * m.Ambient.b), unit(m.Diffuse.a)};
        lit = false;
    }
    enable(gl::kLighting, lit);
    if (!lit)
        return;
    if (differs(shadow.lightAmbient, colorOf(rs[D3DRS_AMBIENT])))
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, shadow.lightAmbient.data());

    // A vertex without a colour takes the material's, as Direct3D does.
    bool fromVertex = vertexColors && rs[D3DRS_COLORVERTEX];
    bool diffuse = fromVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool ambient = fromVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    bool emissive = fromVertex && rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum track = 0;
    bool ambientTwice = ambient && emissive;
    if (ambient)
        track = diffuse ? GL_AMBIENT_AND_DIFFUSE : GL_AMBIENT;
    else if (emissive)
        track = GL_EMISSION; // with a vertex diffuse too, alpha stays the material's
    else if (diffuse)
        track = GL_DIFFUSE;
    enable(gl::kLight0, ambientTwice);

    D3DMATERIAL9 m = s.material;
    if (ambientTwice)
        m.Emissive = {0, 0, 0, 0};
    bool sourceChanged = differs(shadow.colorMaterial, track);
    bool materialChanged = differs(shadow.material, m) || !shadow.materialKnown;
    if (sourceChanged || materialChanged) {
        // The followed property keeps the vertex colour it took; send the whole material.
        enable(gl::kColorMaterial, false);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m.Specular.r);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
        gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
        if (track && sourceChanged)
            gl.ColorMaterial(GL_FRONT_AND_BACK, track);
        shadow.materialKnown = true;
    }
    enable(gl::kColorMaterial, track != 0);
}

void GlDevice::applyFog() {
    const DWORD* rs = state().renderStates;
    // Linear table fog only; GL measures it by eye distance.
    bool fog = rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_LINEAR;
    enable(gl::kFog, fog);
    if (!fog)
        return;
    if (differs(shadow.fogColor, colorOf(rs[D3DRS_FOGCOLOR])))
        gl.Fogfv(GL_FOG_COLOR, shadow.fogColor.data());
    std::array<GLfloat, 2> range{floatOf(rs[D3DRS_FOGSTART]), floatOf(rs[D3DRS_FOGEND])};
    if (shadow.fogRange[0] != range[0])
        gl.Fogf(GL_FOG_START, range[0]);
    if (shadow.fogRange[1] != range[1])
        gl.Fogf(GL_FOG_END, range[1]);
    shadow.fogRange = range;
}

// ---- Texture stages ----

void GlDevice::selectUnit(UINT unit) {
    if (differs(shadow.activeUnit, GLenum(GL_TEXTURE0 + unit)))
        gl.ActiveTexture(shadow.activeUnit);
}

void GlDevice::disableUnit(UINT unit) {
    gl::Unit& u = shadow.units[unit];
    if (u.target == 0)
        return;
    selectUnit(unit);
    gl.Disable(u.target);
    u.target = 0;
}

void GlDevice::bindUnit(UINT unit, GLenum target, GLuint name) {
    gl::Unit& u = shadow.units[unit];
    if (u.target != target) {
        selectUnit(unit);
        if (u.target != 0)
            gl.Disable(u.target);
        gl.Enable(target);
        u.target = target;
    }
    GLuint& bound = u.bound[target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    if (bound != name) {
        selectUnit(unit);
        gl.BindTexture(target, name);
        bound = name;
    }
}

void GlDevice::applyCombine(UINT unit, const DWORD* stage) {
    gl::Combine color, alpha;
    if (!combineFor(stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], false,
                    color) ||
        !combineFor(stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], true,
                    alpha))
        noteOnce("a texture stage operation GL cannot combine modulates instead");
    gl::Unit& u = shadow.units[unit];
    bool force = !u.combineKnown;
    u.combineKnown = true;
    auto send = [&](GLint& shadowed, GLint wanted, GLenum name) {
        if (shadowed == wanted && !force)
            return;
        shadowed = wanted;
        selectUnit(unit);
        gl.TexEnvi(GL_TEXTURE_ENV, name, wanted);
    };
    static constexpr GLenum kColorNames[] = {GL_SRC0_RGB,     GL_SRC1_RGB,     GL_SRC2_RGB,
                                             GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static constexpr GLenum kAlphaNames[] = {GL_SRC0_ALPHA,     GL_SRC1_ALPHA,
                                             GL_SRC2_ALPHA,     GL_OPERAND0_ALPHA,
                                             GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    bool constant = false;
    auto sendSide = [&](gl::Combine& shadowed, const gl::Combine& wanted, GLenum combineName,
                        GLenum scaleName, const GLenum* names) {
        send(shadowed.op, wanted.op, combineName);
        for (int i = 0; i < combineArguments(wanted.op); ++i) {
            send(shadowed.sources[i], wanted.sources[i], names[i]);
            send(shadowed.operands[i], wanted.operands[i], names[3 + i]);
            constant = constant || wanted.sources[i] == GL_CONSTANT;
        }
        send(shadowed.scale, wanted.scale, scaleName);
    };
    sendSide(u.color, color, GL_COMBINE_RGB, GL_RGB_SCALE, kColorNames);
    if (color.op != GL_DOT3_RGBA)
        sendSide(u.alpha, alpha, GL_COMBINE_ALPHA, GL_ALPHA_SCALE, kAlphaNames);
    if (constant && differs(u.envColor, colorOf(state().renderStates[D3DRS_TEXTUREFACTOR]))) {
        selectUnit(unit);
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, u.envColor.data());
    }
}

bool GlDevice::stageTexturesChanged() const {
    for (const auto& [texture, version] : stageTextures)
        if (texture && texture->version() != version)
            return true;
    return false;
}

void GlDevice::applyStages() {
    const DeviceState& s = state();
    stageTextures.fill({nullptr, 0});
    bool cascade = true;
    for (UINT stage = 0; stage < kMaxTextureStages; ++stage) {
        const DWORD* tss = s.textureStageStates[stage];
        bool active = cascade && tss[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        BaseTexture* texture = active ? s.textureObjects[stage] : nullptr;
        // As the reference rasteriser: a first colour argument from a missing texture turns
        // the stage, and all after it, off.
        if (active && !texture && (tss[D3DTSS_COLORARG1] & kTaSelectMask) == D3DTA_TEXTURE)
            active = false;
        if (active && stage >= textureUnits) {
            noteOnce("GL has too few texture units for every texture stage in use");
            active = false;
        }
        if (!active) {
            cascade = false;
            if (stage < textureUnits)
                disableUnit(stage);
            continue;
        }
        gl::TextureStorage* storage = texture ? prepareTexture(*texture, stage) : nullptr;
        if (storage) {
            applySampler(stage, *storage, s.samplerStates[stage]);
            stageTextures[stage] = {texture, texture->version()};
        } else
            bindUnit(stage, GL_TEXTURE_2D, blackTexture);
        applyCombine(stage, tss);
    }
}

} // namespace d3d9
