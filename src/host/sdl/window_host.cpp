// The window front end: the game's key waits pump SDL's events, so the main thread sleeps in
// SDL_WaitEvent whenever the game waits and never polls; the tick and the sound (sdl_tick.h) and the
// pads (sdl_pads.h) have their own files. Every key byte goes through the key funnel the page shares
// (host/key_funnel.h).
//
// Supports: a resizable window and fullscreen, the keyboard, the mouse's walk, game pads, --speak,
// --reload, F12 screenshots, Ctrl+M, the pause in the background. Depends on SDL2 and, for
// --speak, espeak-ng. Lacks: nothing of the game; the window's own latency report is a measuring aid.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/build_problem_panel.h"
#include "host/hotspot_hints.h"
#include "host/key_funnel.h"
#include "host/mouse_moves.h"
#include "host/music_key_watch.h"
#include "host/overlay.h"
#include "host/overlay_state.h"
#include "host/player_places.h"
#include "host/reload_watch.h"
#include "host/screen_dump.h"
#include "host/sdl/latency_probe.h"
#include "host/sdl/sdl_pads.h"
#include "host/sdl/sdl_screen.h"
#include "host/sdl/sdl_tick.h"
#include "host/slot_watch.h"
#include "host/window.h"
#include "host/window_settings.h"
#include "machine/machine.h"

namespace morvantis::host {

namespace {

static_assert(int(KeyPosition::a) == SDL_SCANCODE_A && int(KeyPosition::z) == SDL_SCANCODE_Z);
static_assert(int(KeyPosition::digit_1) == SDL_SCANCODE_1 && int(KeyPosition::digit_0) == SDL_SCANCODE_0);
static_assert(int(KeyPosition::enter) == SDL_SCANCODE_RETURN &&
              int(KeyPosition::backslash) == SDL_SCANCODE_BACKSLASH);
static_assert(int(KeyPosition::f1) == SDL_SCANCODE_F1 && int(KeyPosition::f12) == SDL_SCANCODE_F12);
static_assert(int(KeyPosition::insert) == SDL_SCANCODE_INSERT && int(KeyPosition::up) == SDL_SCANCODE_UP);
static_assert(int(KeyPosition::keypad_divide) == SDL_SCANCODE_KP_DIVIDE);
static_assert(int(KeyPosition::keypad_1) == SDL_SCANCODE_KP_1 &&
              int(KeyPosition::keypad_0) == SDL_SCANCODE_KP_0);
static_assert(int(KeyPosition::keypad_period) == SDL_SCANCODE_KP_PERIOD);

KeyPress key_press_from(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    KeyPress press;
    press.position = KeyPosition(std::uint16_t(key.scancode));
    if ((key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym > 0) press.layout_character = char32_t(key.sym);
    press.modifiers.shift = (key.mod & KMOD_SHIFT) != 0;
    press.modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
    press.modifiers.alt = (key.mod & KMOD_LALT) != 0;
    press.modifiers.alt_gr = (key.mod & (KMOD_RALT | KMOD_MODE)) != 0;
    press.modifiers.num_lock = (key.mod & KMOD_NUM) != 0;
    press.repeat = event.repeat != 0;
    return press;
}

std::optional<WindowChange> window_change_from(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_MOVED:
            return WindowChange::moved;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return WindowChange::resized;
        case SDL_WINDOWEVENT_ENTER:
            return WindowChange::mouse_entered;
        case SDL_WINDOWEVENT_LEAVE:
            return WindowChange::mouse_left;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowChange::focus_gained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowChange::focus_lost;
        case SDL_WINDOWEVENT_EXPOSED:
            return WindowChange::exposed;
        default:
            return std::nullopt;
    }
}

class SdlWindowHost final : public WindowHost, private KeyClock {
  public:
    SdlWindowHost(const WindowOptions& options, KeyScript scripted)
        : options_(options), keys_(std::move(scripted)), hints_(options.hints) {}
    ~SdlWindowHost() override {
        shut_down();
        SDL_Quit();
    }

    bool start(std::string& error);
    void attach(machine::Machine& machine) override;
    void set_pointer_view(PointerView view) override { keys_.set_pointer_view(std::move(view)); }
    void set_slot_view(SlotView view) override { slot_view_ = std::move(view); }
    void speak(SpokenText text) override { tick_->say(std::move(text.text), text.new_page); }
    void shut_down() override;
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override;
    ScriptCursor& script() override { return keys_.script(); }
    std::uint64_t ticks_counted() override { return tick_->gate().ticks(); }
    void set_reload_handler(ReloadHandler handler) override { reload_ = std::move(handler); }

  private:
    std::uint64_t ticks() override {
        tick_->wake_on_tick(true);
        return tick_->gate().ticks();
    }
    std::uint64_t now_ms() override { return SDL_GetTicks64(); }

    void wait_for_events(bool until_tick, std::optional<Uint64> until_ms);
    void handle(const SDL_Event& event);
    void handle_window(const SDL_WindowEvent& event);
    void handle_mouse(int x, int y, bool clicked);
    void front_end_key(FrontEndKey key);
    void show_title();
    // The build's problem over the game while the build leaves one (host/build_problem_panel.h).
    void show_build_problem();
    machine::KeyWait deliver(std::uint8_t byte);
    void reload_if_asked();
    // The slots listed while the game asks for one, and the notice of a slot written.
    void follow_slots();
    // A notice over the game for a few seconds (host/overlay.h).
    void notify(std::string text);
    void show_overlay();
    // Keeps a choice the player made in the window for the next run.
    void keep(void (*change)(WindowOptions&, bool), bool value);

    WindowOptions options_;
    KeyFunnel keys_;

    machine::Machine* machine_ = nullptr;
    std::unique_ptr<SdlScreen> screen_;
    bool redraw_needed_ = false;
    bool closed_ = false;
    bool shut_ = false;

    std::unique_ptr<SdlTick> tick_;
    std::unique_ptr<SdlPads> pads_;
    LatencyProbe latency_;

    ReloadHandler reload_;
    bool reload_by_hand_ = false;    // F5
    bool reload_announced_ = false;  // the watch's event came
    std::string reload_problem_;     // shown in the title until a reload succeeds
    std::string build_problem_;      // shown over the game until a build has none
    Uint32 reload_event_ = 0;
    ReloadWatch watch_;

    bool cursor_hidden_ = false;
    MouseMoves mouse_moves_;
    HotspotHints hints_;

    WindowOptions kept_;  // the settings file's choices, as the player leaves them

    OverlayLayer layer_{options_.aspect};
    OverlayState overlay_;
    MusicKeyWatch music_keys_;  // F1 or F2 reached the game: its tune may have switched
    SlotView slot_view_;
    SlotWatch slots_;
};

void SdlWindowHost::notify(std::string text) {
    overlay_.notify(std::move(text), SDL_GetTicks64());
    show_overlay();
}

void SdlWindowHost::keep(void (*change)(WindowOptions&, bool), bool value) {
    if (options_.settings_file.empty()) return;
    change(kept_, value);
    std::string error;
    if (!save_window_settings(options_.settings_file, kept_, error))
        std::fprintf(stderr, "morvantis: settings not kept: %s: %s\n", options_.settings_file.c_str(),
                     error.c_str());
}

void SdlWindowHost::show_overlay() {
    layer_.clear();
    bool anything = !build_problem_.empty();
    draw_build_problem(layer_, build_problem_);
    if (overlay_.slots_shown()) {
        draw_slot_list(layer_, *slots_.prompt(), slots_.slots());
        anything = true;
    }
    if (overlay_.help()) {
        draw_help(layer_, options_, tick_->muted(), hints_.on());
        anything = true;
    }
    if (!overlay_.notice().empty()) {
        draw_notice(layer_, overlay_.notice());
        anything = true;
    }
    if (anything || screen_->overlay_shown()) screen_->set_overlay(anything ? &layer_ : nullptr);
}

void SdlWindowHost::follow_slots() {
    const auto keep = [](const std::string& path, const std::string& bytes) {
        std::string error;
        if (write_sidecar_file(path, bytes, error)) return true;
        std::fprintf(stderr, "morvantis: the slot's picture not kept: %s: %s\n", path.c_str(), error.c_str());
        return false;
    };
    const SlotWatch::Change change = slots_.game_waits(slot_view_, machine_->dos, std::time(nullptr), keep);
    overlay_.set_asking(slots_.prompt().has_value());
    if (change.written) {
        notify("Slot " + std::to_string(*change.written) + " written");
    } else if (change.prompt_changed) {
        show_overlay();
    }
}

void SdlWindowHost::reload_if_asked() {
    if (!(reload_by_hand_ || reload_announced_) || !reload_ || keys_.inside_key()) return;
    const std::set<std::string> changed = watch_.take();
    const bool by_hand = reload_by_hand_;
    show_title();  // the build's problem, which may be all that changed
    show_build_problem();
    if (!by_hand && changed.empty()) {
        reload_announced_ = false;
        return;
    }
    // The game's work on the reload holds the tick back, as its work on a key does.
    tick_->gate().game_works();
    const ReloadAnswer answer = reload_(by_hand ? std::set<std::string>{} : changed);
    tick_->gate().game_waits();
    if (answer.outcome == ReloadAnswer::Outcome::later) {
        watch_.put_back(changed);
        return;
    }
    reload_by_hand_ = false;
    reload_announced_ = false;
    if (answer.outcome == ReloadAnswer::Outcome::ignored) return;
    // The page drawn again covers a slot prompt the game still waits in; the list over it stays.
    if (answer.outcome == ReloadAnswer::Outcome::reloaded) slots_.page_redrawn();
    reload_problem_ = answer.outcome == ReloadAnswer::Outcome::refused ? answer.problem : "";
    if (!reload_problem_.empty())
        std::fprintf(stderr, "morvantis: not reloaded: %s\n", reload_problem_.c_str());
    show_title();
    screen_->show(machine_->ega);
    if (reload_problem_.empty())
        std::fprintf(stderr, "morvantis: reloaded, the page shows the files as they are\n");
}

bool SdlWindowHost::start(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; only a user who asks for one by
    // SDL_VIDEODRIVER gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        error = "no display to open a window on";
        return false;
    }
    screen_ = SdlScreen::open(options_, error);
    if (!screen_) return false;
    const Uint32 tick_event = SDL_RegisterEvents(1);
    tick_ = std::make_unique<SdlTick>(options_, tick_event);
    pads_ = std::make_unique<SdlPads>(tick_event);
    reload_event_ = SDL_RegisterEvents(1);
    if (!options_.reload_directory.empty()) {
        const auto announce = [event_type = reload_event_] {
            SDL_Event event{};
            event.type = event_type;
            SDL_PushEvent(&event);
        };
        if (!watch_.start(options_.reload_directory, announce, error)) return false;
    }
    hints_ = HotspotHints(options_.hints);
    keys_.set_remaps(options_.keys);
    if (!options_.settings_file.empty()) {
        std::vector<std::string> warnings;  // said when the program read the file
        kept_ = load_window_settings(options_.settings_file, {}, warnings);
    }
    tick_->open_audio();
    pads_->start(*tick_);
    show_title();
    show_build_problem();
    SDL_StartTextInput();
    return true;
}

void SdlWindowHost::attach(machine::Machine& machine) {
    machine_ = &machine;
    machine.host = this;
    screen_->show(machine.ega);
    tick_->start(machine);
    machine.dos.set_replacement_keeper([this](const char* path, const char* temporary) {
        slots_.committing(path, temporary);
        return true;
    });
}

void SdlWindowHost::shut_down() {
    if (shut_) return;
    shut_ = true;
    if (machine_ != nullptr) machine_->dos.set_replacement_keeper({});
    watch_.stop();
    // The tick stops first, so nothing reaches into the machine once this returns.
    if (pads_) pads_->stop();
    if (tick_) tick_->stop();
    latency_.report();
    screen_.reset();
}

void SdlWindowHost::show_title() {
    // A game paused in the background says so where the player sees it from elsewhere: the task bar.
    std::string title = "Morvantis";
    if (tick_->paused())
        title += tick_->muted() ? " (paused; muted: Ctrl+M)" : " (paused)";
    else if (tick_->muted())
        title += " (muted: Ctrl+M)";
    if (!reload_problem_.empty()) title += " - not reloaded: " + reload_problem_;
    if (const std::string built = watch_.build_problem(); !built.empty()) title += " - build: " + built;
    screen_->set_title(title);
}

void SdlWindowHost::show_build_problem() {
    std::string problem = watch_.build_problem();
    if (problem == build_problem_) return;
    build_problem_ = std::move(problem);
    show_overlay();
}

machine::KeyWait SdlWindowHost::deliver(std::uint8_t byte) {
    music_keys_.byte_given(byte);
    slots_.byte_given(byte, machine_->ega);
    tick_->gate().game_works();
    return machine::KeyWait{machine::KeyWait::Kind::byte, byte};
}

machine::KeyWait SdlWindowHost::wait_key_byte() {
    tick_->gate().game_waits();
    latency_.presenting();
    const PointerView& view = keys_.pointer_view();
    if (music_keys_.take_given() && view.music_on) {
        notify(MusicKeyWatch::notice(view.music_on()));
    }
    follow_slots();
    const bool outline_changed = hints_.follow(view) && screen_->set_outline(hints_.shown());
    const bool presented = screen_->show(machine_->ega);
    if (!presented && outline_changed) screen_->redraw();
    latency_.game_waits(presented, keys_.inside_key());
    for (;;) {
        if (closed_) return machine::KeyWait{machine::KeyWait::Kind::closed, 0};
        reload_if_asked();
        const KeyStep step = keys_.next(*this);
        if (step.kind == KeyStep::Kind::byte) {
            tick_->wake_on_tick(false);
            return deliver(step.byte);
        }
        wait_for_events(step.until_tick, step.until_ms);
    }
}

void SdlWindowHost::flush_keys() {
    // What an open pad did up to now is flushed too, as a key typed ahead is.
    pads_->update_now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    keys_.flush();
}

void SdlWindowHost::wait_for_events(bool until_tick, std::optional<Uint64> until_ms) {
    tick_->wake_on_tick(until_tick);
    const std::optional<Uint64> notice_until = overlay_.notice_until();
    if (notice_until && (!until_ms || *notice_until < *until_ms)) until_ms = notice_until;
    SDL_Event event;
    // SDL turns SIGTERM or SIGINT into a quit when it next looks at its events, but a signal taken by
    // another of the process's threads (the audio's, the timer's) wakes no wait: with the tick paused
    // and nothing else arriving, the window would sleep through it. So it looks at least this often.
    constexpr Uint64 longest_wait_ms = 250;
    const Uint64 now = SDL_GetTicks64();
    const Uint64 wait_ms =
        until_ms ? (*until_ms > now ? std::min(*until_ms - now, longest_wait_ms) : 0) : longest_wait_ms;
    const int got = SDL_WaitEventTimeout(&event, int(wait_ms));
    if (got) {
        handle(event);
        while (SDL_PollEvent(&event)) handle(event);
    }
    tick_->wake_on_tick(false);
    if (overlay_.expire(SDL_GetTicks64())) show_overlay();
    if (redraw_needed_) {
        redraw_needed_ = false;
        screen_->redraw();
    }
}

void SdlWindowHost::handle(const SDL_Event& event) {
    if (pads_->handle(event, keys_)) return;
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            handle_window(event.window);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) handle_mouse(event.motion.x, event.motion.y, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (overlay_.input_closes_help()) {
                show_overlay();
                break;
            }
            if (event.button.button == SDL_BUTTON_LEFT) handle_mouse(event.button.x, event.button.y, true);
            break;
        case SDL_KEYDOWN: {
            latency_.key_event();
            if (overlay_.input_closes_help()) {
                // The key that closes the help is the window's: nothing of it reaches the game.
                keys_.drop_text();
                show_overlay();
                break;
            }
            const FrontEndKey front_end = keys_.key_down(key_press_from(event.key));
            if (front_end != FrontEndKey::none) front_end_key(front_end);
            break;
        }
        case SDL_TEXTINPUT:
            keys_.text_input(event.text.text);
            break;
        default:
            if (reload_event_ != 0 && event.type == reload_event_) reload_announced_ = true;
            break;
    }
}

void SdlWindowHost::handle_window(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
    if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        redraw_needed_ = true;
    if (const std::optional<WindowChange> change = window_change_from(event.event))
        mouse_moves_.window(*change);
    if (event.event == SDL_WINDOWEVENT_LEAVE && cursor_hidden_) {
        SDL_ShowCursor(SDL_ENABLE);
        cursor_hidden_ = false;
    }
    if (options_.pause_on_focus_loss && !shut_) {
        const bool paused = tick_->paused();
        if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) tick_->set_paused(true);
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) tick_->set_paused(false);
        if (tick_->paused() != paused) show_title();
    }
}

void SdlWindowHost::handle_mouse(int x, int y, bool clicked) {
    if (!options_.mouse || !keys_.pointer_view().cell_at) return;
    const std::optional<std::pair<int, int>> pixel = screen_->screen_pixel_at(x, y);
    // The game draws its own pointer; the system's would only hide what lies under it.
    if (pixel.has_value() == !cursor_hidden_) {
        cursor_hidden_ = pixel.has_value();
        SDL_ShowCursor(cursor_hidden_ ? SDL_DISABLE : SDL_ENABLE);
    }
    // A window opened, moved, resized or switched to fullscreen under a resting mouse is no move of the
    // player's (host/mouse_moves.h).
    const bool moved = mouse_moves_.seen_at(x, y);
    if (pixel && (moved || clicked)) keys_.mouse(pixel->first, pixel->second, clicked);
}

void SdlWindowHost::front_end_key(FrontEndKey key) {
    switch (key) {
        case FrontEndKey::toggle_fullscreen:
            // SDL puts the mouse back where it was in the window, as a motion that comes after this.
            mouse_moves_.window(WindowChange::fullscreen_switched);
            screen_->toggle_fullscreen();
            keep([](WindowOptions& o, bool on) { o.fullscreen = on; }, screen_->fullscreen());
            break;
        case FrontEndKey::screenshot: {
            if (machine_ == nullptr) break;
            std::string error;
            const std::string path = free_screenshot_path(
                screenshot_folder([](const char* name) -> const char* { return std::getenv(name); }), error);
            if (!path.empty() && write_shown_png(machine_->ega, options_.aspect, path, error)) {
                std::fprintf(stderr, "morvantis: screenshot %s\n", path.c_str());
                notify("Screenshot: " + path);
            } else {
                std::fprintf(stderr, "morvantis: %s\n", error.c_str());
                notify("No screenshot: " + error);
            }
            break;
        }
        case FrontEndKey::toggle_mute:
            tick_->toggle_mute();
            keep([](WindowOptions& o, bool on) { o.mute = on; }, tick_->muted());
            show_title();
            break;
        case FrontEndKey::reload:
            reload_by_hand_ = true;
            break;
        case FrontEndKey::toggle_hints:
            hints_.toggle(keys_.pointer_view());
            keep([](WindowOptions& o, bool on) { o.hints = on; }, hints_.on());
            if (screen_->set_outline(hints_.shown())) screen_->redraw();
            break;
        case FrontEndKey::help:
            overlay_.open_help();
            show_overlay();
            break;
        case FrontEndKey::none:
            break;
    }
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options, KeyScript scripted_keys,
                                             std::string& error) {
    auto host = std::make_unique<SdlWindowHost>(options, std::move(scripted_keys));
    if (!host->start(error)) return nullptr;
    return host;
}

}  // namespace morvantis::host
