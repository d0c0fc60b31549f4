#include "engine/render/system_font.h"

#include <fontconfig/fontconfig.h>

namespace {

String match(const String& family) {
    if (!FcInit()) return String();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return String();
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    String file;
    FcChar8* path = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

String SystemFont::find_file(const String& family) {
    String file = family.empty() ? String() : match(family);
    return file.empty() ? match("sans-serif") : file;
}
