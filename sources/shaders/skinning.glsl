// Skinning by a palette of up to 30 joints: "bones", from register 14 on, holds 7 floats per
// joint (orientation x, y, z, w, then position x, y, z), one float per register. The including
// program declares vc and the attributes a_position, a_blendindices, a_blendweight, a_normal.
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

// Where the vertex's joints put it: the weighted sum of its rest position times each joint's
// rotation matrix, plus the joint's position. The normal turns with the joints.
void skinVertex(out vec3 position, out vec3 normal) {
    // The indices are colour bytes: Direct3D's byte order puts byte 0 in the third component.
    vec4 indices = floor(a_blendindices.zyxw * 255.0 + 0.5);
    position = vec3(0.0);
    normal = vec3(0.0);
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
}
