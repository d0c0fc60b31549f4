#pragma once

#include <utility>
#include <vector>

#include "engine/ui/panel_container.h"

// A sheet of old paper: its panel style with fibres, a frame, a margin rule, a turned corner and a fold
// drawn over it, laid out anew at every size.
class JournalPaper : public PanelContainer {
    QCLASS(JournalPaper, PanelContainer)
public:
    static constexpr int FIBRES = 80;
    static constexpr Color INK{0x71 / 255.0f, 0x5b / 255.0f, 0x3e / 255.0f, 0.12f};
    static constexpr float FIBRE_ALPHA = 0.05f;

    JournalPaper();

    // Where the paper's fibres lie on a sheet of `size`: each a start and an end point.
    static std::vector<std::pair<Vector2, Vector2>> fibres(Vector2 size);

    void _draw() override;

protected:
    void _resized() override;
};
