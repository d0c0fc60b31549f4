#pragma once

// The dawn show after the last night.
// Gap: its `play` (the dawn's light, bells and captions from the fire, over the clock's dawn, freeing
// itself at the end) is not built yet; what the world reads of it so far is when it covers the screen.
class AubrelShow {
public:
    // Seconds into the show at which the screen is covered: the valley turns to day behind it then.
    static constexpr double COVERED_AT = 1.5;
};
