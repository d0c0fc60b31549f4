/*
 * Exercises the pixel buffer and what is built on it: drawing and reading pixels, clipped copies,
 * blending, resizing, PNG files, textures and SVG pictures. The used rectangle serves as the main
 * probe, since it tells where the non-transparent pixels ended up after a copy or a resize. File
 * loading and the rasterizer are checked through the error they report as well as through the
 * pixels.
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image_texture.h"
#include "engine/render/svg_rasterizer.h"

TEST(Image, PixelsFillAndUsedRect) {
    Image img(16, 8);
    EXPECT_EQ(img.get_used_rect(), Rect2());
    img.set_pixel(3, 2, Color(1, 0, 0, 1));
    img.set_pixel(10, 5, Color(0, 1, 0, 0.5f));
    img.set_pixel(99, 99, Color(1, 1, 1, 1));  // outside: ignored
    // Both corners count: columns 3 to 10 are 8 wide and rows 2 to 5 are 4 high.
    EXPECT_EQ(img.get_used_rect(), Rect2(3, 2, 8, 4));
    EXPECT_EQ(img.get_pixel(3, 2), Color(1, 0, 0, 1));
    // A channel takes one byte, so 0.5 comes back within one step of 1/255.
    EXPECT_NEAR(img.get_pixel(10, 5).a, 0.5f, 1.0f / 255);
    EXPECT_EQ(img.get_pixel(-1, 0), Color(0, 0, 0, 0));
    img.fill(Color(0, 0, 1, 1));
    EXPECT_EQ(img.get_used_rect(), Rect2(0, 0, 16, 8));
    EXPECT_EQ(img.get_data().size(), 16u * 8 * 4);
}

TEST(Image, RegionBlitAndResize) {
    Image src(8, 8);
    src.fill_rect(4, 4, 4, 4, Color(1, 1, 1, 1));
    auto part = src.get_region(2, 2, 10, 10);  // clipped to the image: 6 x 6
    ASSERT_EQ(part->get_width(), 6);
    EXPECT_EQ(part->get_used_rect(), Rect2(2, 2, 4, 4));

    Image dst(4, 4);
    // Of the source rectangle 4 x 4 pixels remain, and from (2, 2) the destination has room for 2
    // x 2.
    dst.blit_rect(src, 4, 4, 8, 8, 2, 2);  // clipped on both sides
    EXPECT_EQ(dst.get_used_rect(), Rect2(2, 2, 2, 2));

    Image half(4, 4);
    half.fill(Color(1, 0, 0, 1));
    Image over(4, 4);
    over.fill(Color(0, 0, 1, 0.5f));
    // Half-transparent blue over opaque red keeps 1 - 0.5 of the red, and alpha becomes 0.5 + 1 *
    // 0.5 = 1.
    half.blend_rect(over, 0, 0, 4, 4, 0, 0);
    Color c = half.get_pixel(1, 1);
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 0.5f, 0.01f);
    EXPECT_NEAR(c.a, 1.0f, 0.01f);

    src.resize(16, 16, Image::INTERPOLATE_NEAREST);
    EXPECT_EQ(src.get_used_rect(), Rect2(8, 8, 8, 8));
    Image tiny(2, 2);
    tiny.fill(Color(1, 1, 1, 1));
    tiny.resize(0, 5);
    EXPECT_TRUE(tiny.is_empty());
}

TEST(Image, SavesAndLoadsPngAndRefusesBadBytes) {
    auto path =
        std::filesystem::temp_directory_path() / ("quorvel_image_" + std::to_string(::getpid()) + ".png");
    Image img(5, 3);
    // The bytes must come back exactly. A nearly clear colour like this one would lose precision
    // if it were premultiplied on the way.
    img.set_pixel(4, 2, Color::from_rgba8(10, 20, 30, 40));
    ASSERT_EQ(img.save_png(path.string()), OK);
    Image back;
    ASSERT_EQ(back.load_png(path.string()), OK);
    EXPECT_EQ(back.get_size(), Vector2(5, 3));
    EXPECT_EQ(back.get_data(), img.get_data());
    std::filesystem::remove(path);

    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(back.load_png_from_buffer(junk, sizeof junk), ERR_FILE_CORRUPT);
    EXPECT_EQ(back.load_png_from_buffer(nullptr, 0), ERR_INVALID_DATA);
    // 2 x 2 pixels at 4 bytes each need 16 bytes, so 15 are refused.
    EXPECT_EQ(back.create_from_data(2, 2, std::vector<uint8_t>(15)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(Image().save_png(path.string()), ERR_INVALID_DATA);
}

TEST(ImageTexture, UpdateInPlaceBumpsVersion) {
    auto img = std::make_shared<Image>(4, 4);
    auto tex = ImageTexture::create_from_image(img);
    uint64_t v = tex->get_version();
    img->fill(Color(1, 1, 1, 1));
    tex->update(img);
    EXPECT_GT(tex->get_version(), v);
    tex->update(std::make_shared<Image>(8, 2));
    EXPECT_EQ(tex->get_size(), Vector2(8, 2));
    EXPECT_NE(tex->get_texture_id(), ImageTexture().get_texture_id());
}

TEST(SvgRasterizer, DrawsAtTheAskedScale) {
    const String svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='40'>"
        "<ellipse cx='50' cy='20' rx='50' ry='20' fill='black' fill-opacity='0.5'/></svg>";
    for (double scale : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(scale);
        // Starts as a failure so that the OK checked below must come from the call. The malformed
        // case starts from OK for the same reason.
        Error err = FAILED;
        auto img = SvgRasterizer::rasterize_data(svg, scale, err);
        ASSERT_EQ(err, OK);
        EXPECT_EQ(img->get_size(), Vector2(100 * scale, 40 * scale));
        Color centre = img->get_pixel(static_cast<int>(50 * scale), static_cast<int>(20 * scale));
        EXPECT_NEAR(centre.a, 0.5f, 0.02f);
        EXPECT_NEAR(centre.r, 0.0f, 0.02f);
        EXPECT_EQ(img->get_pixel(0, 0).a, 0.0f);  // the corner lies outside the ellipse
    }
    Error err = OK;
    EXPECT_EQ(SvgRasterizer::rasterize_data("<svg", 1.0, err), nullptr);
    EXPECT_NE(err, OK);
}
