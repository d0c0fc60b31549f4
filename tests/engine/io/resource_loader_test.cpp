/*
 * Tests how ResourceLoader finds files under its resource root, shares what it has loaded and
 * stands in for what it cannot load. The root comes from an environment variable and the cache is
 * global, so the fixture points both at a temporary folder before each test and undoes that
 * afterwards. The tests then write small files there and check the resolved paths, the loaded
 * objects or the captured warnings. The last one checks the search for a share folder near a given
 * directory, which takes its start as an argument.
 */
#include "engine/io/resource_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "tests/support/warning_capture.h"

namespace fs = std::filesystem;

namespace {

// A fresh resource root for each test, named by QUORVEL_RESOURCES.
class ResourceLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs that go on at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("quorvel_res_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run whose process id has come round again may have left files here.
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "lighting");
        const char* old = std::getenv("QUORVEL_RESOURCES");
        had_old = old != nullptr;
        // Copied because the setenv below may overwrite the text that getenv points to.
        if (old) old_value = old;
        setenv("QUORVEL_RESOURCES", root.c_str(), 1);
        // Both calls follow setenv, so the next lookup starts from the new root and no resource
        // cached under an earlier one answers for it.
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        // Unset and empty are different states, so had_old decides which one to bring back.
        if (had_old) {
            setenv("QUORVEL_RESOURCES", old_value.c_str(), 1);
        } else {
            unsetenv("QUORVEL_RESOURCES");
        }
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
        fs::remove_all(root);
    }
    // The folder in rel has to exist already; SetUp makes assets and assets/lighting. A failed
    // save ends this helper but not the calling test.
    void write_png(const fs::path& rel, int w, int h) {
        Image img(w, h);
        img.fill(Color(1, 1, 1, 1));
        ASSERT_EQ(img.save_png((root / rel).string()), OK);
    }

    fs::path root;
    bool had_old = false;
    std::string old_value;
};

}  // namespace

TEST_F(ResourceLoaderTest, ResolvesExactNameThenAddsKnownExtensions) {
    write_png("assets/turret.png", 4, 4);
    write_png("assets/lighting/soft_light.png", 8, 8);
    std::ofstream(root / "assets" / "lighting" / "soft_light") << "";  // the exact name wins, even empty
    // One byte is enough, since resolve is asked for the path and the content is never loaded
    // here.
    std::ofstream(root / "assets" / "hum.ogg") << "x";
    EXPECT_EQ(ResourceLoader::resolve("assets/turret.png"), (root / "assets/turret.png").string());
    EXPECT_EQ(ResourceLoader::resolve("assets/turret"), (root / "assets/turret.png").string());
    EXPECT_EQ(ResourceLoader::resolve("assets/lighting/soft_light"),
              (root / "assets/lighting/soft_light").string());
    EXPECT_EQ(ResourceLoader::resolve("assets/hum"), (root / "assets/hum.ogg").string());
    // A path that names an extension is never given another one.
    EXPECT_EQ(ResourceLoader::resolve("assets/turret.svg"), "");
    // Names that would leave the resource root resolve to nothing.
    EXPECT_EQ(ResourceLoader::resolve("../etc/passwd"), "");
    // Starts inside the root but goes one level down and two up, so a check of the first part
    // alone would miss it.
    EXPECT_EQ(ResourceLoader::resolve("assets/../../x"), "");
    EXPECT_EQ(ResourceLoader::resolve("/etc/passwd"), "");
}

TEST_F(ResourceLoaderTest, LoadsOnceAndShares) {
    write_png("assets/turret.png", 6, 3);
    auto a = ResourceLoader::load<Texture2D>("assets/turret");
    auto b = ResourceLoader::load<Texture2D>("assets/turret");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a->is_placeholder());
    // Width and height differ so that swapping them would fail.
    EXPECT_EQ(a->get_size(), Vector2(6, 3));
    // The path is the name that was asked for, without the .png that resolving added.
    EXPECT_EQ(a->get_path(), "assets/turret");
}

TEST_F(ResourceLoaderTest, MissingResourceWarnsOnceAndGivesVisiblePlaceholder) {
    // Has to exist before the first load, or the one warning would be missed.
    WarningCapture capture;
    auto a = ResourceLoader::load<Texture2D>("assets/nowhere");
    auto b = ResourceLoader::load<Texture2D>("assets/nowhere");
    ResourceLoader::clear_cache();  // even loaded afresh, the same loss is reported once
    auto c = ResourceLoader::load<Texture2D>("assets/nowhere");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->is_placeholder());
    EXPECT_TRUE(c->is_placeholder());
    EXPECT_GT(a->get_width(), 0);
    // Three loads, one of them after the cache was cleared, must leave a single line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("\"assets/nowhere\""), std::string::npos) << capture.lines()[0];
    EXPECT_NE(capture.lines()[0].find("ERR_FILE_NOT_FOUND"), std::string::npos) << capture.lines()[0];
}

TEST_F(ResourceLoaderTest, CorruptFileIsReportedAndReplaced) {
    std::ofstream(root / "assets" / "broken.png") << "not a picture";
    std::ofstream(root / "assets" / "broken_font.ttf") << "not a font";
    WarningCapture capture;
    auto tex = ResourceLoader::load<Texture2D>("assets/broken.png");
    // Asked for without its extension, so the .ttf is found first and then fails to load: the
    // error is corruption, not a missing file.
    auto font = ResourceLoader::load<Font>("assets/broken_font");
    EXPECT_TRUE(tex->is_placeholder());
    EXPECT_TRUE(font->is_placeholder());
    ASSERT_EQ(capture.lines().size(), 2u);
    for (const std::string& line : capture.lines())
        EXPECT_NE(line.find("ERR_FILE_CORRUPT"), std::string::npos) << line;
}

TEST_F(ResourceLoaderTest, RootIsFoundBesideOrAboveTheExecutable) {
    fs::create_directories(root / "build" / "share" / "quorvel");
    fs::create_directories(root / "build" / "tests" / "deep" / "deeper");
    EXPECT_EQ(ResourceLoader::find_share_near((root / "build").string()),
              (root / "build/share/quorvel").string());
    EXPECT_EQ(ResourceLoader::find_share_near((root / "build/tests").string()),
              (root / "build/share/quorvel").string());
    // The share folder lies three levels above this start, the farthest distance that still
    // counts.
    EXPECT_EQ(ResourceLoader::find_share_near((root / "build/tests/deep/deeper").string()),
              (root / "build/share/quorvel").string());
    fs::create_directories(root / "build" / "tests" / "deep" / "deeper" / "fourth");
    // One folder deeper makes it four levels, and the search must give up with an empty path.
    EXPECT_EQ(ResourceLoader::find_share_near((root / "build/tests/deep/deeper/fourth").string()), "");
}
