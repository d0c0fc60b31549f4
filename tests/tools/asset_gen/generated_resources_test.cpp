#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/io/resource_loader.h"
#include "engine/render/font.h"
#include "engine/render/texture2d.h"
#include "tools/asset_gen/asset_table.h"

namespace {

// Points the game's resource loader at the build's generated tree for one test.
class GeneratedResources : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("QUORVEL_RESOURCES");
        _had = old != nullptr;
        if (old) _old = old;
        setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1);
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        if (_had)
            setenv("QUORVEL_RESOURCES", _old.c_str(), 1);
        else
            unsetenv("QUORVEL_RESOURCES");
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
    }

private:
    bool _had = false;
    std::string _old;
};

}  // namespace

TEST_F(GeneratedResources, TheGameFindsEveryFileByItsLogicalPath) {
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        EXPECT_EQ(ResourceLoader::resolve(entry.logical),
                  std::string(QUORVEL_RESOURCE_ROOT) + "/" + entry.file);
    }
}

TEST_F(GeneratedResources, TheGameReadsEveryPictureAtItsSizeAndEveryTypeface) {
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        if (entry.format == AssetFormat::PNG || entry.format == AssetFormat::SVG) {
            auto texture = ResourceLoader::load<Texture2D>(entry.logical);
            ASSERT_NE(texture, nullptr);
            EXPECT_FALSE(texture->is_placeholder());
            EXPECT_EQ(texture->get_width(), entry.width);
            EXPECT_EQ(texture->get_height(), entry.height);
        } else if (entry.format == AssetFormat::TTF) {
            auto font = ResourceLoader::load<Font>(entry.logical);
            ASSERT_NE(font, nullptr);
            EXPECT_FALSE(font->is_placeholder());
        }
    }
}

TEST_F(GeneratedResources, TheGameOpensEverySoundAndStreamsOnlyTheMusic) {
    for (const AssetEntry& entry : AssetTable::all()) {
        if (entry.channels == 0) continue;
        SCOPED_TRACE(entry.logical);
        auto stream = ResourceLoader::load<AudioStream>(entry.logical);
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->is_placeholder()) << AudioStream::last_error;
        EXPECT_EQ(stream->get_channels(), entry.channels);
        EXPECT_EQ(stream->get_sample_rate(), entry.sample_rate);
        EXPECT_GE(stream->get_length(), entry.min_seconds);
        EXPECT_LE(stream->get_length(), entry.max_seconds);
        EXPECT_EQ(stream->is_streamed(), entry.family == AssetFamily::MUSIC);
    }
    ResourceLoader::clear_cache();
}
