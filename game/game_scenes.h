#pragma once

// Registers every scene of the game under its logical path. Call once before the first tree is built.
void register_game_scenes();
