/*
 * Checks the generated asset files on disk against the entries of AssetTable, and the table
 * against itself. Tests walk the table or look entries up by logical path; to reach a file they
 * join its path to the resource root and read it through Surface for pictures, Sound for audio or
 * read_all for raw bytes. The first test sends each entry to the check for its format, while later
 * ones measure particular pictures, compare the takes of a cue, or run the generator again and
 * compare bytes. The files must have been generated before the tests run.
 */
#include "tools/asset_gen/asset_table.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string root_path(const AssetEntry& entry) {
    return std::string(QUORVEL_RESOURCE_ROOT) + "/" + entry.file;
}

// Reads in binary mode, so bytes compare exactly. A file that can't be opened gives an empty
// string, not an error.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a cairo surface for the length of a check. When the PNG can't be read, cairo hands back an
// error surface rather than null, so ok() must hold before any pixel is read, and the destructor
// can release either kind.
struct Surface {
    cairo_surface_t* s;
    explicit Surface(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Surface() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    // Alpha of the pixel (x, y), 0 to 255.
    int alpha(int x, int y) const {
        // Rows lie a stride apart, which may be more than width * 4, so the row is found in bytes
        // before it is indexed in 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        // RGB24 leaves the top byte undefined, so it can't be read as alpha; every pixel of such a
        // picture counts as opaque.
        if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) return 255;
        return static_cast<int>(px >> 24);
    }
    // Red, green and blue of the pixel (x, y), 0 to 255 each.
    std::array<int, 3> rgb(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        // In ARGB32 cairo stores colours multiplied by alpha, so these are the full colours only
        // where the pixel is opaque.
        return {static_cast<int>((px >> 16) & 0xff), static_cast<int>((px >> 8) & 0xff),
                static_cast<int>(px & 0xff)};
    }
    // Share of the pixels in the rectangle that are mostly opaque.
    double coverage(int x0, int y0, int x1, int y1) const {
        // The rectangle is half open and clamped to the picture: x from -5 to 10 counts columns 0
        // to 9, and the share is of that clamped area.
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width(), x1), y1 = std::min(height(), y1);
        long n = 0, lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                if (alpha(x, y) > 128) ++lit;
        // A rectangle wholly outside the picture leaves n at 0, and its share is 0 rather than a
        // division by zero.
        return n ? double(lit) / n : 0.0;
    }
};

struct Sound {
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = nullptr;
    explicit Sound(const std::string& path) { file = sf_open(path.c_str(), SFM_READ, &info); }
    ~Sound() {
        if (file) sf_close(file);
    }
    // Gives the samples interleaved, one value per channel for each frame. Needs an open file. A
    // short read trims the result: 100 stereo frames announced and 90 read give 180 values.
    std::vector<float> samples() {
        std::vector<float> v(static_cast<size_t>(info.frames * info.channels));
        sf_count_t got = sf_readf_float(file, v.data(), info.frames);
        v.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
        return v;
    }
};

// Answers the container bits that libsndfile reports for a format. Everything but WAV and OGG
// counts as MPEG, so a new sound format needs a case of its own here.
int major_format(AssetFormat f) {
    switch (f) {
        case AssetFormat::WAV:
            return SF_FORMAT_WAV;
        case AssetFormat::OGG:
            return SF_FORMAT_OGG;
        default:
            return SF_FORMAT_MPEG;
    }
}

// Checks size, frame grid and icon squares of one picture. An ASSERT in here ends only this
// helper; the calling test goes on to its next entry.
void check_image(const AssetEntry& entry) {
    Surface img(root_path(entry));
    ASSERT_TRUE(img.ok()) << "not a readable PNG";
    EXPECT_EQ(img.width(), entry.width);
    EXPECT_EQ(img.height(), entry.height);
    // The grid counts are divisors below, so a zero has to stop the check here.
    ASSERT_GE(entry.columns, 1);
    ASSERT_GE(entry.rows, 1);
    EXPECT_EQ(img.width() % entry.columns, 0) << "frame grid does not divide the width";
    EXPECT_EQ(img.height() % entry.rows, 0) << "frame grid does not divide the height";
    // The forest floor is opaque throughout, and so written without one.
    if (entry.family != AssetFamily::GROUND_TILE) {
        EXPECT_EQ(cairo_image_surface_get_format(img.s), CAIRO_FORMAT_ARGB32)
            << "pictures keep an alpha channel";
    }
    int fw = img.width() / entry.columns, fh = img.height() / entry.rows;
    // A grid of one animation holds its frames first and leaves the rest of its last row clear.
    int frames = entry.animations.size() == 1 ? entry.animations.front().frames : entry.rows * entry.columns;
    // Three rows of four columns must hold 9 to 12 frames: with 8 the third row would be empty,
    // with 13 the grid would overflow.
    EXPECT_GT(frames, (entry.rows - 1) * entry.columns) << "a whole row of the grid is unused";
    EXPECT_LE(frames, entry.rows * entry.columns) << "more frames than cells";
    for (int r = 0; r < entry.rows; ++r)
        for (int c = 0; c < entry.columns; ++c) {
            double covered = img.coverage(c * fw, r * fh, (c + 1) * fw, (r + 1) * fh);
            // Cells are numbered row by row from 0: with four columns, column 1 of row 2 is cell
            // 9, the last one painted when there are 10 frames.
            if (r * entry.columns + c < frames)
                EXPECT_GT(covered, 0.02) << "frame " << c << "," << r << " is empty";
            else
                EXPECT_EQ(covered, 0.0) << "cell " << c << "," << r << " after the last frame is painted";
        }
    for (const SheetSquare& q : entry.squares) {
        SCOPED_TRACE(q.skill);
        // A square with cx 50 and side 40 runs from 30 up to but not including 70, so its far edge
        // may equal the picture's width.
        int x0 = q.cx - q.side / 2, y0 = q.cy - q.side / 2;
        EXPECT_GE(x0, 0);
        EXPECT_GE(y0, 0);
        EXPECT_LE(x0 + q.side, img.width());
        EXPECT_LE(y0 + q.side, img.height());
        // The icon fills the middle of its square.
        EXPECT_GT(img.coverage(q.cx - q.side / 4, q.cy - q.side / 4, q.cx + q.side / 4, q.cy + q.side / 4),
                  0.95);
    }
}

// Compares the file's header with the entry first, then decodes it all to judge level and loop.
// The header checks come from libsndfile's own reading of the file, so a wrong extension doesn't
// hide a wrong encoding.
void check_sound(const AssetEntry& entry) {
    Sound snd(root_path(entry));
    // Opening failed, so there is no handle to ask; with a null handle sf_strerror tells why the
    // last open failed.
    ASSERT_NE(snd.file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(snd.info.format & SF_FORMAT_TYPEMASK, major_format(entry.format));
    if (entry.format == AssetFormat::OGG) {
        EXPECT_EQ(snd.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
    }
    EXPECT_EQ(snd.info.channels, entry.channels);
    EXPECT_EQ(snd.info.samplerate, entry.sample_rate);
    // A frame holds one sample for each channel, so the channel count doesn't enter: 44100 frames
    // at 44100 Hz last one second, mono or stereo.
    double seconds = double(snd.info.frames) / snd.info.samplerate;
    EXPECT_GE(seconds, entry.min_seconds);
    EXPECT_LE(seconds, entry.max_seconds);
    std::vector<float> v = snd.samples();
    ASSERT_FALSE(v.empty());
    float peak = 0.0f;
    for (float s : v) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << "silent";
    EXPECT_LE(peak, 1.0f) << "clipped";
    if (entry.loops) {
        // A seamless loop: the step from the last frame back to the first is no bigger than the steps on
        // either side of the seam (a note may begin on the downbeat; a cut through a held sound may not).
        int ch = entry.channels;
        size_t frames = v.size() / ch;
        // The loop below reaches back to frames - 32, and the indices are unsigned, so a very
        // short sound would wrap around to a huge index.
        ASSERT_GT(frames, 128u);
        for (int c = 0; c < ch; ++c) {
            // Picks frame i of channel c out of the interleaved samples. Each channel is judged
            // alone, since neighbouring values in v belong to different channels.
            auto at = [&](size_t i) { return v[i * ch + c]; };
            float join = std::fabs(at(0) - at(frames - 1));
            float beside = 0.0f;
            for (size_t i = 1; i < 32; ++i) {
                beside = std::max(beside, std::fabs(at(i) - at(i - 1)));
                beside = std::max(beside, std::fabs(at(frames - i) - at(frames - i - 1)));
            }
            // The largest of the 31 steps on each side sets the scale: if it is 0.01, the join may
            // be up to 0.022. The constant keeps a seam in near silence from failing over tiny
            // differences.
            EXPECT_LE(join, 2.0f * beside + 0.002f) << "the loop clicks in channel " << c;
        }
    }
}

}  // namespace

// The missing-file check is an ASSERT and stops the whole test at the first gap, since nothing
// after it could be read; the shape checks mostly go on, so one run lists many mismatches.
TEST(AssetTable, EveryDeclaredFileIsWrittenInItsShape) {
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        std::string path = root_path(entry);
        ASSERT_TRUE(fs::is_regular_file(path)) << "not generated: " << path;
        EXPECT_GT(fs::file_size(path), 0u);
        EXPECT_FALSE(fs::exists(path + ".part")) << "a half-written file was left behind";
        switch (entry.format) {
            case AssetFormat::PNG:
                check_image(entry);
                break;
            case AssetFormat::SVG: {
                std::string text = read_all(path);
                // rfind with position 0 can match only at the start, which makes it a prefix test
                // that doesn't search the rest of the text.
                EXPECT_EQ(text.rfind("<svg", 0), 0u);
                EXPECT_NE(text.find("width=\"" + std::to_string(entry.width) + "\""), std::string::npos);
                EXPECT_NE(text.find("height=\"" + std::to_string(entry.height) + "\""), std::string::npos);
                break;
            }
            case AssetFormat::FRAMES: {
                // The description lists its sheets, each written beside it.
                std::string text = read_all(path);
                EXPECT_EQ(text.rfind("{\"sheets\": [", 0), 0u);
                for (const FigureAnimation& anim : entry.animations)
                    EXPECT_TRUE(fs::is_regular_file(fs::path(path).parent_path() / (anim.name + ".png")))
                        << anim.name;
                break;
            }
            case AssetFormat::JSON: {
                // The kit's catalogue names every picture of the kit with its size and foot.
                std::string text = read_all(path);
                EXPECT_EQ(text.rfind("{", 0), 0u);
                const std::string root = "assets/forest-kit/";
                for (const AssetEntry& kit : AssetTable::all()) {
                    if (kit.format != AssetFormat::PNG || kit.logical.rfind(root, 0) != 0) continue;
                    // Builds the row exactly as the catalogue must spell it, spaces included, with
                    // the key relative to the kit's root: a 64 by 32 picture a.png with its pivot
                    // at 30, 28 gives "a.png": {"size": [64, 32], "foot": [30, 28]}.
                    const std::string row = "\"" + kit.logical.substr(root.size()) + "\": {\"size\": [" +
                                            std::to_string(kit.width) + ", " + std::to_string(kit.height) +
                                            "], \"foot\": [" + std::to_string(kit.pivot_x) + ", " +
                                            std::to_string(kit.pivot_y) + "]}";
                    EXPECT_NE(text.find(row), std::string::npos) << row;
                }
                break;
            }
            case AssetFormat::TTF: {
                std::string head = read_all(path).substr(0, 4);
                // The length 4 is needed because the literal begins with a zero byte; without it
                // the string would end there and be empty.
                EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "true" || head == "OTTO");
                break;
            }
            // The formats without a case above are taken as sounds, so a new format that isn't one
            // needs its own case.
            default:
                check_sound(entry);
                break;
        }
    }
}

// Groups the raw bytes of the sound files by cue key and compares each pair within a group. A cue
// with a single file has no pair and adds only to the count.
TEST(AssetTable, VariantsOfACueAreDifferentTakes) {
    std::map<std::string, std::vector<std::string>> takes;
    for (const AssetEntry& entry : AssetTable::all())
        if (entry.family == AssetFamily::SOUND_CUE) takes[entry.key].push_back(read_all(root_path(entry)));
    EXPECT_EQ(takes.size(), 31u);  // every cue but the death sting, which has a file of its own
    for (const auto& [cue, files] : takes) {
        SCOPED_TRACE(cue);
        for (size_t a = 0; a < files.size(); ++a)
            for (size_t b = a + 1; b < files.size(); ++b) EXPECT_NE(files[a], files[b]);
    }
}

TEST(AssetTable, LogicalPathsAreUniqueAndMapToTheirFiles) {
    std::set<std::string> seen;
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        EXPECT_TRUE(seen.insert(entry.logical).second) << "declared twice";
        EXPECT_EQ(entry.logical.rfind("assets/", 0), 0u);
        // A path asked for without an extension is answered by the file of that name plus its format's.
        if (fs::path(entry.logical).has_extension()) {
            EXPECT_EQ(entry.file, entry.logical);
        } else {
            // An entry "a/b" is stored as "a/b.json" when it describes frames and as "a/b.png"
            // otherwise.
            EXPECT_EQ(entry.file, entry.logical + (entry.format == AssetFormat::FRAMES ? ".json" : ".png"));
        }
        // Compares addresses, not contents: find() must answer the very element that all() walks,
        // so neither may hand out copies.
        EXPECT_EQ(AssetTable::find(entry.logical), &entry);
    }
    EXPECT_EQ(AssetTable::find("assets/items/materials/gold.png"), nullptr);
}

// Measures small fixed windows, in picture pixels, around the points where a held tool must have
// substance. A tool redrawn at another size or angle fails here even if it looks right by itself.
TEST(AssetTable, HeldToolsKeepTheirGripAndTipWhereTheHandHoldsThem) {
    for (const AssetEntry& entry : AssetTable::all()) {
        if (entry.family != AssetFamily::BASIC_TOOL && entry.family != AssetFamily::WEAPON) continue;
        if (entry.family == AssetFamily::WEAPON && entry.key == "cleric" && entry.tier <= 2)
            continue;  // books
        SCOPED_TRACE(entry.logical);
        Surface img(root_path(entry));
        ASSERT_TRUE(img.ok());
        // The window is 9 by 9 pixels, so more than 0.2 means at least 17 of 81 are mostly opaque;
        // the tip's 12 by 13 needs only 8 of 156, since points are thin.
        EXPECT_GT(img.coverage(26, 92, 35, 101), 0.2) << "nothing to hold at the grip";
        EXPECT_GT(img.coverage(96, 14, 108, 27), 0.05) << "nothing at the tip";
        // A bow has no blade: its string runs through the grip and the tip.
        if (entry.key != "ranger") {
            EXPECT_GT(img.coverage(50, 62, 59, 71), 0.2) << "nothing at the blade's heel";
        }
    }
}

TEST(AssetTable, GeneratingAgainWritesTheSameBytes) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder, and clearing it first removes what an earlier process with the same id left.
    fs::path again = fs::temp_directory_path() / ("quorvel_assets_again_" + std::to_string(::getpid()));
    fs::remove_all(again);
    // The paths are quoted because the command goes through a shell, which would split them at
    // spaces.
    std::string command = std::string("\"") + QUORVEL_ASSET_GEN + "\" --root \"" + again.string() +
                          "\" --fonts \"" + QUORVEL_LATO_DIR + "\" --jobs 3";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both files'
        // bytes on a mismatch.
        EXPECT_TRUE(read_all(root_path(entry)) == read_all((again / entry.file).string()))
            << "differs between runs";
        // The sheets of a frames entry aren't named by its file field, so they are compared
        // separately, each found beside the description.
        for (const FigureAnimation& anim : entry.animations) {
            fs::path sheet = fs::path(entry.file).parent_path() / (anim.name + ".png");
            EXPECT_TRUE(read_all((fs::path(QUORVEL_RESOURCE_ROOT) / sheet).string()) ==
                        read_all((again / sheet).string()))
                << anim.name << " differs between runs";
        }
    }
    fs::remove_all(again);
}

TEST(AssetTable, TheForestFloorTilesRepeatWithoutASeamAndDifferInEarth) {
    const char* balanced = "assets/forest-kit/tiles/forest_tile_01_balanced.png";
    const char* earthy = "assets/forest-kit/tiles/forest_tile_02_more-earth.png";
    std::map<std::string, double> green_share;
    for (const char* logical : {balanced, earthy}) {
        SCOPED_TRACE(logical);
        const AssetEntry* entry = AssetTable::find(logical);
        ASSERT_NE(entry, nullptr);
        Surface img(root_path(*entry));
        ASSERT_TRUE(img.ok());
        int w = img.width(), h = img.height();
        // The loops below use one index for both rows and columns, which only works on a square
        // picture.
        ASSERT_EQ(w, h);
        // Difference of two pixels summed over red, green and blue, from 0 for equal colours to
        // 765 for black against white.
        auto step = [&](int x0, int y0, int x1, int y1) {
            auto a = img.rgb(x0, y0), b = img.rgb(x1, y1);
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        };
        // Across the wrap the picture changes no more than between two neighbouring columns or rows on
        // average.
        double wrap = 0, inside = 0;
        for (int i = 0; i < h; ++i) {
            wrap += step(w - 1, i, 0, i) + step(i, h - 1, i, 0);
            for (int j = 0; j + 1 < w; ++j) inside += step(j, i, j + 1, i) + step(i, j, i, j + 1);
        }
        // Each row and column has w - 1 inner neighbour pairs but one pair across the wrap, so
        // dividing makes the sums comparable. With w = 4, three inner steps are averaged to stand
        // against one wrapped step.
        inside /= w - 1;
        EXPECT_LT(wrap, inside * 1.25) << "the edges do not meet";
        double green = 0, opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto c = img.rgb(x, y);
                if (c[1] > c[0]) ++green;
                if (img.alpha(x, y) == 255) ++opaque;
            }
        EXPECT_EQ(opaque, double(w) * h) << "the floor has no holes";
        green_share[logical] = green / (double(w) * h);
    }
    // Moss where green leads red; the earthy tile shows clearly less of it.
    EXPECT_GT(green_share[balanced], green_share[earthy] + 0.1);
    EXPECT_GT(green_share[earthy], 0.1);
}

// Measures each picture's solid part inside its own columns and compares it with the foot line and
// width listed here. The numbers are in picture pixels and must change together with the drawing.
TEST(AssetTable, TheQuestsPicturesStandOnTheirFeetAndSpanTheirWidths) {
    struct Row {
        const char* logical;
        int left, right;  // the columns the picture's foot square spans
        int foot_y;
        int span;  // the width the game maps onto the drawn width
    };
    // The last picture uses only columns 128 to 191 of its file, so its foot square doesn't start
    // at 0 as the others do.
    const Row rows[] = {
        {"assets/items/legacy/item_0812.png", 0, 128, 100, 77},
        {"assets/items/quests/research.png", 0, 128, 118, 110},
        {"assets/items/legacy/item_0605.png", 0, 128, 116, 96},
        {"assets/environment/alchemist_74.png", 0, 128, 116, 112},
        {"assets/environment/alchemist_11.png", 0, 128, 116, 112},
        {"assets/doghouse.png", 128, 192, 59, 44},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logical);
        const AssetEntry* entry = AssetTable::find(row.logical);
        ASSERT_NE(entry, nullptr);
        Surface img(root_path(*entry));
        ASSERT_TRUE(img.ok());
        // The lowest mostly opaque row is the foot line (the soft ground shadow is fainter), and the
        // opaque part is about as wide as the span the game maps to its width.
        int lowest = -1, left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = row.left; x < row.right; ++x)
                if (img.alpha(x, y) > 160) {
                    // Rows are walked downward, so the last assignment leaves the lowest solid
                    // row.
                    lowest = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_NEAR(lowest, row.foot_y, 4);
        // The tolerance is an integer quarter of the span: a span of 77 allows 19 either way, so
        // 58 to 96 columns.
        EXPECT_NEAR(right - left + 1, row.span, row.span / 4);
        // Nothing is painted outside the picture's own square.
        int stray = 0;
        // Here any alpha above 0 counts, so even a faint shadow spilling into a neighbouring
        // square is caught.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                stray += (x < row.left || x >= row.right) && img.alpha(x, y) > 0;
        EXPECT_EQ(stray, 0);
    }
}

// Finds the barrel by walking outward from the pivot, half the width across and 0.65 of the height
// down. Since y grows downward, the negative angle -0.95 points up and to the right.
TEST(AssetTable, TheTurretsBarrelPointsAlongItsForwardAngleFromItsPivot) {
    const AssetEntry* entry = AssetTable::find("assets/turret.png");
    ASSERT_NE(entry, nullptr);
    Surface img(root_path(*entry));
    ASSERT_TRUE(img.ok());
    const double fx = 0.5 * img.width(), fy = 0.65 * img.height();
    // How far from the pivot the picture stays solid along a way.
    auto reach = [&](double angle) {
        int last = 0;
        for (int d = 0; d < img.width(); ++d) {
            const int x = static_cast<int>(std::lround(fx + d * std::cos(angle)));
            const int y = static_cast<int>(std::lround(fy + d * std::sin(angle)));
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) break;
            // Keeps the farthest solid sample. A clear pixel on the way doesn't end the walk; only
            // the picture's edge does.
            if (img.alpha(x, y) > 200) last = d;
        }
        return last;
    };
    // The barrel reaches far out along -0.95 rad and farther than along any other way a quarter turn off.
    const int barrel = reach(-0.95);
    EXPECT_GT(barrel, 0.38 * img.width());
    // The offsets are a quarter turn to each side and a half turn; the barrel must lead each of
    // them by more than 8 pixels, so a round base alone can't pass.
    for (double off : {1.57, 3.14, -1.57}) EXPECT_LT(reach(-0.95 + off), barrel - 8) << off;
    // The game maps 0.88 of the width to the drawn width: the solid part spans about that much.
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.alpha(x, y) > 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The tolerance allows 0.76 to 1.00 of the width: 76 to 100 columns in a picture 100 wide.
    EXPECT_NEAR(right - left + 1, 0.88 * img.width(), 0.12 * img.width());
}
