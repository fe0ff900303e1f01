# The textured program: the diffuse texture as it is, times the material's highlight.
constant vertex float mWorld 0 4
constant vertex float mView 4 4
constant vertex float mProjection 8 4
constant pixel float highlight 2 1
constant pixel sampler diffuseMap 0 1

@vertex
#version 110
uniform vec4 vc[256];
attribute vec3 a_position;
attribute vec2 a_texcoord0;
varying vec2 v_uv;

@include row_times.glsl

void main() {
    gl_Position = rowTimes(rowTimes(rowTimes(vec4(a_position, 1.0), 0), 4), 8);
    v_uv = a_texcoord0;
}

@pixel
@include unlit_surface.glsl
