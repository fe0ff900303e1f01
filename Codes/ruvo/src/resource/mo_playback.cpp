// Model playback: attaching and choosing animations, the per-update step of skeletal and
// per-vertex animations, tag placement and tag matrices, and the model's look-ups and sizes.
//
// An animation whose frame time or total time is not a positive finite number is not played;
// frames, buffers, tags and joints that an animation does not store are skipped where the
// step would read them.
#include "resource/mo_mesh.h"

#include "core/logger.h"
#include "graphics/static_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ruvo {

namespace {

// Replaces a step that is not a number in MOModel::update, so the model's time moves on a little
// instead of turning into NaN.
constexpr double kNotANumberStep = 0.0010000000474974513; // the float nearest 0.001
// Wraps beyond this many whole turns are taken at once.
constexpr int kWrapSteps = 64;

Logger& logger() {
    return Logger::getInstance();
}

// cursorAt divides by frameTime and wrapTime works modulo totalTime, so update asks this before
// either runs. NaN fails the comparison with zero; infinity needs the separate isfinite test.
bool playable(const MOAnimation& animation) {
    return animation.frameTime > 0.0f && std::isfinite(animation.frameTime) &&
           animation.totalTime > 0.0f && std::isfinite(animation.totalTime);
}

// Into [0, total] as repeated whole turns would bring it. An infinite step leaves no place in
// the loop to land on: the loop starts again, rather than the time staying no number for good.
void wrapTime(float& time, float total) {
    if (!std::isfinite(time)) {
        time = 0.0f;
        return;
    }
    // With a total of 2, a time of 5 goes to 3 and then 1; a time equal to the total stays there.
    // The step limit also ends the loop when time is so large that subtracting total no longer
    // changes the float.
    for (int i = 0; time > total; ++i) {
        if (i == kWrapSteps) {
            time = std::fmod(time, total);
            break;
        }
        time -= total;
    }
    // With a total of 2, a time of -0.5 becomes 1.5. std::fmod keeps the sign of its first
    // argument, so the shortcut adds one total to come back above zero.
    for (int i = 0; time < 0.0f; ++i) {
        if (i == kWrapSteps) {
            time = std::fmod(time, total) + total;
            break;
        }
        time += total;
    }
}

// A whole frame number as an integer. A stored ".mobsa" keeps its times whatever its rate, so
// rate times time can lie beyond any integer: such a number is held at the nearest one.
std::int32_t wholeFrame(double value) {
    // NaN has to be caught first: std::clamp would pass it through, and converting it to an
    // integer is undefined. The lower bound is one above INT32_MIN, so restartModelAnimation can
    // subtract 1 from the result without overflow.
    if (std::isnan(value))
        return 0;
    return std::int32_t(std::clamp(value, double(INT32_MIN + 1), double(INT32_MAX)));
}

// The remainder of a whole frame number by the frame count, as integer division gives it.
std::int32_t modulo(double value, std::int32_t count) {
    // Working in double keeps frame numbers beyond the integer range valid: for 5 frames, 7 gives
    // 2 and 5 gives 0. A count of zero or less gives 0, because std::fmod by zero would yield NaN
    // and the conversion would be undefined.
    return count > 0 && std::isfinite(value) ? std::int32_t(std::fmod(value, double(count))) : 0;
}

// The frames and blend factor of a time, forward (b after a) or backward (b before a).
struct Cursor {
    std::int32_t a = 0;
    std::int32_t b = 0;
    // The share of b in the blend: 0 shows frame a alone, 1 shows frame b alone.
    float x = 0.0f;
};

// Needs an animation that passed playable. With rate 4, frameTime 0.25, 5 frames and time 0.625, t
// is 2.5: a is 2, b is 3 forward or 1 backward, and x is 0.125 / 0.25 = 0.5.
Cursor cursorAt(const MOAnimation& animation, float time, bool backward) {
    const float t = float(animation.frameRate) * time;
    const double a = std::floor(double(t));
    // On a whole t, std::ceil makes b equal to a. Past the last frame b wraps in modulo: with 5
    // frames and t 4.5, a is 4 and b becomes 0, which update recognises as the seam of a loop.
    // Backward, b is held at 0 rather than going negative.
    const double b = backward ? std::max(a - 1.0, 0.0) : std::ceil(double(t));
    Cursor c;
    c.a = modulo(a, animation.frameCount);
    c.b = modulo(b, animation.frameCount);
    c.x = std::fmod(time, animation.frameTime) / animation.frameTime;
    return c;
}

Vector3f lerp3(const Vector3f& a, const Vector3f& b, float x) {
    // The end points are returned exactly, since a + (b - a) can differ from b by rounding, and
    // MOPervertexAnimation::Transform compares positions for equality.
    if (x == 0.0f)
        return a;
    if (x == 1.0f)
        return b;
    return a + (b - a) * x;
}

// Joint by joint from a towards b; interpolation also takes a's parent, a blend keeps the
// pose's.
void blendJoints(const MOSkeleton& a, const MOSkeleton& b, float x, MOSkeleton& pose,
                 bool takeParent) {
    // The shortest of the three joint arrays and the declared jointCount sets the limit, so
    // skeletons of different sizes blend only their common leading joints. A negative jointCount
    // counts as zero.
    const std::size_t joints = std::min({pose.joints.size(), a.joints.size(), b.joints.size(),
                                         std::size_t(std::max(pose.jointCount, 0))});
    for (std::size_t i = 0; i < joints; ++i) {
        const MOJoint& p = a.joints[i];
        const MOJoint& q = b.joints[i];
        MOJoint& out = pose.joints[i];
        if (takeParent)
            out.parent = p.parent;
        out.position = lerp3(p.position, q.position, x);
        out.orientation = Quaternionf::slerp(p.orientation, q.orientation, x);
    }
}

} // namespace

// ---- Tags ------------------------------------------------------------------------------------

void MOTag::getMatrix(Matrix4f& out) {
    // The matrix is cached. Code that changes position, rotation or scale has to mark the tag
    // dirty, as transformTag and placeTagsOnJoints do, or the earlier matrix is returned.
    if (dirty) {
        const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
        // Dividing by the squared length lets a quaternion of any length give a pure rotation: for
        // (0, 0, 2, 2), n is 8 and s is 0.25, so m[0] is 0 and m[1] is -1, as for the unit one. An
        // all-zero quaternion gives s = 0 and so no rotation, instead of a division by zero.
        const float n = x * x + y * y + z * z + w * w;
        const float s = n > 0.0f ? 2.0f / n : 0.0f;
        float* m = matrix.m;
        m[0] = 1.0f - s * (y * y + z * z);
        m[1] = s * (x * y - w * z);
        m[2] = s * (x * z + w * y);
        m[4] = s * (x * y + w * z);
        m[5] = 1.0f - s * (x * x + z * z);
        m[6] = s * (y * z - w * x);
        m[8] = s * (x * z - w * y);
        m[9] = s * (y * z + w * x);
        m[10] = 1.0f - s * (x * x + y * y);
        m[3] = m[7] = m[11] = 0.0f;
        const float scales[3] = {scale.x, scale.y, scale.z};
        // Each scale component multiplies one of the first three rows. The translation sits in the
        // fourth row, elements 12 to 14, so it is not scaled.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                m[row * 4 + column] *= scales[row];
        m[12] = position.x;
        m[13] = position.y;
        m[14] = position.z;
        m[15] = 1.0f;
        dirty = false;
    }
    out = matrix;
}

// ---- Animation steps -------------------------------------------------------------------------

void MOSkeletalAnimation::interpolate(std::int32_t a, std::int32_t b, float x,
                                      MOSkeleton& pose) const {
    // If getFrame returns null for either index, the pose keeps what it had.
    const MOSkeleton* from = getFrame(a);
    const MOSkeleton* to = getFrame(b);
    if (from && to)
        blendJoints(*from, *to, x, pose, true);
}

// Blends the mesh's render vertices in place between frames a and b and, if output is given,
// copies them there too; output must have room for one MORenderVertex per render vertex. Each
// false return comes before the first write, so a failed call leaves the mesh untouched.
bool MOPervertexAnimation::Transform(void* output, MOMesh* mesh, std::int32_t a, std::int32_t b,
                                     float x) {
    // The indices are tested against the stored frames as well as the declared frameCount, since
    // the two can differ. The negative tests come before the casts, which would turn a negative
    // index into a huge one.
    if (!mesh || frames.empty() || b >= frameCount || a < 0 || b < 0 ||
        std::size_t(a) >= frames.size() || std::size_t(b) >= frames.size())
        return false;
    const MOPervertexFrame& fromFrame = frames[std::size_t(a)];
    const MOPervertexFrame& toFrame = frames[std::size_t(b)];
    if (fromFrame.buffers.empty())
        return false;
    std::size_t k = 0;
    // A frame with a single buffer uses it without comparing names. With several, the buffer named
    // like the mesh is looked up, and k equal to the size marks that none was found.
    if (fromFrame.buffers.size() > 1) {
        const std::string meshName = mesh->getName();
        k = fromFrame.buffers.size();
        for (std::size_t i = 0; i < fromFrame.buffers.size(); ++i) {
            if (fromFrame.buffers[i] && fromFrame.buffers[i]->getName() == meshName) {
                k = i;
                break;
            }
        }
        if (k == fromFrame.buffers.size()) {
            logger().error("MOPervertexAnimation::Transform() Mesh '%s' not found in object\n",
                           meshName.c_str());
            return false;
        }
    }
    const MOGeometryBuffer* from = fromFrame.buffers[k];
    // The index found in the first frame is reused in the second without another name search, so
    // both frames must store their buffers in the same order.
    const MOGeometryBuffer* to = k < toFrame.buffers.size() ? toFrame.buffers[k] : nullptr;
    const std::size_t count = mesh->renderVertices.size();
    if (!from || !to || from->getVertexCount() < count || to->getVertexCount() < count)
        return false; // a broken animation: the mesh keeps its vertices
    auto* out = static_cast<MORenderVertex*>(output);
    for (std::size_t j = 0; j < count; ++j) {
        const MOVertex& p = from->getVertices()[j];
        const MOVertex& q = to->getVertices()[j];
        MORenderVertex& vertex = mesh->renderVertices[j];
        const Vector3f position = lerp3(p.position, q.position, x);
        // The normal is rewritten only together with a changed position, so a vertex that stays
        // put keeps its present normal. Texture coordinates are blended on every call.
        if (position != vertex.position) {
            vertex.position = position;
            vertex.normal = lerp3(p.normal, q.normal, x);
        }
        vertex.texCoord = Vector2f::lerp(p.texCoord, q.texCoord, x);
        if (out)
            out[j] = vertex;
    }
    return true;
}

void MOPervertexAnimation::transformTag(MOTag* tag, std::int32_t a, std::int32_t b, float x) {
    if (!tag || frames.empty() || b >= frameCount || a < 0 || b < 0 ||
        std::size_t(a) >= frames.size() || std::size_t(b) >= frames.size())
        return;
    const std::vector<MOTag>& fromTags = frames[std::size_t(a)].tags;
    const std::vector<MOTag>& toTags = frames[std::size_t(b)].tags;
    // The tag is found by name in frame a and the same index is read in frame b, so tags need the
    // same order in both frames. A tag the frames do not hold keeps its placement.
    std::size_t i = 0;
    while (i < fromTags.size() && fromTags[i].name != tag->name)
        ++i;
    if (i == fromTags.size() || i >= toTags.size())
        return;
    const MOTag& from = fromTags[i];
    const MOTag& to = toTags[i];
    // Only a value of 1 blends. Otherwise the tag jumps from frame to frame with a's values, and
    // just enabled looks at b: x = 0.25 takes a's flag, x = 0.5 already takes b's.
    if (interpolate == 1) {
        tag->position = lerp3(from.position, to.position, x);
        tag->scale = lerp3(from.scale, to.scale, x);
        tag->rotation = Quaternionf::slerp(from.rotation, to.rotation, x);
        tag->visibility = lerpClamped(x, from.visibility, to.visibility);
        tag->enabled = from.enabled;
    } else {
        tag->position = from.position;
        tag->rotation = from.rotation;
        tag->scale = from.scale;
        tag->visibility = from.visibility;
        tag->enabled = x < 0.5f ? from.enabled : to.enabled;
    }
    // Makes the next getMatrix rebuild the matrix from the values just written.
    tag->setDirty();
}

// ---- Choosing animations ---------------------------------------------------------------------

bool MOModel::AddAnimation(MOAnimation* animation) {
    if (!animation) {
        logger().error("MOModel::AddAnimation() Animation is empty\n");
        return false;
    }
    // The first animation under a name stays. A duplicate is refused with false and no log
    // message.
    if (animations.count(animation->animationName))
        return false;
    // Only frame 0 is compared with the bind skeleton. Later frames with fewer joints are still
    // handled, because blendJoints limits itself to the joints present. Per-vertex animations are
    // accepted as they are; Transform checks their buffers while playing.
    if (animation->kind == ANIMATION_SKELETAL) {
        const MOSkeleton* first = static_cast<MOSkeletalAnimation*>(animation)->getFrame(0);
        if (!bindSkeleton || !first || first->jointCount != bindSkeleton->jointCount) {
            logger().error("Can't apply animation '%s' to model. Wrong joints count.\n",
                           animation->animationName.c_str());
            return false;
        }
    } else if (animation->kind != ANIMATION_PERVERTEX) {
        logger().error("MOModel::AddAnimation() Unknown animation type\n");
        return false;
    }
    animations.emplace(animation->animationName, animation);
    return true;
}

bool MOModel::hasAnimation(const std::string& animation) const {
    return animations.count(animation) > 0;
}

MOAnimation* MOModel::getAnimation(std::int32_t n) const {
    // n counts in the container's iteration order. The range test must come first, because
    // advancing an iterator past the end is undefined.
    if (n < 0 || n >= getAnimationCount())
        return nullptr;
    auto it = animations.begin();
    std::advance(it, n);
    return it->second;
}

// Selecting the animation that is already current leaves it running, and restarts it only when it
// has stopped. An unknown name clears the current animation, so update does nothing until another
// one is set.
bool MOModel::SetAnimation(const std::string& animation) {
    auto found = animations.find(animation);
    if (found == animations.end()) {
        logger().error("MOModel::SetAnimation() Animation '%s' does not exist\n",
                       animation.c_str());
        currentAnimation = nullptr;
        return false;
    }
    if (currentAnimation && currentAnimation->kind != ANIMATION_NONE &&
        currentAnimation->animationName == animation) {
        if (playing == 0)
            restartModelAnimation(this);
        return true;
    }
    // The old animation is kept before currentAnimation is overwritten, and blend starts at zero,
    // so update can fade from the old pose. A forward restart leaves lastFrame alone, so it still
    // names the old animation's frame for that fade.
    previousAnimation = currentAnimation;
    blend = 0.0f;
    currentAnimation = found->second;
    restartModelAnimation(this);
    return true;
}

// Plays once from the start. With playing already 1, SetAnimation would let the same animation run
// on, hence the explicit restart. The zero-length update applies the new state at once instead of
// on the next step.
void MOModel::playAnimation(const std::string& animation) {
    playing = 1;
    SetAnimation(animation);
    looping = 0;
    restartModelAnimation(this);
    update(0.0);
}

void MOModel::goToLastFrame() {
    if (!currentAnimation)
        return;
    frameA = frameB = currentAnimation->frameCount - 1;
    update(0.0);
}

bool MOModel::setFrame(std::int32_t n) {
    if (!currentAnimation)
        return false;
    if (n < 0 || n > currentAnimation->frameCount) {
        logger().error("MOModel::setFrame() Frame %d not in animation range %d - %d\n", n, 0,
                       currentAnimation->frameCount);
        return false;
    }
    // Only the time is set; the pose follows with the next update. With a frameTime of 0.25, frame
    // 2 gives 0.5. n may equal frameCount, which is the end of the animation, and cursorAt reduces
    // that frame number to 0.
    time = float(n) * currentAnimation->frameTime;
    return true;
}

// ---- The update ------------------------------------------------------------------------------

void MOModel::update(double dt) {
    // An update moves the time, turns it into two frames and a blend factor, poses the skeleton or
    // writes the vertices, and places the tags last. The test for NaN precedes hold, so a held
    // model gets a zero step whatever was passed.
    if (std::isnan(dt))
        dt = kNotANumberStep;
    if (hold)
        dt = 0.0;
    MOAnimation* animation = currentAnimation;
    // At least one frame is needed, so that lastIndex is a valid index and the modulo in cursorAt
    // has a divisor.
    if (!animation || animation->frameCount < 1 || !playable(*animation))
        return;
    const float step = float(dt);
    const std::int32_t lastIndex = animation->frameCount - 1;

    if (animation->kind == ANIMATION_SKELETAL) {
        if (!bindSkeleton || !poseSkeleton)
            return;
        auto* skeletal = static_cast<MOSkeletalAnimation*>(animation);
        if (previousAnimation && previousAnimation->kind != ANIMATION_SKELETAL)
            previousAnimation = nullptr; // only skeletons blend
        // The fade from the previous animation runs while the new one stands at frame 0. The time
        // is not advanced here, so the new animation starts moving only after the fade.
        if (previousAnimation && frameA == 0 && reverse == 0) {
            auto* from = static_cast<MOSkeletalAnimation*>(previousAnimation);
            blend += step;
            // The fade ends when the steps add up to 0.25: a blend of 0.125 gives w = 0.5, halfway
            // between the two poses.
            const float w = std::min(4.0f * blend, 1.0f);
            // The previous animation can have fewer frames than lastFrame suggests, so the index
            // is held at its last one.
            lastFrame = std::min(lastFrame, from->frameCount - 1);
            const MOSkeleton* source = from->getFrame(lastFrame);
            const MOSkeleton* target = skeletal->getFrame(frameA);
            if (source && target)
                blendJoints(*source, *target, w, *poseSkeleton, false);
            if (w >= 1.0f) {
                previousAnimation = nullptr;
                blend = 1.0f;
            }
        } else if (reverse == 0) {
            // Reaching the end of a play-once leaves the pose as it was.
            if (!stepForward(step, *animation) && playing == 1) {
                const Cursor c = cursorAt(*animation, time, false);
                frameA = c.a;
                // Remembered so that a later change of animation can fade from the frame shown
                // now.
                lastFrame = frameA;
                frameB = c.b;
                skeletal->interpolate(frameA, frameB, c.x, *poseSkeleton);
            }
        } else {
            // Unlike the forward branch, this one poses the skeleton even when the step reaches
            // the start, so frame 0 is shown before playback rests there.
            stepBackward(step, *animation);
            const Cursor c = cursorAt(*animation, time, true);
            frameA = c.a;
            lastFrame = frameA;
            frameB = c.b;
            skeletal->interpolate(frameA, frameB, c.x, *poseSkeleton);
        }
        // Skinning and tag placement both read poseSkeleton, so they must follow the blending
        // above.
        for (WrappedMesh* entry : meshes)
            if (entry && entry->mesh && entry->mesh->getVertexCount() != 0)
                entry->mesh->skin(poseSkeleton);
        placeTagsOnJoints();
        return;
    }

    if (animation->kind != ANIMATION_PERVERTEX)
        return;
    auto* pervertex = static_cast<MOPervertexAnimation*>(animation);
    // The render vertices first; the buffer is locked only when there is something to write.
    auto transformMeshes = [&](std::int32_t a, std::int32_t b, float x) {
        for (WrappedMesh* entry : meshes) {
            if (!entry || !entry->mesh || entry->mesh->getVertexCount() == 0)
                continue;
            MOMesh* mesh = entry->mesh;
            if (!pervertex->Transform(nullptr, mesh, a, b, x) || !mesh->geometry)
                continue;
            // The copy takes 32 bytes per render vertex, matching the stride passed to the
            // allocation, so MORenderVertex must keep that size and its field layout.
            const auto count = std::int32_t(mesh->renderVertices.size());
            if (void* output = mesh->geometry->allocVerticesFVF(0x112, 32, count))
                std::memcpy(output, mesh->renderVertices.data(), std::size_t(count) * 32);
            mesh->geometry->unlock();
        }
    };
    // Reached on an update after playback has stopped. The held frames are written once more, with
    // b in full, the tags are set to the last frame, and clearing currentAnimation makes further
    // updates return early.
    if (playing == 0 && reverse != 1) {
        transformMeshes(frameA, frameB, 1.0f);
        for (auto& [key, tag] : tags)
            pervertex->transformTag(tag, lastIndex, lastIndex, 1.0f);
        currentAnimation = nullptr;
        return;
    }
    Cursor c;
    if (reverse != 1) {
        // At the end of a play-once, stepForward has already set frameA and frameB to the last
        // frame; the cursor then only supplies a factor of 0.
        if (stepForward(step, *animation)) {
            c = Cursor{lastIndex, lastIndex, 0.0f};
        } else {
            c = cursorAt(*animation, time, false);
            // With 5 frames and t at 4.5, a is 4 and b is 0; a factor of 1 makes lerp3 return
            // frame 0 exactly.
            if (c.b == 0 && c.a == lastIndex)
                c.x = 1.0f; // the seam of a loop shows frame 0 without blending towards it
            frameA = c.a;
            frameB = c.b;
        }
    } else {
        stepBackward(step, *animation);
        c = cursorAt(*animation, time, true);
        frameA = c.a;
        lastFrame = frameA;
        frameB = c.b;
    }
    transformMeshes(frameA, frameB, c.x);
    for (auto& [key, tag] : tags)
        pervertex->transformTag(tag, frameA, frameB, c.x);
    // A backward play-once ends within the same update, after its first frame has been written;
    // the forward case needs one more update.
    if (reverse == 1 && playing == 0)
        currentAnimation = nullptr;
}

bool MOModel::stepForward(float step, const MOAnimation& animation) {
    time += step;
    // A play-once stops at the start of the last frame, since beyond it cursorAt would blend
    // towards frame 0. With a total of 1.25 and a frameTime of 0.25 it stops at 1.0, which is
    // frame 4 of 5. True tells the caller that the end was reached and the frames are set.
    if (looping == 0 && time >= animation.totalTime - animation.frameTime) {
        frameA = frameB = animation.frameCount - 1;
        time = animation.totalTime - animation.frameTime;
        playing = 0;
        return true;
    }
    wrapTime(time, animation.totalTime);
    return false;
}

void MOModel::stepBackward(float step, const MOAnimation& animation) {
    time -= step;
    // A play-once stops exactly at 0. A looping animation wraps instead: with a total of 1.25, a
    // time of -0.25 becomes 1.0.
    if (looping == 0 && time <= 0.0f) {
        time = 0.0f;
        frameA = frameB = 0;
        playing = 0;
    } else if (looping != 0) {
        wrapTime(time, animation.totalTime);
    }
}

void MOModel::placeTagsOnJoints() {
    for (auto& [key, tag] : tags) {
        Vector3f offsetPosition;
        Quaternionf offsetRotation;
        // The offset from the joint comes from the bind tag under the same key; without one, the
        // default-constructed values are used.
        if (auto bound = bindTags.find(key); bound != bindTags.end()) {
            offsetPosition = bound->second->position;
            offsetRotation = bound->second->rotation;
        }
        // Bones are numbered from 1, so bone 1 is joints[0]. The narrowing makes 255 into -1,
        // which like 0 means no joint, and the tag keeps its placement. The caller has already
        // made sure that poseSkeleton exists.
        const auto bone = std::int8_t(tag->parentBone);
        if (bone < 1 || bone > poseSkeleton->jointCount ||
            std::size_t(bone) > poseSkeleton->joints.size())
            continue;
        const MOJoint& joint = poseSkeleton->joints[std::size_t(bone - 1)];
        Matrix4f jointMatrix;
        matrixFromQuaternionAndPosition(joint.orientation, joint.position, jointMatrix);
        tag->position = jointMatrix.transformPoint(offsetPosition);
        // Both matrices are built with a zero position, so the product holds rotation only and can
        // be turned back into a quaternion. The offset is the first factor and the joint the
        // second; rotations do not commute, so swapping them would turn the tag differently.
        Matrix4f rotation = matrixFromQuaternionAndPosition(joint.orientation, Vector3f{});
        Matrix4f offset = matrixFromQuaternionAndPosition(offsetRotation, Vector3f{});
        Matrix4f product;
        Matrix4f::multiply(product, offset, rotation);
        tag->rotation = quaternionFromMatrix(product);
        tag->setDirty();
    }
}

// ---- Look-ups and sizes ----------------------------------------------------------------------

std::vector<MOTag*> MOModel::getTagsByPrefix(const std::string& prefix) const {
    std::vector<MOTag*> out;
    // The match is on the tag's own name, not on its key in the container. The pointers returned
    // are the model's tags themselves, so changes through them affect the model.
    for (const auto& [key, tag] : tags)
        if (tag->name.starts_with(prefix))
            out.push_back(tag);
    return out;
}

WrappedMesh* MOModel::getWrappedMesh(const std::string& meshName) const {
    // Empty slots are passed over, and with duplicate names the first mesh in order is returned.
    for (WrappedMesh* entry : meshes)
        if (entry && entry->mesh && entry->mesh->getName() == meshName)
            return entry;
    return nullptr;
}

MOMesh* MOModel::getMesh(const std::string& meshName) const {
    WrappedMesh* entry = getWrappedMesh(meshName);
    return entry ? entry->mesh : nullptr;
}

MOMesh* MOModel::getFirstMesh() const {
    // Only slot 0 is looked at: if it is empty the result is null, even when later slots hold a
    // mesh. The declared count and the stored list are both tested.
    return meshCount >= 1 && !meshes.empty() && meshes[0] ? meshes[0]->mesh : nullptr;
}

namespace {

// Slots without a mesh add nothing. The total is an unsigned 32-bit number and wraps on overflow.
template <class Count> std::uint32_t sum(const std::vector<WrappedMesh*>& meshes, Count count) {
    std::uint32_t total = 0;
    for (const WrappedMesh* entry : meshes)
        if (entry && entry->mesh)
            total += count(*entry->mesh);
    return total;
}

// The greatest extent over the meshes' stored boxes, of the axes asked for.
float greatest(const std::vector<WrappedMesh*>& meshes, bool x, bool y, bool z) {
    // This is the extent of the largest single mesh, not of all boxes together: boxes from 0 to 2
    // and from 5 to 6 give 2, not 6. The absolute value makes the order of the corners irrelevant,
    // and a model without meshes gives 0.
    float best = 0.0f;
    for (const WrappedMesh* entry : meshes) {
        if (!entry || !entry->mesh)
            continue;
        Vector3f box[2];
        entry->mesh->getBoundingBox(box);
        if (x)
            best = std::max(best, std::fabs(box[0].x - box[1].x));
        if (y)
            best = std::max(best, std::fabs(box[0].y - box[1].y));
        if (z)
            best = std::max(best, std::fabs(box[0].z - box[1].z));
    }
    return best;
}

} // namespace

std::uint32_t MOModel::getVertexCount() const {
    return sum(meshes, [](const MOMesh& m) { return m.getVertexCount(); });
}

std::uint32_t MOModel::getFaceCount() const {
    return sum(meshes, [](const MOMesh& m) { return m.getFaceCount(); });
}

std::uint32_t MOModel::getWeightCount() const {
    return sum(meshes, [](const MOMesh& m) { return m.getWeightCount(); });
}

float MOModel::getMaxSize() const {
    return greatest(meshes, true, true, true);
}

// Leaves out the z extent, so a tall mesh does not enlarge the result through its z axis.
float MOModel::getMaxSizeXY() const {
    return greatest(meshes, true, true, false);
}

float MOModel::getSizeY() const {
    return greatest(meshes, false, true, false);
}

float MOModel::getSizeZ() const {
    return greatest(meshes, false, false, true);
}

} // namespace ruvo

// ---- The entities' model services -----------------------------------------------------------

void restartModelAnimation(ruvo::MOModel* model) {
    if (!model)
        return;
    // With nothing to play backwards the cursor restarts forwards.
    if (model->reverse && model->currentAnimation) {
        // Playing backwards starts from the end. With rate 4 and a total of 1.25, frameA becomes 5
        // and frameB 4; these are not reduced by the frame count here, and a backward update
        // derives both again through cursorAt. lastFrame has to take the old frameA before it is
        // overwritten.
        const ruvo::MOAnimation& animation = *model->currentAnimation;
        model->time = animation.totalTime;
        model->lastFrame = model->frameA;
        model->frameA =
            ruvo::wholeFrame(std::floor(double(float(animation.frameRate) * model->time)));
        model->frameB = std::max(model->frameA - 1, 0);
        return;
    }
    // frameA at 0 is also what update tests before fading from a previous animation, so a forward
    // restart is what lets that fade begin.
    model->frameA = 0;
    model->time = 0.0f;
    model->frameB = 0;
}

std::string stringFromNamePointer(const ruvo::MOAnimation* animation) {
    // A null animation gives an empty string, so callers need no test of their own.
    return animation ? animation->animationName : std::string();
}
