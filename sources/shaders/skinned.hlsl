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

float bone(int joint, int component) {
    return vc[14 + joint * 7 + component].x;
}

// The rows of a joint's rotation matrix, as the engine builds it from the quaternion.
void rotationRows(int joint, out vec3 r0, out vec3 r1, out vec3 r2) {
    float x = bone(joint, 0), y = bone(joint, 1), z = bone(joint, 2), w = bone(joint, 3);
    r0 = vec3(1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - w * z), 2.0 * (x * z + w * y));
    r1 = vec3(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - w * x));
    r2 = vec3(2.0 * (x * z - w * y), 2.0 * (y * z + w * x), 1.0 - 2.0 * (x * x + y * y));
}

void main() {
    // The indices are colour bytes: Direct3D's byte order puts byte 0 in the third component.
    vec4 indices = floor(a_blendindices.zyxw * 255.0 + 0.5);
    vec3 position = vec3(0.0);
    vec3 normal = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        float weight = a_blendweight[k];
        if (weight == 0.0)
            continue;
        int joint = int(indices[k]);
        vec3 r0, r1, r2;
        rotationRows(joint, r0, r1, r2);
        vec3 t = vec3(bone(joint, 4), bone(joint, 5), bone(joint, 6));
        position += weight * (a_position.x * r0 + a_position.y * r1 + a_position.z * r2 + t);
        normal += weight * (a_normal.x * r0 + a_normal.y * r1 + a_normal.z * r2);
    }
    vec4 world = rowTimes(vec4(position, 1.0), 0);
    gl_Position = rowTimes(rowTimes(world, 4), 8);
    v_normal = vec3(dot(normal, vc[0].xyz), dot(normal, vc[1].xyz), dot(normal, vc[2].xyz));
    v_toLight = vc[12].xyz - world.xyz;
    v_toEye = -vc[13].xyz;
    v_uv = a_texcoord0;
}

@pixel
@include lit_surface.glsl
