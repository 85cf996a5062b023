// Which of the window's layers is up, and which inputs they take, as the window and the page both
// follow it: each case a run of events, and what is on top and swallowed after each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/overlay_state.h"

namespace morvantis::host {
namespace {

// Asking and answered set one flag on and off. The time comes in as an argument, so a notice runs
// out in these cases only at a time event.
enum class Event { help, input, notice, asking, answered, time };

struct Step {
    Event event;
    std::uint64_t now_ms = 0;  // for a notice and for the time
};

// The top names only the uppermost layer, so the last two flags are needed to tell of a layer
// still up beneath it, such as a notice under the help.
struct After {
    OverlayKind top;
    bool swallowed;  // for an input: it closed the help
    bool slots_shown;
    bool notice_up;
};

// Plays the steps on one fresh state and looks at it after each, so the result has one entry per
// step, in the same order, and no case sees what another left.
std::vector<After> run(const std::vector<Step>& steps) {
    OverlayState state;
    std::vector<After> seen;
    for (const Step& step : steps) {
        bool swallowed = false;
        switch (step.event) {
            case Event::help:
                state.open_help();
                break;
            case Event::input:
                swallowed = state.input_closes_help();
                break;
            case Event::notice:
                state.notify("Music off", step.now_ms);
                break;
            case Event::asking:
                state.set_asking(true);
                break;
            case Event::answered:
                state.set_asking(false);
                break;
            case Event::time:
                state.expire(step.now_ms);
                break;
        }
        // A notice counts as up while its text is not empty, whatever is on top: with the help
        // opened over it, top gives help and this flag stays true until the notice expires.
        seen.push_back({state.top(), swallowed, state.slots_shown(), !state.notice().empty()});
    }
    return seen;
}

// Comparing two vectors of After needs this. A field added to After must be added here too, or a
// difference in it would pass unseen.
bool operator==(const After& a, const After& b) {
    return a.top == b.top && a.swallowed == b.swallowed && a.slots_shown == b.slots_shown &&
           a.notice_up == b.notice_up;
}

// Lets a failed comparison print its entries in words. Flags that are false are left out, so
// {slots, true, true, false} gives the layer's name followed by "swallowed slots".
std::ostream& operator<<(std::ostream& out, const After& a) {
    return out << overlay_kind_name(a.top) << (a.swallowed ? " swallowed" : "")
               << (a.slots_shown ? " slots" : "") << (a.notice_up ? " notice" : "");
}

constexpr auto none = OverlayKind::none;
constexpr auto help = OverlayKind::help;
constexpr auto notice = OverlayKind::notice;
constexpr auto slots = OverlayKind::slots;

TEST(OverlayState, SaysWhichLayerIsUpAndWhichInputsItTakes) {
    const struct {
        const char* name;
        // A notice lasts 3000 ms: given at 1000 it is up at 3999 and gone at 4000, and one given
        // at 2000 in its place is still up at 4500.
        std::vector<Step> steps;
        // Together the rows fix the order from the top down as help, notice, slots. Two rules are
        // easy to miss: the slots count as not shown under the help, and the first asking clears a
        // notice already up while a repeated one leaves it.
        std::vector<After> after;
    } cases[] = {
        {"the input that closes the help is swallowed, the next reaches the game",
         {{Event::help}, {Event::input}, {Event::input}},
         {{help, false, false, false}, {none, true, false, false}, {none, false, false, false}}},
        {"no help, no input swallowed", {{Event::input}}, {{none, false, false, false}}},
        {"a notice lasts its time and no longer",
         {{Event::notice, 1000}, {Event::time, 3999}, {Event::time, 4000}},
         {{notice, false, false, true}, {notice, false, false, true}, {none, false, false, false}}},
        {"a later notice replaces one up, and runs its own time",
         {{Event::notice, 1000}, {Event::notice, 2000}, {Event::time, 4500}, {Event::time, 5000}},
         {{notice, false, false, true},
          {notice, false, false, true},
          {notice, false, false, true},
          {none, false, false, false}}},
        {"the slots while the game asks, gone once it is answered",
         {{Event::asking}, {Event::asking}, {Event::answered}},
         {{slots, false, true, false}, {slots, false, true, false}, {none, false, false, false}}},
        {"the slots are not shown under the help, and come back when it closes",
         {{Event::asking}, {Event::help}, {Event::input}},
         {{slots, false, true, false}, {help, false, false, false}, {slots, true, true, false}}},
        {"the list takes the place of a notice up when it comes",
         {{Event::notice, 0}, {Event::asking}, {Event::time, 5000}},
         {{notice, false, false, true}, {slots, false, true, false}, {slots, false, true, false}}},
        {"a notice while the game asks is over the list, which stays once it goes",
         {{Event::asking}, {Event::notice, 0}, {Event::asking}, {Event::time, 3000}},
         {{slots, false, true, false},
          {notice, false, true, true},
          {notice, false, true, true},
          {slots, false, true, false}}},
        {"a notice outlives the answer to the prompt",
         {{Event::asking}, {Event::answered}, {Event::notice, 0}, {Event::answered}},
         {{slots, false, true, false},
          {none, false, false, false},
          {notice, false, false, true},
          {notice, false, false, true}}},
        {"the help is on top of a notice, which runs out under it",
         {{Event::notice, 0}, {Event::help}, {Event::time, 3000}, {Event::input}},
         {{notice, false, false, true},
          {help, false, false, true},
          {help, false, false, false},
          {none, true, false, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.steps), c.after) << c.name;
}

// The expiry as a caller waiting for it sees it: notice_until holds a value only while a notice is
// up, and expire is true only on the call that takes it down.
TEST(OverlayState, TellsWhenTheNoticeRunsOut) {
    OverlayState state;
    EXPECT_FALSE(state.notice_until());
    EXPECT_FALSE(state.expire(1'000'000));
    state.notify("Slot 3 written", 500);
    EXPECT_EQ(state.notice_until(), 500 + OverlayState::notice_ms);
    EXPECT_EQ(state.notice(), "Slot 3 written");
    EXPECT_FALSE(state.expire(500 + OverlayState::notice_ms - 1));
    EXPECT_TRUE(state.expire(500 + OverlayState::notice_ms));
    EXPECT_FALSE(state.notice_until());
    EXPECT_FALSE(state.expire(1'000'000));  // once only
}

}  // namespace
}  // namespace morvantis::host
