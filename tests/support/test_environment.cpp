#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/message_queue.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/io/file_faults.h"

namespace {

// The seed the shared generator takes before every test.
constexpr uint64_t TEST_SEED = 12345;

// Every test starts from the same shared state, so a failure reproduces on its own, and keeps its files in
// a fresh data directory of its own.
class ResetSharedState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Clock::set_source(nullptr);
        MessageQueue::clear();
        AudioServer::get_singleton()->reset();
        InputMap::clear();
        Input::get_singleton()->reset();
        Random::seed_shared(TEST_SEED);
        Log::reset();
        FileFaults::reset();
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            _data_dir = pattern;
            ::setenv("QUORVEL_DATA_DIR", _data_dir.c_str(), 1);
        }
    }
    void OnTestEnd(const testing::TestInfo&) override {
        FileFaults::reset();
        if (!_data_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_data_dir, ignored);
            _data_dir.clear();
        }
    }
    std::string _data_dir;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetSharedState());
    return true;
}();

}  // namespace
