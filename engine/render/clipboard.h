#pragma once

#include "engine/core/variant.h"

// The system clipboard, through SDL while the game's window is open. Without a window (a headless run
// or a test) the text is kept inside the process, so copying and pasting within the game still works.
class Clipboard {
public:
    static void set_text(const String& text);
    static String get_text();
    // True while copies reach the system clipboard.
    static bool is_system();
};
