#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// The Entity: a gaunt, hunched hunter of blackened, rotting flesh with ember eyes, long arms that hang to
// its knees and a crown of bone spines. Painted as hard-edged pixels at the frame's own size, since the
// game enlarges it with nearest filtering; its feet stand on the entry's pivot.
namespace BloodrotArt {

// One frame: the entry's key is its state and view ("Walk/east"), its tier the frame.
void paint_frame(Painter& p, const AssetEntry& entry);

}  // namespace BloodrotArt
