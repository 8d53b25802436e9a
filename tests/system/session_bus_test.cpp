// Where no session bus runs the program must not start one; wherever a bus can be found, it is
// left for the accessibility bridge to find.
#include "system/session_bus.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct BusCase {
    const char* name;
    bool addressInEnvironment;
    bool userBusExists;
    bool registeredOnDisplay;
    bool onlyAutolaunch;  // the expected decision
    bool displayAsked;    // whether the display had to be asked
};

void PrintTo(const BusCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionBusDecision : public ::testing::TestWithParam<BusCase> {};

TEST_P(SessionBusDecision, AsksTheDisplayOnlyWhenNothingElseFindsABus) {
    const BusCase& c = GetParam();
    bool asked = false;
    session_bus::Clues clues;
    clues.addressInEnvironment = c.addressInEnvironment;
    clues.userBusExists = c.userBusExists;
    clues.mayBeRegisteredOnDisplay = [&] {
        asked = true;
        return c.registeredOnDisplay;
    };
    EXPECT_EQ(session_bus::OnlyAutolaunchWouldFindABus(clues), c.onlyAutolaunch);
    EXPECT_EQ(asked, c.displayAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Clues, SessionBusDecision,
    ::testing::Values(BusCase{"NoBusAnywhere", false, false, false, true, true},
                      BusCase{"AddressInEnvironment", true, false, false, false, false},
                      BusCase{"UserBusInRuntimeFolder", false, true, false, false, false},
                      BusCase{"BothAndNoDisplayBus", true, true, false, false, false},
                      BusCase{"RegisteredOnDisplay", false, false, true, false, true}),
    [](const ::testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

}  // namespace
