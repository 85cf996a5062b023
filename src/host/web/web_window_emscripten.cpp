// The game in a browser tab, the window of the web build. The page (page.js) owns the canvas, the
// keyboard, the touch bar, the pointer events, the Gamepad API, WebAudio and the browser's storage;
// this side turns them into what the machine knows: key bytes through the key funnel the window
// shares (host/key_funnel.h: the script, the typed-ahead keys, the pad's keys, the mouse's walk),
// timer ticks, and the speaker's samples through the shared renderer. H outlines the hotspot under
// the pointer as in the window (host/hotspot_hints.h); the page draws the outline over the canvas.
// A save the game commits goes to the page's storage before it takes its slot's place, and one the
// storage refuses fails there as on a full disk.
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
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/hotspot_hints.h"
#include "host/key_funnel.h"
#include "host/music_key_watch.h"
#include "host/overlay.h"
#include "host/overlay_state.h"
#include "host/player_options.h"
#include "host/slot_watch.h"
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
// An event: 0 none, 1 key down, 2 pointer moved, 3 pointer pressed, 4 a pad's button, 5 a pad's left
// stick, 6 the last pad gone. fields: modifiers (bit 0 Shift, 1 Ctrl, 2 Alt, 3 AltGr, 4 Num Lock),
// repeat, x, y (canvas pixels; for a button its standard number and 1 down, 0 up; for the stick the
// axis, 0 x or 1 y, and its value of -32768 to 32767).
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
// The hotspot to outline (screen pixels, edges inclusive), or none when `shown` is 0.
EM_JS(void, morvantis_page_outline, (int shown, int x1, int y1, int x2, int y2), {
    Module.page.outline(shown !== 0 ? { x1, y1, x2, y2 } : null);
});
// H switched the hints; the page keeps the choice for the next visit.
EM_JS(void, morvantis_page_hints_switched, (int on), {
    Module.page.hintsSwitched(on !== 0);
});
EM_JS(void, morvantis_page_game_ended, (), {
    Module.page.gameEnded();
});
// 1 when the page has kept the file the game is about to put at `path` (its bytes in `temporary`).
EM_JS(int, morvantis_page_keep_file, (const char* path, const char* temporary), {
    return Module.page.keepFile(UTF8ToString(path), UTF8ToString(temporary)) ? 1 : 0;
});
// The window's layer over the canvas (0xRRGGBBAA bytes, `width` x `height`), or none when `bytes` is
// 0; after `hide_after_ms` (when above 0) the page takes it away by itself. `name` is the layer's, as
// the page reports it to its tests.
EM_JS(void, morvantis_page_overlay,
      (const std::uint8_t* rgba, int bytes, int width, int height, double hide_after_ms, const char* name), {
    Module.page.overlay(bytes > 0 ? HEAPU8.subarray(rgba, rgba + bytes) : null, width, height, hide_after_ms,
                        UTF8ToString(name));
});
// clang-format on

namespace morvantis::host {

namespace {

enum EventType {
    no_event = 0,
    key_down_event = 1,
    pointer_move_event = 2,
    pointer_press_event = 3,
    pad_button_event = 4,
    pad_stick_event = 5,
    pad_removed_event = 6,
};

KeyPress key_press_from(const std::array<int, 4>& fields, const char* code, const char* key) {
    KeyPress press;
    press.position = key_position_from_code(code);
    press.layout_character = character_of_key_name(key);
    press.modifiers.shift = (fields[0] & 1) != 0;
    press.modifiers.ctrl = (fields[0] & 2) != 0;
    press.modifiers.alt = (fields[0] & 4) != 0;
    press.modifiers.alt_gr = (fields[0] & 8) != 0;
    press.modifiers.num_lock = (fields[0] & 16) != 0;
    press.repeat = fields[1] != 0;
    return press;
}

class WebWindowHost final : public WindowHost, private KeyClock {
  public:
    WebWindowHost(const WindowOptions& options, KeyScript scripted)
        : options_(options), keys_(std::move(scripted)), hints_(options.hints) {}
    ~WebWindowHost() override { shut_down(); }

    void attach(machine::Machine& machine) override;
    void shut_down() override;
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override;
    ScriptCursor& script() override { return keys_.script(); }
    std::uint64_t ticks_counted() override { return machine_->timer.ticks_elapsed(); }
    void set_pointer_view(PointerView view) override { keys_.set_pointer_view(std::move(view)); }
    void set_slot_view(SlotView view) override { slot_view_ = std::move(view); }
    // The page speaks nothing: spoken texts are the desktop window's, through espeak-ng.
    void speak(SpokenText) override {}
    // A published comic's files do not change under its page, so nothing asks for a reload.
    void set_reload_handler(ReloadHandler) override {}

  private:
    std::uint64_t ticks() override { return machine_->timer.ticks_elapsed(); }
    std::uint64_t now_ms() override { return std::uint64_t(emscripten_get_now()); }

    void run_due_ticks();
    void render_sound();
    void take_events();
    void present();
    void show_outline();
    // The slots listed while the game asks for one, and the notice of a slot written, as the window
    // shows them (host/overlay.h).
    void follow_slots();
    // A notice over the canvas for a few seconds.
    void notify(std::string text);
    // The layer on top (host/overlay_state.h), or nothing over the canvas.
    void show_overlay();
    void front_end_key(FrontEndKey key);
    machine::KeyWait deliver(std::uint8_t byte);

    WindowOptions options_;
    KeyFunnel keys_;
    machine::Machine* machine_ = nullptr;
    bool shut_ = false;

    SpeakerRenderer renderer_{audio_sample_rate_hz, full_volume};
    std::vector<std::int16_t> samples_;
    CanvasPixels canvas_;
    bool screen_changed_ = true;
    HotspotHints hints_;

    double bytes_read_ = 0;
    SlotView slot_view_;
    SlotWatch slots_;
    MusicKeyWatch music_keys_;  // F1 or F2 reached the game: its tune may have switched
    OverlayState overlay_;
    bool muted_ = options_.mute;  // as the page's Ctrl+M leaves it
    OverlayLayer layer_{options_.aspect};
    std::vector<std::uint8_t> layer_rgba_;
};

void WebWindowHost::attach(machine::Machine& machine) {
    machine_ = &machine;
    machine.host = this;
    morvantis_page_configure(options_.aspect == WindowAspect::square ? 1 : 0,
                             std::clamp(options_.volume_percent, 0, 100) / 100.0, options_.mute ? 1 : 0);
    machine.speaker.set_listener([this](const machine::SpeakerChange& change) { renderer_.push(change); });
    // The saved games outlive the tab in the browser's storage; a save it refuses fails as on a full disk.
    machine.dos.set_replacement_keeper([this](const char* path, const char* temporary) {
        if (morvantis_page_keep_file(path, temporary) == 0) return false;
        slots_.committing(path, temporary);
        return true;
    });
}

void WebWindowHost::shut_down() {
    if (shut_) return;
    shut_ = true;
    if (machine_ != nullptr) {
        machine_->speaker.set_listener(nullptr);
        machine_->dos.set_replacement_keeper({});
        present();
        morvantis_page_overlay(nullptr, 0, 0, 0, 0, "none");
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

void WebWindowHost::notify(std::string text) {
    overlay_.notify(std::move(text), std::uint64_t(emscripten_get_now()));
    show_overlay();
}

void WebWindowHost::show_overlay() {
    const OverlayKind kind = overlay_.top();
    layer_.clear();
    double hide_after_ms = 0;
    switch (kind) {
        case OverlayKind::none:
            morvantis_page_overlay(nullptr, 0, 0, 0, 0, overlay_kind_name(kind));
            return;
        case OverlayKind::help:
            draw_help(layer_, options_, muted_, hints_.on(), true);
            break;
        case OverlayKind::notice:
            draw_notice(layer_, overlay_.notice());
            hide_after_ms = std::max(1.0, double(*overlay_.notice_until()) - emscripten_get_now());
            break;
        case OverlayKind::slots:
            draw_slot_list(layer_, *slots_.prompt(), slots_.slots());
            break;
    }
    layer_rgba_.resize(layer_.pixels().size() * 4);
    for (std::size_t i = 0; i < layer_.pixels().size(); ++i) {
        const std::uint32_t argb = layer_.pixels()[i];
        layer_rgba_[4 * i] = std::uint8_t(argb >> 16);
        layer_rgba_[4 * i + 1] = std::uint8_t(argb >> 8);
        layer_rgba_[4 * i + 2] = std::uint8_t(argb);
        layer_rgba_[4 * i + 3] = std::uint8_t(argb >> 24);
    }
    morvantis_page_overlay(layer_rgba_.data(), int(layer_rgba_.size()), layer_.width(), layer_.height(),
                           hide_after_ms, overlay_kind_name(kind));
}

void WebWindowHost::follow_slots() {
    // A sidecar is kept in the page's storage beside its slot, as the slot is.
    const auto keep = [](const std::string& path, const std::string& bytes) {
        std::string error;
        return write_sidecar_file(path, bytes, error) &&
               morvantis_page_keep_file(path.c_str(), path.c_str()) != 0;
    };
    const SlotWatch::Change change =
        slots_.game_waits(slot_view_, machine_->dos, std::int64_t(std::time(nullptr)), keep);
    overlay_.set_asking(slots_.prompt().has_value());
    if (change.written) {
        notify("Slot " + std::to_string(*change.written) + " written");
    } else if (change.prompt_changed) {
        show_overlay();
    }
}

machine::KeyWait WebWindowHost::deliver(std::uint8_t byte) {
    music_keys_.byte_given(byte);
    slots_.byte_given(byte, machine_->ega);
    screen_changed_ = true;
    ++bytes_read_;
    return machine::KeyWait{machine::KeyWait::Kind::byte, byte};
}

void WebWindowHost::show_outline() {
    const std::optional<ScreenBox>& box = hints_.shown();
    morvantis_page_outline(box ? 1 : 0, box ? box->x1 : 0, box ? box->y1 : 0, box ? box->x2 : 0,
                           box ? box->y2 : 0);
}

void WebWindowHost::front_end_key(FrontEndKey key) {
    if (key == FrontEndKey::help) {
        overlay_.open_help();
        show_overlay();
        return;
    }
    if (key == FrontEndKey::toggle_mute) muted_ = !muted_;
    if (key == FrontEndKey::toggle_hints) {
        hints_.toggle(keys_.pointer_view());
        show_outline();
        morvantis_page_hints_switched(hints_.on() ? 1 : 0);
    } else if (key != FrontEndKey::none) {
        morvantis_page_front_end_key(int(key));
    }
}

machine::KeyWait WebWindowHost::wait_key_byte() {
    const PointerView& view = keys_.pointer_view();
    if (music_keys_.take_given() && view.music_on) notify(MusicKeyWatch::notice(view.music_on()));
    if (hints_.follow(view)) show_outline();
    follow_slots();
    for (;;) {
        run_due_ticks();
        take_events();
        // The page took the notice away by itself; what it covered may show again.
        if (overlay_.expire(std::uint64_t(emscripten_get_now()))) show_overlay();
        const KeyStep step = keys_.next(*this);
        if (step.kind == KeyStep::Kind::byte) return deliver(step.byte);
        present();
        morvantis_page_game_waits(bytes_read_);
        double sleep_ms = morvantis_page_ms_to_tick(double(machine_->timer.ticks_elapsed() + 1));
        if (step.until_ms) sleep_ms = std::min(sleep_ms, double(*step.until_ms) - emscripten_get_now());
        morvantis_page_sleep(std::max(sleep_ms, 0.0));
    }
}

void WebWindowHost::flush_keys() {
    take_events();
    keys_.flush();
}

// The page reports a mouse's move over the canvas only when it moved on the desktop, and a press of
// its left button or of a finger there; each at a pixel of the 640 x 200 screen.
void WebWindowHost::take_events() {
    std::array<int, 4> fields{};
    std::array<char, 32> code{};
    std::array<char, 32> key{};
    for (;;) {
        const int type = morvantis_page_next_event(fields.data(), code.data(), int(code.size()), key.data(),
                                                   int(key.size()));
        if (type == no_event) return;
        if ((type == key_down_event || type == pointer_press_event) && overlay_.input_closes_help()) {
            // The key or the click that closes the help is the page's: nothing of it reaches the game.
            show_overlay();
            continue;
        }
        if (type == pointer_move_event || type == pointer_press_event) {
            if (options_.mouse) keys_.mouse(fields[2], fields[3], type == pointer_press_event);
            continue;
        }
        const std::uint64_t now = std::uint64_t(emscripten_get_now());
        if (type == pad_button_event) {
            if (const std::optional<PadButton> button = pad_button_from_standard(fields[2]))
                keys_.pad_button(*button, fields[3] != 0, now);
            continue;
        }
        if (type == pad_stick_event) {
            keys_.pad_stick_axis(fields[2] == 1, fields[3], now);
            continue;
        }
        if (type == pad_removed_event) {
            keys_.pad_removed();
            continue;
        }
        const KeyPress press = key_press_from(fields, code.data(), key.data());
        front_end_key(keys_.key_down(press));
        if (press.layout_character != 0) keys_.text_input(key.data());
    }
}

}  // namespace

}  // namespace morvantis::host

// Asked by the page as a key goes down, before the browser acts on it: 1 when the page keeps the key
// for the game (host/web/dom_keys.h), 0 when it leaves it to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE int morvantis_page_keeps_key(const char* code, const char* key,
                                                             int modifiers) {
    using namespace morvantis::host;
    return page_keeps_key(key_press_from({modifiers, 0, 0, 0}, code, key)) ? 1 : 0;
}

// Asked by the page before the game starts: the options its URL's parameters stand for, one a line
// (host/player_options.h); `parameters` holds one "name=value" a line, as the page's query decodes them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morvantis_page_url_arguments(const char* parameters) {
    static std::string lines;
    lines.clear();
    for (const std::string& word : morvantis::host::url_arguments(parameters)) {
        if (!lines.empty()) lines += '\n';
        lines += word;
    }
    return lines.c_str();
}

namespace morvantis::host {

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options, KeyScript scripted_keys,
                                             std::string&) {
    return std::make_unique<WebWindowHost>(options, std::move(scripted_keys));
}

}  // namespace morvantis::host
