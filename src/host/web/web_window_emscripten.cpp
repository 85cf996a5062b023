// The game in a browser tab, the window of the web build. The page (page.js) owns the canvas, the
// keyboard, the pointer events, WebAudio and the browser's storage; this side turns them into what the
// machine knows: key bytes through the shared key mapping, timer ticks, and the speaker's samples
// through the shared renderer. A save the game commits goes to the page's storage before it takes its
// slot's place, and one the storage refuses fails there as on a full disk.
//
// There is one thread. The game runs until it waits for a key; the wait suspends it (Asyncify) until
// the page reports an event or the next tick falls due, so due ticks run only while the game waits, as
// in the window and headless, and a key always comes between two ticks. The tick's clock is the audio
// stream's once the first key or click has let the page start it, a timer before that; the page holds
// it while the tab is hidden.
//
// The mouse walks the pointer as the window does (host/pointer_walk.h): a step at a time, each given
// only when the game asks for a byte, from where the game's pointer is then.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/key_mapping.h"
#include "host/pointer_walk.h"
#include "host/script_cursor.h"
#include "host/speaker_renderer.h"
#include "host/web/canvas_pixels.h"
#include "host/web/dom_keys.h"
#include "host/window.h"
#include "machine/machine.h"

// clang-format off
EM_JS(void, morvantis_page_configure, (int square, double volume, int muted), {
    Module.page.configure(square !== 0, volume, muted !== 0);
});
EM_JS(void, morvantis_page_present, (const std::uint8_t* rgba, int bytes), {
    Module.page.present(HEAPU8.subarray(rgba, rgba + bytes));
});
// The ticks due now, given how many have run: never more than a few past them, whatever the stall.
EM_JS(double, morvantis_page_ticks_due, (double ticks_run), {
    return Module.page.ticksDue(ticks_run);
});
EM_JS(double, morvantis_page_ms_to_tick, (double tick), {
    return Module.page.msToTick(tick);
});
EM_JS(void, morvantis_page_play, (const std::int16_t* samples, int count, double first_sample), {
    Module.page.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count), first_sample);
});
// An event: 0 none, 1 key down, 2 pointer moved, 3 pointer pressed. fields: modifiers (bit 0 Shift,
// 1 Ctrl, 2 Alt, 3 AltGr, 4 Num Lock), repeat, x, y (canvas pixels).
EM_JS(int, morvantis_page_next_event, (int* fields, char* code, int code_size, char* key, int key_size), {
    const e = Module.page.nextEvent();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.modifiers | 0;
    HEAP32[(fields >> 2) + 1] = e.repeat ? 1 : 0;
    HEAP32[(fields >> 2) + 2] = e.x | 0;
    HEAP32[(fields >> 2) + 3] = e.y | 0;
    stringToUTF8(e.code || "", code, code_size);
    stringToUTF8(e.key || "", key, key_size);
    return e.type;
});
EM_ASYNC_JS(void, morvantis_page_sleep, (double ms), {
    await Module.page.sleep(ms);
});
EM_JS(void, morvantis_page_game_waits, (double bytes_read), {
    Module.page.gameWaits(bytes_read);
});
EM_JS(void, morvantis_page_front_end_key, (int key), {
    Module.page.frontEndKey(key);
});
EM_JS(void, morvantis_page_game_ended, (), {
    Module.page.gameEnded();
});
// 1 when the page has kept the file the game is about to put at `path` (its bytes in `temporary`).
EM_JS(int, morvantis_page_keep_file, (const char* path, const char* temporary), {
    return Module.page.keepFile(UTF8ToString(path), UTF8ToString(temporary)) ? 1 : 0;
});
// clang-format on

namespace morvantis::host {

namespace {

constexpr std::size_t typeahead_keystrokes = 15;  // the BIOS keyboard buffer
constexpr double full_volume = 0.25;              // as the window's: room for the steps' overshoot
enum EventType { no_event = 0, key_down_event = 1, pointer_move_event = 2, pointer_press_event = 3 };

// The page's clock in whole milliseconds, as the pointer's walk counts its pace.
std::uint64_t now_ms() {
    return std::uint64_t(emscripten_get_now());
}

class WebWindowHost final : public WindowHost {
  public:
    WebWindowHost(const WindowOptions& options, KeyScript scripted)
        : options_(options), script_(std::move(scripted)) {}
    ~WebWindowHost() override { shut_down(); }

    void attach(machine::Machine& machine) override;
    void shut_down() override;
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override;
    ScriptCursor& script() override { return script_; }
    void set_pointer_view(PointerView view) override { view_ = std::move(view); }
    // The page speaks nothing: spoken texts are the desktop window's, through espeak-ng.
    void speak(SpokenText) override {}
    // A published comic's files do not change under its page, so nothing asks for a reload.
    void set_reload_handler(ReloadHandler) override {}

  private:
    void run_due_ticks();
    void render_sound();
    void take_events();
    void take_keystroke(const KeyBytes& key);
    void handle_mouse(int x, int y, bool clicked);
    bool walk_step_due() const;
    void present();
    machine::KeyWait deliver(std::uint8_t byte);

    WindowOptions options_;
    ScriptCursor script_;
    std::optional<std::uint64_t> wait_until_;
    machine::Machine* machine_ = nullptr;
    bool shut_ = false;

    SpeakerRenderer renderer_{audio_sample_rate_hz, full_volume};
    std::vector<std::int16_t> samples_;
    CanvasPixels canvas_;
    bool screen_changed_ = true;

    KeyTranslator translator_;
    std::deque<KeyBytes> typed_;
    std::optional<std::uint8_t> second_byte_;
    PointerView view_;
    PointerWalk walk_;
    double bytes_read_ = 0;
};

void WebWindowHost::attach(machine::Machine& machine) {
    machine_ = &machine;
    machine.host = this;
    morvantis_page_configure(options_.aspect == WindowAspect::square ? 1 : 0,
                             std::clamp(options_.volume_percent, 0, 100) / 100.0, options_.mute ? 1 : 0);
    machine.speaker.set_listener([this](const machine::SpeakerChange& change) { renderer_.push(change); });
    // The saved games outlive the tab in the browser's storage; a save it refuses fails as on a full disk.
    machine.dos.set_replacement_keeper([](const char* path, const char* temporary) {
        return morvantis_page_keep_file(path, temporary) != 0;
    });
}

void WebWindowHost::shut_down() {
    if (shut_) return;
    shut_ = true;
    if (machine_ != nullptr) {
        machine_->speaker.set_listener(nullptr);
        machine_->dos.set_replacement_keeper({});
        present();
    }
    morvantis_page_game_ended();
}

void WebWindowHost::run_due_ticks() {
    const auto due = std::uint64_t(morvantis_page_ticks_due(double(machine_->timer.ticks_elapsed())));
    while (machine_->timer.ticks_elapsed() < due) machine_->timer.tick();
    render_sound();
}

void WebWindowHost::render_sound() {
    // Every change up to now is known, and the next one can come no earlier than now: the speaker
    // changes only at the game's work, which happens at the current tick's time.
    const std::uint64_t now = machine_->timer.now_cycles();
    if (now < renderer_.lookahead_cycles()) return;
    const std::uint64_t first = renderer_.samples_rendered();
    samples_.clear();
    renderer_.render_until(now - renderer_.lookahead_cycles(), samples_);
    if (!samples_.empty()) morvantis_page_play(samples_.data(), int(samples_.size()), double(first));
}

void WebWindowHost::present() {
    if (!screen_changed_ || machine_ == nullptr) return;
    screen_changed_ = false;
    canvas_.update(machine_->ega);
    morvantis_page_present(canvas_.rgba().data(), int(canvas_.rgba().size()));
}

machine::KeyWait WebWindowHost::deliver(std::uint8_t byte) {
    screen_changed_ = true;
    ++bytes_read_;
    return machine::KeyWait{machine::KeyWait::Kind::byte, byte};
}

machine::KeyWait WebWindowHost::wait_key_byte() {
    for (;;) {
        run_due_ticks();
        take_events();
        if (const KeyToken* token = script_.next()) {
            if (token->kind == KeyToken::Kind::byte) {
                script_.advance();
                return deliver(token->byte);
            }
            if (!wait_until_) wait_until_ = machine_->timer.ticks_elapsed() + token->ticks;
            if (machine_->timer.ticks_elapsed() >= *wait_until_) {
                wait_until_.reset();
                script_.advance();
                continue;
            }
        } else if (second_byte_) {
            const std::uint8_t scan = *second_byte_;
            second_byte_.reset();
            return deliver(scan);
        } else if (!typed_.empty()) {
            const KeyBytes key = typed_.front();
            typed_.pop_front();
            if (key.count == 2) second_byte_ = key.bytes[1];
            return deliver(key.bytes[0]);
        } else if (walk_step_due()) {
            if (const std::optional<KeyBytes> step = walk_.next(view_.cell(), now_ms()))
                typed_.push_back(*step);
            continue;
        }
        present();
        morvantis_page_game_waits(bytes_read_);
        const double next_tick = double(machine_->timer.ticks_elapsed() + 1);
        double sleep_ms = morvantis_page_ms_to_tick(next_tick);
        if (walk_.walking() && view_.cell)
            sleep_ms = std::min(sleep_ms, double(walk_.next_step_ms()) - emscripten_get_now());
        morvantis_page_sleep(std::max(sleep_ms, 0.0));
    }
}

bool WebWindowHost::walk_step_due() const {
    return walk_.walking() && view_.cell && now_ms() >= walk_.next_step_ms();
}

void WebWindowHost::flush_keys() {
    take_events();
    typed_.clear();
    second_byte_.reset();
}

void WebWindowHost::take_events() {
    std::array<int, 4> fields{};
    std::array<char, 32> code{};
    std::array<char, 32> key{};
    for (;;) {
        const int type = morvantis_page_next_event(fields.data(), code.data(), int(code.size()), key.data(),
                                                   int(key.size()));
        if (type == no_event) return;
        if (type == pointer_move_event || type == pointer_press_event) {
            handle_mouse(fields[2], fields[3], type == pointer_press_event);
            continue;
        }
        walk_.cancel();  // a key ends the mouse's walk, as in the window
        KeyPress press;
        press.position = key_position_from_code(code.data());
        press.layout_character = character_of_key_name(key.data());
        press.modifiers.shift = (fields[0] & 1) != 0;
        press.modifiers.ctrl = (fields[0] & 2) != 0;
        press.modifiers.alt = (fields[0] & 4) != 0;
        press.modifiers.alt_gr = (fields[0] & 8) != 0;
        press.modifiers.num_lock = (fields[0] & 16) != 0;
        press.repeat = fields[1] != 0;
        const KeyDownResult result = translator_.key_down(press);
        if (result.front_end != FrontEndKey::none) morvantis_page_front_end_key(int(result.front_end));
        if (result.key.count > 0) take_keystroke(result.key);
        if (press.layout_character != 0)
            for (const KeyBytes& typed : translator_.text_input(key.data())) take_keystroke(typed);
    }
}

void WebWindowHost::take_keystroke(const KeyBytes& key) {
    if (typed_.size() < typeahead_keystrokes) typed_.push_back(key);
}

// The page reports a mouse's move over the canvas only when it moved on the desktop, and a press of
// its left button or of a finger there; each at a pixel of the 640 x 200 screen.
void WebWindowHost::handle_mouse(int x, int y, bool clicked) {
    if (!options_.mouse || !view_.cell_at) return;
    const PointerCell cell = view_.cell_at(x, y);
    if (clicked)
        walk_.click(cell);
    else
        walk_.aim(cell);
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options, KeyScript scripted_keys,
                                             std::string&) {
    return std::make_unique<WebWindowHost>(options, std::move(scripted_keys));
}

}  // namespace morvantis::host
