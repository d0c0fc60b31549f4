#include "game/ui/player_plate.h"

#include "game/actors/player.h"

QCLASS_IMPL(PlayerPlate)

PlayerPlate* PlayerPlate::create(Player* player, const String& name, Color /*tint*/) {
    auto* plate = new PlayerPlate();
    plate->set_name("Plate");
    plate->player = player;
    plate->given_name = name;
    plate->set_position(LIFT);
    plate->set_process(false);
    plate->set_physics_process(false);
    return plate;
}
