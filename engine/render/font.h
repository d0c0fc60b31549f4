#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/io/resource.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"

// A TrueType font drawn at any pixel size. Glyphs are rendered by FreeType when first used and kept in
// atlas pages, so a screen of text is a handful of textures.
class Font : public Resource {
    QCLASS(Font, Resource)
public:
    struct Glyph {
        std::shared_ptr<Texture2D> texture;  // the atlas page; none for blank glyphs such as a space
        Rect2 region;                        // in the page's pixels
        Vector2 offset;                      // from the pen on the baseline to the picture's top-left
        Vector2 size;
        float advance = 0.0f;
    };
    static constexpr int PAGE_SIZE = 1024;
    static constexpr int MAX_SIZE = 512;

    Font();
    ~Font() override;

    [[nodiscard]] Error load_file(const String& file);
    [[nodiscard]] Error load_memory(std::vector<uint8_t> bytes);
    bool is_loaded() const { return _face != nullptr; }
    String get_family_name() const;

    // Pixels above and below the baseline, and from one line's baseline to the next.
    float get_ascent(int size) const;
    float get_descent(int size) const;
    float get_height(int size) const { return get_ascent(size) + get_descent(size); }
    float get_line_height(int size) const;
    // Width of one line of text and the line's height.
    Vector2 get_string_size(const String& text, int size) const;
    float get_kerning(uint32_t previous, uint32_t codepoint, int size) const;
    // The glyph at a size, outlined by `outline` pixels when above 0 (rendered now if new).
    const Glyph& get_glyph(uint32_t codepoint, int size, int outline = 0) const;
    int get_page_count() const { return static_cast<int>(_pages.size()); }

    // Code points of UTF-8 text; a broken sequence gives U+FFFD and decoding goes on.
    static std::vector<uint32_t> decode_utf8(const String& text);

    static std::shared_ptr<Font> load_from_file(const String& file, Error& error);
    // The system's sans-serif face, so a missing font still shows readable text.
    static std::shared_ptr<Font> make_placeholder();
    // A system font by family name through fontconfig, falling back to sans-serif.
    static std::shared_ptr<Font> load_system(const String& family);

private:
    struct Page {
        std::shared_ptr<Image> image;
        std::shared_ptr<ImageTexture> texture;
        int x = 0, y = 0, row_height = 0;
    };
    bool _set_size(int size) const;
    bool _place(int w, int h, int& page, int& x, int& y) const;

    std::vector<uint8_t> _bytes;  // FreeType reads the face from this memory while it lives
    struct FT_FaceRec_* _face = nullptr;
    mutable int _current_size = 0;
    mutable std::map<std::tuple<uint32_t, int, int>, Glyph> _glyphs;
    mutable std::vector<Page> _pages;
};
