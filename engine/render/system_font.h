#pragma once

#include "engine/core/variant.h"

// Finds installed fonts by family name through fontconfig.
class SystemFont {
public:
    // The file of the best match for a family ("Lato", "DejaVu Sans"), else of sans-serif; empty when the
    // system has no font at all.
    static String find_file(const String& family);
};
