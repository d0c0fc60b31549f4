#pragma once

#include <cstdint>

#include "engine/core/variant.h"

// Finds installed fonts by family name through fontconfig.
class SystemFont {
public:
    // The file of the best match for a family ("Lato", "DejaVu Sans"), else of sans-serif; empty when the
    // system has no font at all.
    static String find_file(const String& family);
    // The file of a font of exactly that family, or empty when none is installed. Fontconfig answers
    // every request with some font, so its answer counts only when the family it names is the one asked.
    static String find_installed(const String& family);
    // The file of an installed font that has a glyph for the character; empty when none has.
    static String find_with_char(uint32_t codepoint);
};
