// The OpenGL entry points the GL device uses, looked up through SDL once its context exists (so
// nothing links against a GL library, and SDL picks the one behind EGL or GLX). Every call goes
// through a thin wrapper that counts it, which is what the layer's statistics report.
//
// Required: OpenGL 2.0 (GLSL) with framebuffer objects and framebuffer blits (core names, else
// the EXT ones). Optional: glProvokingVertex, glGenerateMipmap, glDrawElementsBaseVertex,
// glRenderbufferStorageMultisample (null when absent; the device works around them).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <string>

namespace d3d9::gl {

// required, return type, name without "gl", parameters, arguments.
#define D3D9_GL_FUNCTIONS(X)                                                                       \
    X(1, GLenum, GetError, (), ())                                                                 \
    X(1, const GLubyte*, GetString, (GLenum name), (name))                                         \
    X(1, void, GetIntegerv, (GLenum name, GLint * data), (name, data))                             \
    X(1, void, Enable, (GLenum cap), (cap))                                                        \
    X(1, void, Disable, (GLenum cap), (cap))                                                       \
    X(1, void, Hint, (GLenum target, GLenum mode), (target, mode))                                 \
    X(1, void, BlendFunc, (GLenum s, GLenum d), (s, d))                                            \
    X(1, void, BlendEquation, (GLenum mode), (mode))                                               \
    X(1, void, DepthFunc, (GLenum func), (func))                                                   \
    X(1, void, DepthMask, (GLboolean flag), (flag))                                                \
    X(1, void, DepthRange, (GLclampd n, GLclampd f), (n, f))                                       \
    X(1, void, AlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                \
    X(1, void, CullFace, (GLenum mode), (mode))                                                    \
    X(1, void, FrontFace, (GLenum mode), (mode))                                                   \
    X(1, void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                    \
    X(1, void, ShadeModel, (GLenum mode), (mode))                                                  \
    X(1, void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                    \
    X(1, void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                   \
    X(1, void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))      \
    X(1, void, StencilMask, (GLuint mask), (mask))                                                 \
    X(1, void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))         \
    X(1, void, ClearDepth, (GLclampd depth), (depth))                                              \
    X(1, void, ClearStencil, (GLint s), (s))                                                       \
    X(1, void, Clear, (GLbitfield mask), (mask))                                                   \
    X(1, void, Fogi, (GLenum name, GLint param), (name, param))                                    \
    X(1, void, Fogf, (GLenum name, GLfloat param), (name, param))                                  \
    X(1, void, Fogfv, (GLenum name, const GLfloat* params), (name, params))                        \
    X(1, void, LightModelfv, (GLenum name, const GLfloat* params), (name, params))                 \
    X(1, void, Lightfv, (GLenum light, GLenum name, const GLfloat* params), (light, name, params)) \
    X(1, void, Materialfv, (GLenum face, GLenum name, const GLfloat* params),                      \
      (face, name, params))                                                                        \
    X(1, void, Materialf, (GLenum face, GLenum name, GLfloat param), (face, name, param))          \
    X(1, void, ColorMaterial, (GLenum face, GLenum mode), (face, mode))                            \
    X(1, void, MatrixMode, (GLenum mode), (mode))                                                  \
    X(1, void, LoadMatrixf, (const GLfloat* m), (m))                                               \
    X(1, void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                \
    X(1, void, GenTextures, (GLsizei n, GLuint * names), (n, names))                               \
    X(1, void, DeleteTextures, (GLsizei n, const GLuint* names), (n, names))                       \
    X(1, void, BindTexture, (GLenum target, GLuint name), (target, name))                          \
    X(1, void, TexImage2D,                                                                         \
      (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,             \
       GLenum format, GLenum type, const void* pixels),                                            \
      (target, level, internal, w, h, border, format, type, pixels))                               \
    X(1, void, TexSubImage2D,                                                                      \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,          \
       GLenum type, const void* pixels),                                                           \
      (target, level, x, y, w, h, format, type, pixels))                                           \
    X(1, void, TexParameteri, (GLenum target, GLenum name, GLint param), (target, name, param))    \
    X(1, void, TexParameterf, (GLenum target, GLenum name, GLfloat param), (target, name, param))  \
    X(1, void, TexEnvi, (GLenum target, GLenum name, GLint param), (target, name, param))          \
    X(1, void, TexEnvfv, (GLenum target, GLenum name, const GLfloat* params),                      \
      (target, name, params))                                                                      \
    X(1, void, PixelStorei, (GLenum name, GLint param), (name, param))                             \
    X(1, void, ReadPixels,                                                                         \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),          \
      (x, y, w, h, format, type, pixels))                                                          \
    X(1, void, ActiveTexture, (GLenum unit), (unit))                                               \
    X(1, void, ClientActiveTexture, (GLenum unit), (unit))                                         \
    X(1, void, EnableClientState, (GLenum array), (array))                                         \
    X(1, void, DisableClientState, (GLenum array), (array))                                        \
    X(1, void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),      \
      (size, type, stride, pointer))                                                               \
    X(1, void, NormalPointer, (GLenum type, GLsizei stride, const void* pointer),                  \
      (type, stride, pointer))                                                                     \
    X(1, void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),       \
      (size, type, stride, pointer))                                                               \
    X(1, void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),    \
      (size, type, stride, pointer))                                                               \
    X(1, void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))        \
    X(1, void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),       \
      (mode, count, type, indices))                                                                \
    X(1, void, GenBuffers, (GLsizei n, GLuint * names), (n, names))                                \
    X(1, void, DeleteBuffers, (GLsizei n, const GLuint* names), (n, names))                        \
    X(1, void, BindBuffer, (GLenum target, GLuint name), (target, name))                           \
    X(1, void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),       \
      (target, size, data, usage))                                                                 \
    X(1, void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), \
      (target, offset, size, data))                                                                \
    X(1, void, GenFramebuffers, (GLsizei n, GLuint * names), (n, names))                           \
    X(1, void, DeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))                   \
    X(1, void, BindFramebuffer, (GLenum target, GLuint name), (target, name))                      \
    X(1, void, FramebufferTexture2D,                                                               \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),           \
      (target, attachment, textarget, texture, level))                                             \
    X(1, void, FramebufferRenderbuffer,                                                            \
      (GLenum target, GLenum attachment, GLenum rbtarget, GLuint rb),                              \
      (target, attachment, rbtarget, rb))                                                          \
    X(1, GLenum, CheckFramebufferStatus, (GLenum target), (target))                                \
    X(1, void, GenRenderbuffers, (GLsizei n, GLuint * names), (n, names))                          \
    X(1, void, DeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))                  \
    X(1, void, BindRenderbuffer, (GLenum target, GLuint name), (target, name))                     \
    X(1, void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h),          \
      (target, format, w, h))                                                                      \
    X(1, void, BlitFramebuffer,                                                                    \
      (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,     \
       GLbitfield mask, GLenum filter),                                                            \
      (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter))                                      \
    X(1, void, CompressedTexImage2D,                                                               \
      (GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border,            \
       GLsizei size, const void* data),                                                            \
      (target, level, internal, w, h, border, size, data))                                         \
    X(1, void, CompressedTexSubImage2D,                                                            \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,          \
       GLsizei size, const void* data),                                                            \
      (target, level, x, y, w, h, format, size, data))                                             \
    X(1, void, Flush, (), ())                                                                      \
    X(1, void, Finish, (), ())                                                                     \
    X(1, GLuint, CreateShader, (GLenum type), (type))                                              \
    X(1, void, DeleteShader, (GLuint shader), (shader))                                            \
    X(1, void, ShaderSource,                                                                       \
      (GLuint shader, GLsizei count, const GLchar* const* text, const GLint* lengths),             \
      (shader, count, text, lengths))                                                              \
    X(1, void, CompileShader, (GLuint shader), (shader))                                           \
    X(1, void, GetShaderiv, (GLuint shader, GLenum name, GLint * value), (shader, name, value))    \
    X(1, void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * text),   \
      (shader, size, length, text))                                                                \
    X(1, GLuint, CreateProgram, (), ())                                                            \
    X(1, void, DeleteProgram, (GLuint program), (program))                                         \
    X(1, void, AttachShader, (GLuint program, GLuint shader), (program, shader))                   \
    X(1, void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name),             \
      (program, index, name))                                                                      \
    X(1, void, LinkProgram, (GLuint program), (program))                                           \
    X(1, void, GetProgramiv, (GLuint program, GLenum name, GLint * value), (program, name, value)) \
    X(1, void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * text), \
      (program, size, length, text))                                                               \
    X(1, void, UseProgram, (GLuint program), (program))                                            \
    X(1, GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))         \
    X(1, void, Uniform1i, (GLint location, GLint value), (location, value))                        \
    X(1, void, Uniform2f, (GLint location, GLfloat x, GLfloat y), (location, x, y))                \
    X(1, void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* values),                 \
      (location, count, values))                                                                   \
    X(1, void, Uniform4iv, (GLint location, GLsizei count, const GLint* values),                   \
      (location, count, values))                                                                   \
    X(1, void, EnableVertexAttribArray, (GLuint index), (index))                                   \
    X(1, void, DisableVertexAttribArray, (GLuint index), (index))                                  \
    X(1, void, VertexAttribPointer,                                                                \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
       const void* pointer),                                                                       \
      (index, size, type, normalized, stride, pointer))                                            \
    X(1, void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w),         \
      (index, x, y, z, w))                                                                         \
    X(0, void, RenderbufferStorageMultisample,                                                     \
      (GLenum target, GLsizei samples, GLenum format, GLsizei w, GLsizei h),                       \
      (target, samples, format, w, h))                                                             \
    X(0, void, GenerateMipmap, (GLenum target), (target))                                          \
    X(0, void, ProvokingVertex, (GLenum mode), (mode))                                             \
    X(0, void, DrawElementsBaseVertex,                                                             \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base),                  \
      (mode, count, type, indices, base))

// Holds the GL function table and calls through it. The function list above is expanded once here
// into pointers and wrappers and once in load into look-ups, so a new entry point needs just one
// new row. All pointers start null: load has to run with the context current before any wrapper is
// called. An optional entry may still be null afterwards, and its wrapper does not check, so
// callers test the pointer first, as the device does with pProvokingVertex before it calls
// ProvokingVertex.
struct Api {
#define D3D9_GL_DECLARE(required, ret, name, params, args)                                         \
    ret(*p##name) params = nullptr;                                                                \
    ret name params {                                                                              \
        ++calls;                                                                                   \
        return p##name args;                                                                       \
    }
    // Each row becomes a pointer and a method. X(1, void, DepthMask, (GLboolean flag), (flag))
    // gives the pointer pDepthMask and a method DepthMask(GLboolean flag) that adds one to calls
    // and then returns pDepthMask(flag). The parentheses keep a whole parameter list together as
    // one macro argument, commas included. The argument list must repeat the parameter names in
    // the same order, since it is pasted as the actual call. A call made directly through the
    // pointer would not be counted.
    D3D9_GL_FUNCTIONS(D3D9_GL_DECLARE)
#undef D3D9_GL_DECLARE

    // Every call made through the table since it was loaded.
    std::uint64_t calls = 0;

    // Looks every entry point up in the current context; false, naming the first required one
    // that is missing, when the context cannot serve the device.
    bool load(std::string& missing);
    // True when the current context lists the extension as a complete word. It asks GL for the
    // list again on each call, so callers keep the answer, as the device does in its start-up
    // flags. Needs a loaded table and a current context; when GL returns no list the answer is
    // false. Each query also adds one to calls.
    bool hasExtension(const char* name);
};

} // namespace d3d9::gl
