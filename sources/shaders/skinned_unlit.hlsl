# The unlit skinned program: the diffuse texture as it is, times the material's highlight, on
# meshes posed by a palette of up to 30 joints (as the skinned program poses them). For models
# drawn over the HUD, where the scene's light means nothing.
constant vertex float mWorld 0 4
constant vertex float mView 4 4
constant vertex float mProjection 8 4
constant vertex float bones 14 210
constant pixel float highlight 2 1
constant pixel sampler diffuseMap 0 1

@vertex
#version 110
uniform vec4 vc[256];
attribute vec3 a_position;
attribute vec4 a_blendindices;
attribute vec4 a_blendweight;
attribute vec3 a_normal;
attribute vec2 a_texcoord0;
varying vec2 v_uv;

@include row_times.glsl
@include skinning.glsl

void main() {
    vec3 position;
    vec3 normal;
    skinVertex(position, normal);
    gl_Position = rowTimes(rowTimes(rowTimes(vec4(position, 1.0), 0), 4), 8);
    v_uv = a_texcoord0;
}

@pixel
@include unlit_surface.glsl
