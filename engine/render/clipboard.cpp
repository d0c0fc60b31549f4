/*
 * Copies and pastes text through SDL while a window is open, and through a string held in the
 * process otherwise.
 */
#include "engine/render/clipboard.h"

#include <SDL.h>

#include "engine/render/display_server.h"

namespace {

String& kept() {
    static String text;
    return text;
}

}  // namespace

bool Clipboard::is_system() {
    DisplayServer* display = DisplayServer::get_singleton();
    return display && display->is_open();
}

void Clipboard::set_text(const String& text) {
    // Kept in both cases, so the text outlives the window.
    kept() = text;
    if (is_system()) SDL_SetClipboardText(text.c_str());
}

String Clipboard::get_text() {
    if (!is_system()) return kept();
    char* text = SDL_GetClipboardText();
    if (!text) return String();
    String out(text);
    SDL_free(text);
    return out;
}
