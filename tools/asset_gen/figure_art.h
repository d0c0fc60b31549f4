#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/figure_rig.h"
#include "tools/asset_gen/painter.h"

// The figures of the six callings, the direwolf, the Alchemist, the stray dog and the plain classic figure:
// their frame sets (sheets and description), their standing portraits and the classic figure's underlay.
namespace FigureArt {

// Which arm to leave out (the classic underlay paints the body without the arm that carries the tool).
enum class Arms { BOTH, WITHOUT_RIGHT, WITHOUT_LEFT };

// Paints one frame of a person figure at `proj`.
void paint_person(Painter& p, const FigureLook& look, const FigurePose& pose, const FigureProjection& proj,
                  const std::string& anim, Arms arms = Arms::BOTH);
// Paints one frame of the direwolf.
void paint_wolf(Painter& p, const std::string& anim, int frame, int count, double facing,
                const FigureProjection& proj);
// Paints one frame of the thin stray dog of the quest chain.
void paint_stray_dog(Painter& p, const std::string& anim, int frame, int count, double facing,
                     const FigureProjection& proj);

// Writes a whole frame set: one sheet per animation (a row per view, a column per frame) and the
// description at `path`. Empty on success, else the reason.
std::string write_set(const AssetEntry& entry, const std::string& path);

void paint_portrait(Painter& p, const AssetEntry& entry);
// A calling's mood card: a night scene in the entry's region with the calling standing in it.
void paint_card(Painter& p, const AssetEntry& entry);
void paint_underlay(Painter& p, const AssetEntry& entry);

}  // namespace FigureArt
