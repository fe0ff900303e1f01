// Emitter simulation. Time is gathered in millionths of the emitter's step and simulated in
// whole steps, births fall at their exact times inside a step and particles move in closed
// form, so the particles depend only on the total time, never on how it was cut into updates.
// Decisions on room for a particle always use the true live count, for the same reason.
#include "particles/kit_internal.h"

#include <algorithm>
#include <cmath>

namespace ptc::detail {

namespace {

// One unit is a millionth of a step, and update adds milliseconds * fps * 1000 of them. At 50 fps
// a 30 ms update adds 1500000 units: one step, with 500000 left for the next update.
constexpr std::int64_t kUnitsPerStep = 1000000;

// splitmix64: small, fast and the same on every platform.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never reaches 1.
float unit(std::uint64_t& state) {
    return float(nextRandom(state) >> 40) * (1.0f / 16777216.0f);
}

float between(std::uint64_t& state, Range r) {
    return r.low + (r.high - r.low) * unit(state);
}

// Where the emitter stood over an update: births are spread from the last pose to the new one.
struct Motion {
    double from = 0.0;
    double to = 0.0;
};

// A birth that finds the layer full is dropped before any random number is drawn, so it leaves the
// random sequence where it was.
void addParticle(Emitter& e, std::size_t index, double birth, const Motion& motion) {
    const LayerDefinition& def = e.definition->layers[index];
    LayerState& layer = e.state.layers[index];
    if (layer.particles.size() >= std::size_t(def.max)) {
        // nextDeath is the earliest death in the layer. A birth before it cannot have been given
        // room by a death, so the scan in removeDead is skipped.
        if (birth < layer.nextDeath)
            return;
        removeDead(layer, birth);
        if (layer.particles.size() >= std::size_t(def.max))
            return;
    }
    std::uint64_t& random = e.state.random;
    float f = 1.0f;
    // With from 100 and to 140, a birth at 110 gets f = 0.25. simulateTo passes an empty span,
    // which leaves f at 1: the current pose.
    if (motion.to > motion.from)
        f = float(std::clamp((birth - motion.from) / (motion.to - motion.from), 0.0, 1.0));
    const Vec3 at = e.lastPosition + (e.position - e.lastPosition) * f;
    const Quat turn = blend(e.lastDirection, e.direction, f);
    const float s = e.scale;

    Particle p;
    p.birth = birth;
    // The order of the draws from here on is part of the result: swapping two of them changes
    // every later particle for the same seed. The braces around the offset keep its x, y, z draws
    // in order.
    p.life = between(random, def.life);
    const Vec3 offset{(2.0f * unit(random) - 1.0f) * def.area.x,
                      (2.0f * unit(random) - 1.0f) * def.area.y,
                      (2.0f * unit(random) - 1.0f) * def.area.z};
    // Uniform over the cap of the cone around +Y.
    const double cosSpread = std::cos(double(def.spread) * kPi / 180.0);
    // Equal steps in the cosine cover equal areas of a sphere, whereas a uniform angle would crowd
    // headings round the axis. A spread of 90 gives cosines from 1 down towards 0, a half sphere.
    const double cosTheta = 1.0 - double(unit(random)) * (1.0 - cosSpread);
    // Rounding could push the difference just below zero, and the square root would then give NaN.
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * kPi * double(unit(random));
    const Vec3 heading{float(sinTheta * std::cos(phi)), float(cosTheta),
                       float(sinTheta * std::sin(phi))};
    const float speed = between(random, def.speed);
    p.angle = between(random, def.angle);
    p.spin = between(random, def.spin);
    p.position = at + rotate(turn, offset * s);
    p.velocity = rotate(turn, heading * (speed * s));
    // Scaled but not turned: the acceleration does not follow the emitter's direction. placeState
    // keeps to the same rule.
    p.accel = def.accel * s;
    p.scale = s;

    // nextDeath means nothing while the layer is empty, so the first particle sets it without
    // comparing.
    if (layer.particles.empty() || p.death() < layer.nextDeath)
        layer.nextDeath = p.death();
    layer.particles.push_back(p);
}

// Emission of one layer over the play positions [from, to), which begin at simulation time
// timeAtFrom.
void emit(Emitter& e, std::size_t index, double from, double to, double timeAtFrom,
          const Motion& motion) {
    const LayerDefinition& def = e.definition->layers[index];
    const double delay = e.layerDelays[index];
    const double windowStart = delay;
    // The duration cuts off a layer whose delay and emission time would run past it.
    const double windowEnd = std::min(delay + def.emit, e.definition->duration);
    const double start = std::max(from, windowStart);
    const double end = std::min(to, windowEnd);
    const double perMs = def.rate / 1000.0;
    if (!(end > start) || perMs <= 0.0)
        return;
    LayerState& layer = e.state.layers[index];
    // The carry is the fraction of a particle left by earlier spans. With 0.25 births per ms, a
    // carry of 0.5 and a 10 ms span, the total is 3: births fall 2, 6 and 10 ms in, and the new
    // carry is 0.
    const double owed = layer.carry;
    const double total = owed + (end - start) * perMs;
    const auto count = std::int64_t(std::floor(total));
    const double base = timeAtFrom + (start - from);
    for (std::int64_t k = 1; k <= count; ++k)
        addParticle(e, index, base + (double(k) - owed) / perMs, motion);
    layer.carry = total - double(count);
}

// An interrupt stops births only; step still advances time, so live particles age and die as
// usual.
void emitAll(Emitter& e, double from, double to, double timeAtFrom, const Motion& motion) {
    if (e.interrupt)
        return;
    for (std::size_t i = 0; i < e.state.layers.size(); ++i)
        emit(e, i, from, to, timeAtFrom, motion);
}

// One whole step of length ms.
void step(Emitter& e, double length, const Motion& motion) {
    const EmitterDefinition& def = *e.definition;
    const double duration = def.duration;
    const double loopStart = def.startPosition();
    double position = e.state.playPosition;
    double time = e.state.time;
    double left = length;
    // A loop is at least 1 ms long and a step at most 100 s, so this ends.
    while (left > 0.0) {
        // Splits the step at the loop's end. With duration 1000, loop start 200, position 990 and
        // length 25, it emits 990 to 1000, then 200 to 215 starting 10 ms later in simulation
        // time.
        if (e.looping() && position + left >= duration) {
            // Play may already stand past the duration when looping is switched on; the part is
            // then zero and play jumps to the loop start without using time.
            const double part = std::max(0.0, duration - position);
            emitAll(e, position, duration, time, motion);
            left -= part;
            time += part;
            position = loopStart;
        } else {
            emitAll(e, position, position + left, time, motion);
            position += left;
            left = 0.0;
        }
    }
    e.state.playPosition = position;
    e.state.time += length;
}

bool anyAlive(const Emitter& e) {
    for (const LayerState& layer : e.state.layers)
        if (!layer.particles.empty())
            return true;
    return false;
}

} // namespace

// Rotating by the product applies b first, then a.
Quat multiply(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat conjugate(Quat q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// Expects a unit quaternion, for which the conjugate is the inverse; another length would also
// scale the vector.
Vec3 rotate(Quat q, Vec3 v) {
    const Quat r = multiply(multiply(q, Quat{v.x, v.y, v.z, 0.0f}), conjugate(q));
    return {r.x, r.y, r.z};
}

Quat blend(Quat a, Quat b, float t) {
    if (t >= 1.0f)
        return b;
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way round.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f))
        return b;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Needs at least one key, with t rising. Outside the keys the end values hold; between keys at 0
// and 0.5 with values 2 and 6, t = 0.25 gives 4.
void Curve::evaluate(float t, int channels, float* out) const {
    std::size_t next = 0;
    while (next < keys.size() && keys[next].t < t)
        ++next;
    if (next == 0 || next == keys.size()) {
        const CurveKey& k = keys[next == 0 ? 0 : keys.size() - 1];
        std::copy(k.value, k.value + channels, out);
        return;
    }
    const CurveKey& a = keys[next - 1];
    const CurveKey& b = keys[next];
    const float f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
    for (int c = 0; c < channels; ++c)
        out[c] = a.value[c] + (b.value[c] - a.value[c]) * f;
}

// Mode 1 follows the definition, mode 2 loops regardless, and other modes play once unless
// continuous is set.
bool Emitter::looping() const {
    return continuous || loopMode == 2 || (loopMode == 1 && definition->loop);
}

std::uint64_t leadInHash(const Emitter& emitter, double speed) {
    Hasher h;
    h.add(emitter.definition->hash);
    h.add(std::uint64_t(emitter.layerDelays.size()));
    for (double delay : emitter.layerDelays)
        h.add(delay);
    h.add(speed);
    return h.value;
}

std::int32_t signatureOf(const Emitter& emitter) {
    const std::uint64_t h = leadInHash(emitter, 1.0);
    return std::int32_t(std::uint32_t(h ^ (h >> 32)));
}

// The random state comes from the seed alone, so each restart repeats the same sequence. Resetting
// the last pose keeps the first births from being spread from an old position.
void restart(Emitter& e) {
    e.state.playPosition = 0.0;
    e.state.time = 0.0;
    e.state.random = std::uint64_t(e.definition->seed) * 0x2545F4914F6CDD1Dull + 1;
    e.state.layers.assign(e.definition->layers.size(), LayerState{});
    e.pendingUnits = 0;
    e.interrupt = false;
    e.endFlag = false;
    e.lastPosition = e.position;
    e.lastDirection = e.direction;
}

// A particle whose death equals the time is removed. nextDeath has to be found again here because
// addParticle relies on it.
void removeDead(LayerState& layer, double time) {
    auto& particles = layer.particles;
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [time](const Particle& p) { return p.death() <= time; }),
                    particles.end());
    layer.nextDeath = 0.0;
    for (std::size_t i = 0; i < particles.size(); ++i)
        if (i == 0 || particles[i].death() < layer.nextDeath)
            layer.nextDeath = particles[i].death();
}

std::size_t liveCount(const LayerState& layer, double time) {
    std::size_t count = 0;
    for (const Particle& p : layer.particles)
        if (p.aliveAt(time))
            ++count;
    return count;
}

bool update(Emitter& e, double milliseconds) {
    // The negated test turns NaN into zero as well as negative times.
    if (!(milliseconds > 0.0))
        milliseconds = 0.0;
    milliseconds = std::min(milliseconds, 600000.0);
    const std::int32_t fps = e.definition->fps;
    const std::int64_t units = e.pendingUnits + std::llround(milliseconds * fps * 1000.0);
    const std::int64_t steps = units / kUnitsPerStep;
    e.pendingUnits = units % kUnitsPerStep;
    const double length = e.definition->stepLength();
    // The motion spans all steps of this update, so births in several steps spread over one path
    // instead of each step repeating it.
    const Motion motion{e.state.time, e.state.time + double(steps) * length};
    for (std::int64_t i = 0; i < steps; ++i)
        step(e, length, motion);
    for (LayerState& layer : e.state.layers)
        removeDead(layer, e.state.time);
    e.lastPosition = e.position;
    e.lastDirection = e.direction;
    // Past the duration no layer can emit, so the emitter ends once its last particle is gone.
    const bool noMore =
        e.interrupt || (!e.looping() && e.state.playPosition >= e.definition->duration);
    if (noMore && !anyAlive(e)) {
        e.endFlag = true;
        return false;
    }
    return true;
}

// Takes whole steps, so play can stop beyond the target: from 0 with steps of 20, a target of 50
// ends at 60. The target must be reachable, since looping play wraps at the duration.
void simulateTo(Emitter& e, double target, double stepLength) {
    const Motion motion{e.state.time, e.state.time};
    while (e.state.playPosition < target)
        step(e, stepLength, motion);
    for (LayerState& layer : e.state.layers)
        removeDead(layer, e.state.time);
}

void moveParticles(Emitter& e, Vec3 centre, Quat turn, Vec3 offset) {
    for (LayerState& layer : e.state.layers)
        for (Particle& p : layer.particles) {
            // Position is a point, so it turns about the centre and shifts; velocity and
            // acceleration are directions and only turn. Turning all three turns the whole path.
            p.position = centre + rotate(turn, p.position - centre) + offset;
            p.velocity = rotate(turn, p.velocity);
            p.accel = rotate(turn, p.accel);
        }
}

// Expects a state simulated at the origin, unturned and at scale 1. It replaces the emitter's
// state whole, including the random state and carries, so emission goes on from there.
void placeState(Emitter& e, SimulationState state) {
    const float s = e.scale;
    for (LayerState& layer : state.layers)
        for (Particle& p : layer.particles) {
            p.position = e.position + rotate(e.direction, p.position * s);
            p.velocity = rotate(e.direction, p.velocity * s);
            p.accel = p.accel * s;
            p.scale *= s;
        }
    e.state = std::move(state);
    e.pendingUnits = 0;
    e.interrupt = false;
    e.endFlag = false;
    e.lastPosition = e.position;
    e.lastDirection = e.direction;
}

double drawTime(const Emitter& e) {
    if (!e.interpolation)
        return e.state.time;
    // Adds the unfinished part of a step: 500000 units at 50 fps are 10 ms.
    return e.state.time +
           double(e.pendingUnits) / double(kUnitsPerStep) * 1000.0 / e.definition->fps;
}

} // namespace ptc::detail
