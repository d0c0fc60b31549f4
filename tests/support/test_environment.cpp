#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/message_queue.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"

namespace {

// Every test starts from the same shared state, so a failure reproduces on its own.
class ResetSharedState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Clock::set_source(nullptr);
        MessageQueue::clear();
        InputMap::clear();
        Input::get_singleton()->reset();
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetSharedState());
    return true;
}();

}  // namespace
