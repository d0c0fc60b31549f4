/*
 * Turns text into glyph pictures and metrics with FreeType, using one face per Font. load_memory()
 * opens the face and empties the caches; from then on metrics and new glyphs go through
 * _set_size(), because the face holds one pixel size at a time. get_glyph() looks in _glyphs
 * first, else renders the glyph, has _place() find room in an atlas page and copies the pixels
 * there. Without a loaded face the metrics are 0 and glyphs are blank.
 */
#include "engine/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/resource_loader.h"
#include "engine/render/system_font.h"

QCLASS_IMPL(Font)

namespace {

// One FreeType library serves all fonts. A failed start is remembered as nullptr and not tried
// again; load_memory() then returns ERR_UNAVAILABLE.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

const Font::Glyph& blank_glyph() {
    static const Font::Glyph g;
    return g;
}

}  // namespace

Font::Font() = default;

Font::~Font() {
    if (_face) FT_Done_Face(_face);
}

Error Font::load_file(const String& file) {
    std::vector<uint8_t> bytes;
    Error err = ResourceLoader::read_file(file, bytes);
    return err == OK ? load_memory(std::move(bytes)) : err;
}

Error Font::load_memory(std::vector<uint8_t> bytes) {
    if (!library()) return ERR_UNAVAILABLE;
    // The old face goes first, since it reads from _bytes, which is replaced below. References
    // from get_glyph() end here too: the cache is cleared even if the new data proves unreadable.
    if (_face) {
        FT_Done_Face(_face);
        _face = nullptr;
    }
    _glyphs.clear();
    _pages.clear();
    // 0 matches no real size, so the next _set_size() applies one to the new face even if the size
    // is the same as before.
    _current_size = 0;
    _bytes = std::move(bytes);
    if (_bytes.empty()) return ERR_FILE_CORRUPT;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library(), _bytes.data(), static_cast<FT_Long>(_bytes.size()), 0, &face) != 0)
        return ERR_FILE_CORRUPT;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return ERR_FILE_UNRECOGNIZED;
    }
    _face = face;
    return OK;
}

String Font::get_family_name() const {
    return _face && _face->family_name ? String(_face->family_name) : String();
}

// False for an unloaded face or a size of 0 or less. Larger sizes are cut to MAX_SIZE, so 600
// gives the metrics of 512.
bool Font::_set_size(int size) const {
    if (!_face || size <= 0) return false;
    size = std::min(size, MAX_SIZE);
    if (size == _current_size) return true;
    if (FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    _current_size = size;
    return true;
}

float Font::get_ascent(int size) const {
    if (!_set_size(size)) return 0;
    // FreeType counts 64 units to the pixel here: an ascender of 928 is 14.5, rounded to 15.
    return std::round(_face->size->metrics.ascender / 64.0f);
}

float Font::get_descent(int size) const {
    if (!_set_size(size)) return 0;
    return std::round(-_face->size->metrics.descender / 64.0f);
}

float Font::get_line_height(int size) const {
    if (!_set_size(size)) return 0;
    return std::round(_face->size->metrics.height / 64.0f);
}

float Font::get_kerning(uint32_t previous, uint32_t codepoint, int size) const {
    if (!previous || !_face || !FT_HAS_KERNING(_face) || !_set_size(size)) return 0;
    FT_Vector k{};
    FT_Get_Kerning(_face, FT_Get_Char_Index(_face, previous), FT_Get_Char_Index(_face, codepoint),
                   FT_KERNING_DEFAULT, &k);
    return k.x / 64.0f;
}

Vector2 Font::get_string_size(const String& text, int size) const {
    float w = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decode_utf8(text)) {
        w += get_kerning(prev, cp, size);
        w += get_glyph(cp, size).advance;
        prev = cp;
    }
    return Vector2(w, get_height(size));
}

// Packs pictures left to right in shelves, with a free pixel between them. At x = 1000 a glyph 30
// wide would pass 1024, so it starts a new shelf at x = 1, below the tallest picture of the last
// one. Only the newest page is tried; if that is full, the first round adds a page and the second
// places the picture there.
bool Font::_place(int w, int h, int& page, int& x, int& y) const {
    if (w + 2 > PAGE_SIZE || h + 2 > PAGE_SIZE) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!_pages.empty()) {
            Page& p = _pages.back();
            if (p.x + w + 1 > PAGE_SIZE) {  // next shelf
                p.x = 1;
                p.y += p.row_height + 1;
                p.row_height = 0;
            }
            if (p.y + h + 1 <= PAGE_SIZE) {
                page = static_cast<int>(_pages.size()) - 1;
                x = p.x;
                y = p.y;
                p.x += w + 1;
                p.row_height = std::max(p.row_height, h);
                return true;
            }
        }
        Page fresh;
        fresh.image = std::make_shared<Image>(PAGE_SIZE, PAGE_SIZE);
        fresh.texture = ImageTexture::create_from_image(fresh.image);
        fresh.x = fresh.y = 1;
        _pages.push_back(std::move(fresh));
    }
    return false;
}

const Font::Glyph& Font::get_glyph(uint32_t codepoint, int size, int outline) const {
    size = std::min(size, MAX_SIZE);
    outline = std::clamp(outline, 0, 64);
    auto key = std::make_tuple(codepoint, size, outline);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    if (!_set_size(size)) return blank_glyph();
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(_face, codepoint);
    // Failures are cached as blank glyphs, so they are not retried at each draw. References into
    // the std::map stay valid while other glyphs are added.
    if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT) != 0) return _glyphs[key] = g;
    g.advance = _face->glyph->advance.x / 64.0f;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_face->glyph, &glyph) != 0) return _glyphs[key] = g;
    if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // The final 1 frees the outline and puts the bitmap in its place; on failure the outline
    // stays, so FT_Done_Glyph() below frees whichever is left.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bm = bg->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        int page = 0, x = 0, y = 0;
        if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && _place(w, h, page, x, y)) {
            Page& p = _pages[page];
            auto& data = p.image->data();
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    uint8_t* d = &data[(static_cast<size_t>(y + row) * PAGE_SIZE + x + col) * 4];
                    d[0] = d[1] = d[2] = 255;
                    d[3] = bm.buffer[row * bm.pitch + col];
                }
            p.texture->update(p.image);
            g.texture = p.texture;
            g.region = Rect2(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                             static_cast<float>(h));
            g.size = Vector2(static_cast<float>(w), static_cast<float>(h));
            // top counts upwards from the baseline while y grows downwards, so a glyph reaching 12
            // pixels up gets -12.
            g.offset = Vector2(static_cast<float>(bg->left), static_cast<float>(-bg->top));
        }
    }
    FT_Done_Glyph(glyph);
    return _glyphs[key] = g;
}

std::vector<uint32_t> Font::decode_utf8(const String& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The shift masks off the length marker: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
        // gives U+00E9.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Only one byte is skipped, so a valid character right after a broken lead byte is still
        // read.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::shared_ptr<Font> Font::load_from_file(const String& file, Error& error) {
    auto font = std::make_shared<Font>();
    error = font->load_file(file);
    return error == OK ? font : nullptr;
}

std::shared_ptr<Font> Font::make_placeholder() {
    return load_system("sans-serif");
}

std::shared_ptr<Font> Font::load_system(const String& family) {
    auto font = std::make_shared<Font>();
    String file = SystemFont::find_file(family);
    // A file that cannot be read leaves the font unloaded, as `is_loaded` tells whoever draws with it.
    if (!file.empty()) (void)font->load_file(file);
    return font;
}
