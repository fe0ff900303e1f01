// grv::Transport: the entity kind without behaviour of its own (type 2). It keeps every
// default operation of grv::Entity and its update does nothing; the level draws and picks the
// car and the plane itself, and only the script binding makes a transport.
#pragma once

#include "world/entity.h"

namespace grv {

class Transport : public Entity {
public:
    Transport() : Entity(ENTITY_TRANSPORT) {}

    void update(bool) override {}
};

} // namespace grv
