// The mole: construction, tear-down, the held product and a hit.
#include "world/mole.h"

#include "world/item.h"

namespace grv {

Mole::Mole(std::int32_t kind_) : Entity(ENTITY_MOLE), kind(kind_) {}

Mole::~Mole() {
    if (product)
        product->removeRelatedObject(this);
}

void Mole::grabItem(Item* item) {
    if (item) {
        if (product && product != item)
            grabItem(nullptr);
        productHome = item->getPosition();
        if (product != item)
            item->addRelatedObject(this);
        product = item;
        item->setCarrier(this, true);
        return;
    }
    if (!product)
        return;
    product->removeRelatedObject(this);
    product->setCarrier(nullptr, false);
    product->setPosition(productHome.x, productHome.y, productHome.z);
    product = nullptr;
}

std::int32_t Mole::hitsLeftOfKind() const {
    if (kind < 0 || kind >= kKinds)
        return 0;
    return hitsLeft[std::size_t(kind)];
}

void Mole::onClick() {
    if (state == MOLE_ESCAPED || kind < 0 || kind >= kKinds)
        return;
    std::int32_t& left = hitsLeft[std::size_t(kind)];
    if (left > 0)
        --left;
}

} // namespace grv
