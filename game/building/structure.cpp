#include "game/building/structure.h"

QCLASS_IMPL(Structure)

void Structure::_bind(ClassInfo& info) {
    info.property("ghost", &Structure::ghost);
}

Structure::Structure() {
    set_collision_layer(LAYER_STRUCTURES);
    set_collision_mask(0);
}

void Structure::_enter_tree() {
    // A preview follows the pointer through trees and fences; it must block nothing and be found by no
    // query.
    if (ghost) set_collision_layer(0);
}
