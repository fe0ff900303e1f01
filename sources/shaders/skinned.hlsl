# The skinned program: the lit program's surface on meshes posed by a palette of up to 30
# joints. "bones" holds 7 floats per joint (orientation x, y, z, w, then position x, y, z), one
# float per register; each vertex carries four joint indices and weights. A vertex lands where
# the processor's skinning puts it: the weighted sum of its rest position times each joint's
# rotation matrix, plus the joint's position. Normals turn with the joints.
constant vertex float mWorld 0 4
constant vertex float mView 4 4
constant vertex float mProjection 8 4
constant vertex float lightsPosition 12 1
constant vertex float viewDirection 13 1
constant vertex float bones 14 210
constant pixel float lightsDiffuse 0 1
constant pixel float lightsSpecular 1 1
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
varying vec3 v_normal;
varying vec3 v_toLight;
varying vec3 v_toEye;

@include row_times.glsl
@include skinning.glsl

void main() {
    vec3 position;
    vec3 normal;
    skinVertex(position, normal);
    vec4 world = rowTimes(vec4(position, 1.0), 0);
    gl_Position = rowTimes(rowTimes(world, 4), 8);
    v_normal = vec3(dot(normal, vc[0].xyz), dot(normal, vc[1].xyz), dot(normal, vc[2].xyz));
    v_toLight = vc[12].xyz - world.xyz;
    v_toEye = -vc[13].xyz;
    v_uv = a_texcoord0;
}

@pixel
@include lit_surface.glsl
