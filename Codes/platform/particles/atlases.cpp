// The atlas list and its queued changes. An atlas lives while emitters draw from it: the first
// emitter of an own atlas creates it, the last one unloaded deletes it. Run-time atlases are
// packed in shelves, with a pixel between pictures so filtering never reaches a neighbour.
#include "particles/kit_internal.h"

#include <algorithm>
#include <cmath>

namespace ptc::detail {

namespace {

// The record's fileName is left for popChange to fill, because a pointer into this string would
// not survive the moves through the queue. named tells a change without a name from one whose name
// is empty.
struct QueuedChange {
    AtlasChange record;
    std::string name;
    bool named = false;
};

struct AtlasList {
    std::vector<std::shared_ptr<AtlasSlot>> slots;
    std::deque<QueuedChange> changes;
    std::shared_ptr<AtlasSlot> open; // the run-time atlas being filled
    float scale = 1.0f;
    std::string handedOut; // the name of the change returned last
};

AtlasList& list() {
    static AtlasList atlases;
    return atlases;
}

void queue(std::int32_t kind, std::int32_t index, PixelRect rect, const std::string* name,
           float scale = 1.0f) {
    QueuedChange c;
    c.record.kind = kind;
    c.record.atlas = index;
    c.record.x = rect.x;
    c.record.y = rect.y;
    c.record.width = rect.width;
    c.record.height = rect.height;
    c.record.scale = scale;
    if (name) {
        c.name = *name;
        c.named = true;
    }
    list().changes.push_back(std::move(c));
}

// The index given is right only until an earlier atlas is erased, so callers use it at once and
// look it up again later with atlasIndex.
std::int32_t append(std::shared_ptr<AtlasSlot> slot) {
    list().slots.push_back(std::move(slot));
    return std::int32_t(list().slots.size()) - 1;
}

// Shelf placement; false (and the slot unchanged) when the picture does not fit.
bool place(AtlasSlot& a, std::int32_t width, std::int32_t height, PixelRect& out) {
    if (width > a.width || height > a.height)
        return false;
    // In an atlas 256 wide, a 200x50 picture goes to (0, 0) and leaves the pen at x 201 with a
    // shelf height of 51. A 100x30 picture then ends at 301, past the edge, so it opens a new
    // shelf at (0, 51).
    std::int32_t x = a.penX;
    std::int32_t y = a.penY;
    std::int32_t shelf = a.shelfHeight;
    if (x + width > a.width) {
        y += shelf;
        x = 0;
        shelf = 0;
    }
    if (y + height > a.height)
        return false;
    out = {x, y, width, height};
    // Only the pen takes the extra pixel, so a picture may end exactly at the atlas edge.
    a.penX = x + width + 1;
    a.penY = y;
    a.shelfHeight = std::max(shelf, height + 1);
    return true;
}

struct Wanted {
    std::string image;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Tries to place every wanted picture not yet in the atlas at the given scale; on success the
// placements are added to a (the caller queues them).
bool placeAll(AtlasSlot& a, const std::vector<Wanted>& wanted, float scale,
              std::vector<Placement>& added) {
    // All placing is done on a copy, so one picture that does not fit leaves a as it was. added
    // may then be partly filled and must not be used.
    AtlasSlot trial = a;
    added.clear();
    for (const Wanted& w : wanted) {
        // Pictures are matched by image name alone: one placed earlier keeps its first rectangle
        // and scale, even when another scale is asked for now.
        const bool there = std::any_of(trial.placed.begin(), trial.placed.end(),
                                       [&](const Placement& p) { return p.image == w.image; });
        if (there)
            continue;
        Placement p;
        p.image = w.image;
        p.scale = scale;
        // Sizes round down but never to zero: 3 pixels at scale 0.3 give 0.9, which becomes 1.
        const auto width = std::max<std::int32_t>(1, std::int32_t(std::floor(w.width * scale)));
        const auto height = std::max<std::int32_t>(1, std::int32_t(std::floor(w.height * scale)));
        if (!place(trial, width, height, p.rect))
            return false;
        trial.placed.push_back(p);
        added.push_back(p);
    }
    a = trial;
    return true;
}

} // namespace

// Emitters share an atlas when image, width and height all agree. Sharing only raises the user
// count; a change is queued just for a new atlas.
std::shared_ptr<AtlasSlot> acquireOwnAtlas(const AtlasDeclaration& declaration) {
    for (const auto& slot : list().slots)
        if (!slot->runtime && slot->image == declaration.image &&
            slot->width == declaration.width && slot->height == declaration.height) {
            ++slot->users;
            return slot;
        }
    auto slot = std::make_shared<AtlasSlot>();
    slot->image = declaration.image;
    slot->width = declaration.width;
    slot->height = declaration.height;
    slot->users = 1;
    const std::int32_t index = append(slot);
    queue(ATLAS_CREATE, index, {0, 0, slot->width, slot->height}, &slot->image);
    return slot;
}

void releaseAtlas(std::shared_ptr<AtlasSlot>& slot) {
    if (!slot)
        return;
    if (--slot->users <= 0) {
        // The index is taken before the erase, which moves every later atlas down by one. After
        // atlas 1 of 0, 1 and 2 is deleted, the old 2 is called 1 in later changes, so changes
        // must be applied in queue order.
        const std::int32_t index = atlasIndex(slot.get());
        if (index >= 0) {
            list().slots.erase(list().slots.begin() + index);
            queue(ATLAS_DELETE, index, {}, nullptr);
        }
        // Without this, the next packEmitter could add pictures to an atlas that has left the
        // list.
        if (list().open == slot)
            list().open.reset();
    }
    slot.reset();
}

std::int32_t atlasIndex(const AtlasSlot* slot) {
    const auto& slots = list().slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].get() == slot)
            return std::int32_t(i);
    return -1;
}

bool packEmitter(Emitter& e, std::int32_t width, std::int32_t height, float scaleStep) {
    std::vector<Wanted> wanted;
    // Layers sharing an image need one placement, sized by the first such layer's frame.
    for (const LayerDefinition& layer : e.definition->layers)
        if (std::none_of(wanted.begin(), wanted.end(),
                         [&](const Wanted& w) { return w.image == layer.image; }))
            wanted.push_back({layer.image, layer.frame.width, layer.frame.height});

    AtlasList& atlases = list();
    std::vector<Placement> added;
    std::shared_ptr<AtlasSlot> slot;
    bool fresh = false;
    // The open atlas serves only when its size matches and all missing pictures fit at the build
    // scale; an emitter's pictures are never split over two atlases.
    if (atlases.open && atlases.open->width == width && atlases.open->height == height &&
        placeAll(*atlases.open, wanted, atlases.scale, added)) {
        slot = atlases.open;
    } else {
        auto blank = std::make_shared<AtlasSlot>();
        blank->runtime = true;
        blank->width = width;
        blank->height = height;
        // Smaller and smaller until the emitter's pictures fit an empty atlas.
        for (int i = 0; i < 1000; ++i) {
            // With a build scale of 1 and a step of 0.25 this tries 1, 0.75, 0.5 and 0.25, then
            // stops at 0. A failed try leaves blank empty for the next.
            const float scale = atlases.scale - float(i) * scaleStep;
            if (!(scale > 0.0f))
                break;
            if (placeAll(*blank, wanted, scale, added)) {
                slot = blank;
                fresh = true;
                break;
            }
        }
        // Nothing has been queued or listed yet, so a failure leaves the emitter and the atlases
        // unchanged.
        if (!slot)
            return false;
    }
    std::int32_t index = atlasIndex(slot.get());
    if (fresh) {
        index = append(slot);
        atlases.open = slot;
        // The create must precede the image loads queued below, which refer to this index.
        queue(ATLAS_CREATE, index, {0, 0, width, height}, nullptr);
    }
    for (const Placement& p : added)
        queue(ATLAS_LOAD_IMAGE, index, p.rect, &p.image, p.scale);

    ++slot->users;
    e.atlas = slot;
    // One rectangle per layer, in layer order, because drawing looks them up by layer number.
    e.layerRects.clear();
    for (const LayerDefinition& layer : e.definition->layers)
        for (const Placement& p : slot->placed)
            if (p.image == layer.image) {
                e.layerRects.push_back(p.rect);
                break;
            }
    return true;
}

// Ends the filling only: the atlas stays listed for its emitters, and the build scale is kept.
void startBuilding() {
    list().open.reset();
}

bool setBuildScale(float scale) {
    // Written as a negated test so that NaN is refused too.
    if (!(scale > 0.0f && scale <= 1.0f))
        return false;
    list().scale = scale;
    return true;
}

void queueRefill() {
    const auto& slots = list().slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const AtlasSlot& a = *slots[i];
        if (!a.runtime)
            continue;
        // The whole area is cleared first, then each picture is loaded again at its recorded
        // rectangle and scale, so emitters keep their texture coordinates.
        queue(ATLAS_CLEAR_RECTANGLE, std::int32_t(i), {0, 0, a.width, a.height}, nullptr);
        for (const Placement& p : a.placed)
            queue(ATLAS_LOAD_IMAGE, std::int32_t(i), p.rect, &p.image, p.scale);
    }
}

std::int32_t popChange(AtlasChange* change) {
    AtlasList& atlases = list();
    if (!change || atlases.changes.empty())
        return kFailure;
    QueuedChange c = std::move(atlases.changes.front());
    atlases.changes.pop_front();
    // The name moves into the list so that fileName stays valid after this call, until the next
    // change is popped or the atlases are reset.
    atlases.handedOut = std::move(c.name);
    *change = c.record;
    change->fileName = c.named ? atlases.handedOut.c_str() : nullptr;
    return kSuccess;
}

// Drops the changes still queued and queues no deletes; the build scale returns to 1.
void resetAtlases() {
    list() = AtlasList{};
}

} // namespace ptc::detail
