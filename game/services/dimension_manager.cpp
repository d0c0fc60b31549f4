#include "game/services/dimension_manager.h"

QCLASS_IMPL(DimensionManager)

DimensionManager::DimensionManager() {
    // The realm changes only when someone asks; the service has nothing to do on frames or ticks.
    set_process(false);
    set_physics_process(false);
}

void DimensionManager::set_realm(Realm realm) {
    // A number from a guest's message that names no realm is dropped rather than shown to the listeners.
    if (realm != FOREST && realm != NIGHTMARE) return;
    if (realm == _current_realm) return;
    _current_realm = realm;
    realm_changed.emit(realm);
}

void DimensionManager::toggle_realm() {
    if (nightmare_locked) return;
    set_realm(_current_realm == FOREST ? NIGHTMARE : FOREST);
}
