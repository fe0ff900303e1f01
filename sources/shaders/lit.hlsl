# The lit program: the diffuse texture under the first light of the scene (ambient plus
# diffuse plus a little specular), times the material's highlight.
constant vertex float mWorld 0 4
constant vertex float mView 4 4
constant vertex float mProjection 8 4
constant vertex float lightsPosition 12 1
constant vertex float viewDirection 13 1
constant pixel float lightsDiffuse 0 1
constant pixel float lightsSpecular 1 1
constant pixel float highlight 2 1
constant pixel sampler diffuseMap 0 1

@vertex
#version 110
uniform vec4 vc[256];
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_texcoord0;
varying vec2 v_uv;
varying vec3 v_normal;
varying vec3 v_toLight;
varying vec3 v_toEye;

@include row_times.glsl

void main() {
    vec4 world = rowTimes(vec4(a_position, 1.0), 0);
    gl_Position = rowTimes(rowTimes(world, 4), 8);
    v_normal = vec3(dot(a_normal, vc[0].xyz), dot(a_normal, vc[1].xyz), dot(a_normal, vc[2].xyz));
    v_toLight = vc[12].xyz - world.xyz;
    v_toEye = -vc[13].xyz;
    v_uv = a_texcoord0;
}

@pixel
@include lit_surface.glsl
