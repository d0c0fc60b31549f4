/*
 * Asks fontconfig for the font file that best fits a family name or a character. Each lookup
 * builds a pattern, hands it to best_file, which completes and matches it and copies out the file
 * path, then destroys the pattern. A lookup that must be certain checks the answer afterwards, by
 * family name or by the character set of the file found. Failure at any stage comes back as an
 * empty string.
 */
#include "engine/render/system_font.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace {

// The best match for a pattern, as its file, and whether one of its family names is `family`.
String best_file(FcPattern* pattern, const String& family, bool& family_matches) {
    family_matches = false;
    // The configuration's rules and then the defaults must fill in the pattern before FcFontMatch,
    // or the match is unreliable.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    String file;
    FcChar8* path = nullptr;
    // The path points into `found`, so it is copied before that pattern is destroyed.
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    FcChar8* name = nullptr;
    // A font may list several family names, so each index is tried until fontconfig has no more;
    // "lato" matches "Lato".
    for (int i = 0;
         found && !family.empty() && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (name && strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0)
            family_matches = true;
    if (found) FcPatternDestroy(found);
    return file;
}

String match(const String& family, bool exact) {
    if (!FcInit()) return String();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return String();
    bool family_matches = false;
    String file = best_file(pattern, family, family_matches);
    FcPatternDestroy(pattern);
    return exact && !family_matches ? String() : file;
}

}  // namespace

String SystemFont::find_file(const String& family) {
    String file = family.empty() ? String() : match(family, false);
    return file.empty() ? match("sans-serif", false) : file;
}

String SystemFont::find_installed(const String& family) {
    return family.empty() ? String() : match(family, true);
}

String SystemFont::find_with_char(uint32_t codepoint) {
    if (!FcInit()) return String();
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (!pattern || !wanted) {
        if (pattern) FcPatternDestroy(pattern);
        if (wanted) FcCharSetDestroy(wanted);
        return String();
    }
    FcCharSetAddChar(wanted, codepoint);
    // The pattern holds its own reference to the set, so `wanted` is still released separately
    // below.
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    bool unused = false;
    String file = best_file(pattern, String(), unused);
    FcPatternDestroy(pattern);
    // The best match may still lack the character when no installed font has it.
    FcCharSet* has = nullptr;
    bool covered = false;
    if (!file.empty()) {
        FcPattern* query =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, nullptr);
        // `has` belongs to `query`, so it is tested before the query is destroyed.
        if (query && FcPatternGetCharSet(query, FC_CHARSET, 0, &has) == FcResultMatch && has)
            covered = FcCharSetHasChar(has, codepoint);
        if (query) FcPatternDestroy(query);
    }
    FcCharSetDestroy(wanted);
    return covered ? file : String();
}
