// The co-op prediction's reports: the host's copy of a guest's avatar keeps what the guest says of its own
// position.
#include "game/actors/player.h"

void Player::receive_report(int64_t sequence, Vector2 position, int64_t teleport_counter) {
    // A report from before the guest applied the host's last teleport speaks of a place left behind, and an
    // older or repeated one came late.
    if (teleport_counter != _net.net_teleport_counter) return;
    if (!_reports.empty() && sequence <= _reports.back().sequence) return;
    _reports.push_back({sequence, position});
    while (_reports.size() > MAX_REPORTS) _reports.pop_front();
    // Gap: the copy follows its reports within a speed budget in place of its own movement; the co-op
    // prediction is not part of this build.
}

std::vector<std::pair<int64_t, Vector2>> Player::kept_reports() const {
    std::vector<std::pair<int64_t, Vector2>> out;
    for (const Report& r : _reports) out.emplace_back(r.sequence, r.position);
    return out;
}
