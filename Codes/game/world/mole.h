// grv::Mole: a mole (entity type 5) that comes up beside a product on the field, holds it,
// laughs and idles, and escapes into the ground with it after its escape time unless the player
// beats it first with the hammer. The level calls updateLogic while the world runs, update in
// its draw pass, onClick for a hit, and deletes the mole once it reports itself removed (paying
// for a beaten one).
//
// The held product and the mole know each other through the related-object links of the
// entity base, so whichever is deleted first clears the other's pointer. A model whose files
// are missing is an empty one: it draws nothing, and an animation it lacks counts as finished,
// so the mole still comes up, idles and leaves. Main thread only.
#pragma once

#include "core/vector.h"
#include "world/entity.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {
class MOModel;
}

namespace grv {

class Item;

enum MoleState : std::int32_t {
    MOLE_CREATED = 1,
    MOLE_LAUGHING = 2,
    MOLE_IDLING = 3,
    MOLE_STUNNED = 4,
    MOLE_GOING_DOWN = 5,
    MOLE_COMING_UP = 7,
    MOLE_SURFACING = 8,
    MOLE_SETTLING = 9,
    MOLE_LEAVING = 10,
    MOLE_BEATEN = 11,
    MOLE_ESCAPED = 12,
    MOLE_HIT = 13,
};

class Mole : public Entity, public IEntityRelatedObjects {
public:
    static constexpr std::int32_t kKinds = 3;
    static constexpr std::int32_t kRandomKind = 3;
    static constexpr std::uint32_t kEscapeMs = 5000;
    static constexpr float kPickRadius = 70.0f;
    static constexpr float kProductScale = 0.6f;
    static constexpr float kStarsDrop = 98.0f;

    // A mole of kind 0, 1 or 2 (2, 3 and 5 hits; 3 draws one of them) at its waiting place,
    // holding nothing, with its models, sounds and the switched-off "drop" emitter.
    explicit Mole(std::int32_t kind);
    // Lets go of the held product's link first.
    ~Mole() override;

    // grv::Entity.
    void updateLogic() override;
    void update(bool refreshHud) override;
    // Where the mole stands, not its model's place.
    ruvo::Vector3f getPosition() const override { return position; }
    void onClick() override;
    void drawPickShape() override;
    void collectPickShapes(std::vector<PickShape>& shapes) override;

    // With a product: the mole holds it (where it lay is kept, the product is marked carried
    // and its emitters stop). With none: a held product is set down where it lay and let go.
    void grabItem(Item* item);
    // False while leaving, going down or escaped.
    bool isActive() const;
    // The hits its own kind still needs; 0 for a kind outside 0 to 2.
    std::int32_t hitsLeftOfKind() const;

    // grv::IEntityRelatedObjects: the held product is going away.
    void onEntityRemoved() override { product = nullptr; }

    Item* product = nullptr; // not owned; see grabItem
    std::uint8_t productInFlight = 0;
    std::int32_t kind = 0;
    std::array<std::int32_t, kKinds> hitsLeft{2, 3, 5};
    ruvo::Vector3f position{595.0f, 515.0f, 0.0f};
    std::unique_ptr<ruvo::MOModel> starsModel;
    std::int32_t state = MOLE_CREATED;
    std::unique_ptr<ruvo::MOModel> coinModel;
    std::unique_ptr<ruvo::MOModel> groundModel;
    std::unique_ptr<ruvo::MOModel> hatModel;
    std::uint32_t stateStart = 0;         // game-time ms when idling began
    std::uint32_t escapeTime = kEscapeMs; // 0: never
    std::uint8_t placed = 0;
    std::uint8_t hatAnimated = 0; // the hat's clip has played (at the first hit)
    ruvo::Vector3f productHome;

private:
    // Both the mole and its heap of earth.
    void playOnceBoth(const std::string& name);
    bool bothFinished() const;
    void playSound(const char* name);
    void dropProduct();
    // Places the held product on the mole's paw; false when nothing is to be drawn.
    bool holdProduct();
    void draw();
};

} // namespace grv
