// The window front end: the game's key waits pump SDL's events, so the main thread sleeps in
// SDL_WaitEvent whenever the game waits and never polls; the audio callback (or, without an audio
// device, an SDL timer) drives the timer tick, and reads the pads.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/directory_watch.h"
#include "host/key_mapping.h"
#include "host/pointer_walk.h"
#include "host/screen_dump.h"
#include "host/script_cursor.h"
#include "host/sdl/espeak_speech.h"
#include "host/sdl/latency_probe.h"
#include "host/sdl/pad_input.h"
#include "host/sdl/sdl_screen.h"
#include "host/sdl/session_recorder.h"
#include "host/sdl/tick_clock.h"
#include "host/speech.h"
#include "host/window.h"
#include "machine/machine.h"

namespace morvantis::host {

namespace {

// The BIOS keyboard buffer holds 15 keystrokes; keys typed into a full buffer are lost.
constexpr std::size_t typeahead_keystrokes = 15;
// The audio buffer: 512 frames at 48 kHz, about 10.7 ms.
constexpr Uint16 audio_buffer_frames = 512;
// The renderer's level at volume 100: loud enough, with room for the band-limited steps' overshoot.
constexpr double full_volume = 0.25;
// SDL notices a pad plugged in only when it looks for one. With an audio device the audio callback
// looks at this pace while no pad is open, and reads an open pad at every buffer (every 10.7 ms,
// about a USB pad's own report rate); SDL left to itself would wake the main thread every
// millisecond to read it. Without an audio device SDL reads the pads, and a timer wakes it to look.
constexpr Uint32 pad_look_ms = 1000;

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
static_assert(int(PadButton::a) == SDL_CONTROLLER_BUTTON_A &&
              int(PadButton::back) == SDL_CONTROLLER_BUTTON_BACK);
static_assert(int(PadButton::left_shoulder) == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(int(PadButton::dpad_up) == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              int(PadButton::dpad_right) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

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

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints a screenful of its own errors while SDL tries it; the
// game's one line "no sound" says all a player needs. SDL loads the library when it tries it; loaded
// here first, the same library gets a handler that says nothing, and stays loaded for SDL's use.
void quieten_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&say_nothing);
}

std::string screenshot_name() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 64> stamp{};
    std::strftime(stamp.data(), stamp.size(), "morvantis-%Y%m%d-%H%M%S", &local);
    std::string name = std::string(stamp.data()) + ".png";
    for (int n = 2; std::filesystem::exists(name); ++n)
        name = std::string(stamp.data()) + "-" + std::to_string(n) + ".png";
    return name;
}

class SdlWindowHost final : public WindowHost {
  public:
    SdlWindowHost(const WindowOptions& options, KeyScript scripted)
        : options_(options), script_(std::move(scripted)) {}
    ~SdlWindowHost() override {
        shut_down();
        SDL_Quit();
    }

    bool start(std::string& error);
    void attach(machine::Machine& machine) override;
    void set_pointer_view(PointerView view) override { view_ = std::move(view); }
    void speak(SpokenText text) override {
        if (voice_) voice_->say(std::move(text.text), text.new_page);
    }
    void shut_down() override;
    machine::KeyWait wait_key_byte() override;
    void flush_keys() override;
    ScriptCursor& script() override { return script_; }
    void set_reload_handler(ReloadHandler handler) override { reload_ = std::move(handler); }

  private:
    static void SDLCALL audio_callback(void* host, Uint8* stream, int bytes);
    static Uint32 SDLCALL timer_callback(Uint32 interval, void* host);
    static Uint32 SDLCALL pad_look_callback(Uint32 interval, void* host);
    void tick_due();
    void open_audio();

    void wait_for_events(bool until_tick, std::optional<Uint64> until_ms = std::nullopt);
    void handle(const SDL_Event& event);
    void handle_mouse(int x, int y, bool clicked);
    void handle_pad(const SDL_Event& event);
    void set_paused(bool paused);
    void show_hints();
    void take_keystroke(const KeyBytes& key);
    void front_end_key(FrontEndKey key);
    void show_title();
    machine::KeyWait deliver(std::uint8_t byte);
    bool start_watch(std::string& error);
    void reload_if_asked();

    WindowOptions options_;
    ScriptCursor script_;
    std::optional<std::uint64_t> wait_until_;  // the scripted wait now running ends at this tick

    machine::Machine* machine_ = nullptr;
    std::unique_ptr<SdlScreen> screen_;
    bool redraw_needed_ = false;
    bool closed_ = false;
    bool shut_ = false;

    std::unique_ptr<TickGate> gate_;
    std::unique_ptr<AudioClock> audio_;
    std::unique_ptr<SpeechVoice> voice_;  // --speak, with espeak-ng and an audio device
    SDL_AudioDeviceID audio_device_ = 0;
    SDL_TimerID tick_timer_ = 0;
    // SDL_RemoveTimer does not wait for a callback already running; this does.
    std::mutex timer_mutex_;
    bool timer_stopped_ = false;
    Uint64 timer_start_ = 0;
    std::uint64_t timer_ticks_due_ = 0;  // the timer thread's own count
    Uint32 tick_event_ = 0;
    std::atomic<bool> wake_on_tick_{false};

    KeyTranslator translator_;
    std::deque<KeyBytes> typed_;
    std::optional<std::uint8_t> second_byte_;  // the scan code of an extended key whose 0 was read

    SessionRecorder recorder_;
    LatencyProbe latency_;

    ReloadHandler reload_;
    bool reload_by_hand_ = false;    // F5
    bool reload_announced_ = false;  // the watch's event came
    std::string reload_problem_;     // shown in the title until a reload succeeds
    Uint32 reload_event_ = 0;
    std::unique_ptr<DirectoryWatch> watch_;
    std::thread watcher_;
    std::mutex changed_mutex_;
    std::set<std::string> changed_;  // what the watch saw since the last reload, under changed_mutex_
    PointerView view_;
    PointerWalk walk_;
    bool cursor_hidden_ = false;
    std::optional<std::pair<int, int>> mouse_at_;  // on the desktop, when last seen
    bool hints_ = false;

    PadTranslator pad_;
    std::vector<SDL_GameController*> pads_;
    int stick_x_ = 0;
    int stick_y_ = 0;
    SDL_TimerID pad_look_timer_ = 0;
    std::atomic<bool> pad_open_{false};  // read by the timer and audio threads
    bool pads_by_audio_ = false;         // the audio callback reads the pads
    std::uint32_t buffers_per_look_ = 1;
    std::uint32_t buffers_since_look_ = 0;  // the audio thread's own count

    bool paused_ = false;
    Uint64 paused_at_ = 0;  // the performance counter when the timer's tick was paused
};

bool SdlWindowHost::start_watch(std::string& error) {
    reload_event_ = SDL_RegisterEvents(1);
    if (options_.reload_directory.empty()) return true;
    watch_ = std::make_unique<DirectoryWatch>(options_.reload_directory, /*recursive=*/false);
    if (!watch_->ready(error)) return false;
    watcher_ = std::thread([this] {
        std::string ignored;
        while (const std::optional<std::set<std::string>> names = watch_->wait_for_change(ignored)) {
            {
                std::lock_guard lock(changed_mutex_);
                changed_.insert(names->begin(), names->end());
            }
            SDL_Event event{};
            event.type = reload_event_;
            SDL_PushEvent(&event);
        }
    });
    return true;
}

void SdlWindowHost::reload_if_asked() {
    if (!(reload_by_hand_ || reload_announced_) || !reload_ || second_byte_) return;
    std::set<std::string> changed;
    {
        std::lock_guard lock(changed_mutex_);
        changed.swap(changed_);
    }
    const bool by_hand = reload_by_hand_;
    // The game's work on the reload holds the tick back, as its work on a key does.
    gate_->game_works();
    const ReloadAnswer answer = reload_(by_hand ? std::set<std::string>{} : changed);
    gate_->game_waits();
    if (answer.outcome == ReloadAnswer::Outcome::later) {
        std::lock_guard lock(changed_mutex_);
        changed_.insert(changed.begin(), changed.end());
        return;
    }
    reload_by_hand_ = false;
    reload_announced_ = false;
    if (answer.outcome == ReloadAnswer::Outcome::ignored) return;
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
    tick_event_ = SDL_RegisterEvents(1);
    if (!start_watch(error)) return false;
    hints_ = options_.hints;
    if (!options_.record_path.empty() && !recorder_.open(options_.record_path, error)) return false;
    open_audio();
    // A pad is a convenience: without the subsystem the game is played as before, and says nothing.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, audio_ ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        pads_by_audio_ = audio_ != nullptr;
        if (!pads_by_audio_)
            pad_look_timer_ = SDL_AddTimer(pad_look_ms, &SdlWindowHost::pad_look_callback, this);
    }
    show_title();
    SDL_StartTextInput();
    return true;
}

void SdlWindowHost::open_audio() {
    quieten_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "morvantis: no sound (%s)\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = int(audio_sample_rate_hz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = audio_buffer_frames;
    wanted.callback = &SdlWindowHost::audio_callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_device_ == 0) {
        std::fprintf(stderr, "morvantis: no sound (%s)\n", SDL_GetError());
        return;
    }
    const double volume = full_volume * std::clamp(options_.volume_percent, 0, 100) / 100.0;
    buffers_per_look_ = std::max<std::uint32_t>(
        1, std::uint32_t(std::uint64_t(got.freq) * pad_look_ms / (1000 * std::max<Uint16>(got.samples, 1))));
    audio_ = std::make_unique<AudioClock>(std::uint32_t(got.freq), volume, [this] { tick_due(); });
    audio_->set_muted(options_.mute);
    if (options_.speak) {
        std::string error;
        std::unique_ptr<SpeechSynthesizer> synthesizer = open_espeak_synthesizer(error);
        if (synthesizer) {
            // The voice follows --volume, and muting (--mute, Ctrl+M) silences it with the tune.
            voice_ = std::make_unique<SpeechVoice>(std::move(synthesizer), std::uint32_t(got.freq),
                                                   std::clamp(options_.volume_percent, 0, 100) / 100.0);
            voice_->set_muted(options_.mute);
        } else {
            std::fprintf(stderr, "morvantis: --speak: %s; playing without speech\n", error.c_str());
        }
    }
}

void SdlWindowHost::attach(machine::Machine& machine) {
    machine_ = &machine;
    machine.host = this;
    gate_ = std::make_unique<TickGate>(machine.timer);
    screen_->show(machine.ega);
    if (audio_) {
        machine.speaker.set_listener([this](const machine::SpeakerChange& change) { audio_->push(change); });
        SDL_PauseAudioDevice(audio_device_, 0);
    } else {
        timer_start_ = SDL_GetPerformanceCounter();
        tick_timer_ = SDL_AddTimer(1, &SdlWindowHost::timer_callback, this);
    }
}

void SdlWindowHost::shut_down() {
    if (shut_) return;
    shut_ = true;
    if (watch_) watch_->stop();
    if (watcher_.joinable()) watcher_.join();
    // The tick stops first, so nothing reaches into the machine once this returns.
    if (pad_look_timer_ != 0) SDL_RemoveTimer(pad_look_timer_);
    pad_look_timer_ = 0;
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (tick_timer_ != 0) {
        SDL_RemoveTimer(tick_timer_);
        std::lock_guard lock(timer_mutex_);
        timer_stopped_ = true;
    }
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    voice_.reset();
    tick_timer_ = 0;
    audio_device_ = 0;
    if (machine_ != nullptr) machine_->speaker.set_listener(nullptr);
    std::string error;
    if (!recorder_.close(error)) std::fprintf(stderr, "morvantis: %s\n", error.c_str());
    latency_.report();
    screen_.reset();
}

void SDLCALL SdlWindowHost::audio_callback(void* host, Uint8* stream, int bytes) {
    auto& self = *static_cast<SdlWindowHost*>(host);
    const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / 2);
    self.audio_->fill(samples);
    if (self.voice_) self.voice_->mix(samples);
    // What the pads did since the last buffer becomes SDL's events, which wake the main thread.
    if (self.pads_by_audio_ &&
        (self.pad_open_.load() || ++self.buffers_since_look_ >= self.buffers_per_look_)) {
        self.buffers_since_look_ = 0;
        SDL_GameControllerUpdate();
    }
}

Uint32 SDLCALL SdlWindowHost::timer_callback(Uint32, void* host) {
    auto& self = *static_cast<SdlWindowHost*>(host);
    std::lock_guard lock(self.timer_mutex_);
    if (self.timer_stopped_) return 0;
    if (self.paused_) return 50;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 elapsed = SDL_GetPerformanceCounter() - self.timer_start_;
    // Ticks fall due on the timer's own clock, counted from the start, so they never drift.
    const auto cycles = std::uint64_t(double(elapsed) * double(machine::pit_clock_hz) / double(frequency));
    while (self.timer_ticks_due_ < cycles / machine::tick_period_cycles) {
        ++self.timer_ticks_due_;
        self.tick_due();
    }
    const std::uint64_t next = (self.timer_ticks_due_ + 1) * machine::tick_period_cycles;
    const double wait_ms = double(next - cycles) * 1000.0 / double(machine::pit_clock_hz);
    return Uint32(std::max(1.0, std::ceil(wait_ms)));
}

Uint32 SDLCALL SdlWindowHost::pad_look_callback(Uint32 interval, void* host) {
    auto& self = *static_cast<SdlWindowHost*>(host);
    if (self.pad_open_.load()) return interval;  // a pad's own events wake the wait
    SDL_Event event{};
    event.type = self.tick_event_;
    SDL_PushEvent(&event);
    return interval;
}

void SdlWindowHost::tick_due() {
    gate_->tick_due();
    if (wake_on_tick_.load()) {
        SDL_Event event{};
        event.type = tick_event_;
        SDL_PushEvent(&event);
    }
}

void SdlWindowHost::show_title() {
    std::string title = audio_ && audio_->muted() ? "Morvantis (muted: Ctrl+M)" : "Morvantis";
    if (!reload_problem_.empty()) title += " - not reloaded: " + reload_problem_;
    screen_->set_title(title);
}

machine::KeyWait SdlWindowHost::deliver(std::uint8_t byte) {
    const std::uint64_t ticks = gate_->game_works();
    recorder_.byte_read(byte, ticks);
    return machine::KeyWait{machine::KeyWait::Kind::byte, byte};
}

machine::KeyWait SdlWindowHost::wait_key_byte() {
    gate_->game_waits();
    latency_.presenting();
    const bool outline_changed =
        hints_ && view_.hotspot_box ? screen_->set_outline(view_.hotspot_box()) : false;
    const bool presented = screen_->show(machine_->ega);
    if (!presented && outline_changed) screen_->redraw();
    latency_.game_waits(presented, second_byte_.has_value());
    for (;;) {
        if (closed_) {
            recorder_.window_closed(gate_->ticks());
            return machine::KeyWait{machine::KeyWait::Kind::closed, 0};
        }
        reload_if_asked();
        if (const KeyToken* token = script_.next()) {
            if (token->kind == KeyToken::Kind::byte) {
                script_.advance();
                return deliver(token->byte);
            }
            if (!wait_until_) wait_until_ = gate_->ticks() + token->ticks;
            // Asked to be woken before looking, so a tick between the look and the sleep still wakes.
            wake_on_tick_.store(true);
            if (gate_->ticks() >= *wait_until_) {
                wake_on_tick_.store(false);
                wait_until_.reset();
                script_.advance();
                continue;
            }
            wait_for_events(true);
            continue;
        }
        if (second_byte_) {
            const std::uint8_t scan = *second_byte_;
            second_byte_.reset();
            return deliver(scan);
        }
        if (!typed_.empty()) {
            const KeyBytes key = typed_.front();
            typed_.pop_front();
            if (key.count == 2) second_byte_ = key.bytes[1];
            return deliver(key.bytes[0]);
        }
        const Uint64 now = SDL_GetTicks64();
        if (const std::optional<KeyBytes> repeat = pad_.repeat(now)) {
            take_keystroke(*repeat);
            continue;
        }
        if (walk_.walking() && view_.cell) {
            if (now < walk_.next_step_ms()) {
                wait_for_events(false, walk_.next_step_ms());
                continue;
            }
            if (const std::optional<KeyBytes> step = walk_.next(view_.cell(), now)) typed_.push_back(*step);
            continue;
        }
        wait_for_events(false, pad_.next_repeat_ms());
    }
}

void SdlWindowHost::flush_keys() {
    // What an open pad did up to now is flushed too, as a key typed ahead is.
    if (pads_by_audio_ && pad_open_.load()) SDL_GameControllerUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    typed_.clear();
    second_byte_.reset();
}

void SdlWindowHost::wait_for_events(bool until_tick, std::optional<Uint64> until_ms) {
    wake_on_tick_.store(until_tick);
    SDL_Event event;
    int got = 0;
    if (until_ms) {
        const Uint64 now = SDL_GetTicks64();
        got =
            SDL_WaitEventTimeout(&event, *until_ms > now ? int(std::min<Uint64>(*until_ms - now, 1000)) : 0);
    } else {
        got = SDL_WaitEvent(&event);
    }
    if (got) {
        handle(event);
        while (SDL_PollEvent(&event)) handle(event);
    }
    wake_on_tick_.store(false);
    if (redraw_needed_) {
        redraw_needed_ = false;
        screen_->redraw();
    }
}

void SdlWindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw_needed_ = true;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && cursor_hidden_) {
                SDL_ShowCursor(SDL_ENABLE);
                cursor_hidden_ = false;
            }
            if (options_.pause_on_focus_loss) {
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) set_paused(true);
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) set_paused(false);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) handle_mouse(event.motion.x, event.motion.y, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) handle_mouse(event.button.x, event.button.y, true);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            handle_pad(event);
            break;
        case SDL_KEYDOWN: {
            latency_.key_event();
            walk_.cancel();
            const KeyDownResult result = translator_.key_down(key_press_from(event.key));
            if (result.front_end != FrontEndKey::none) front_end_key(result.front_end);
            if (result.key.count > 0) take_keystroke(result.key);
            break;
        }
        case SDL_TEXTINPUT:
            for (const KeyBytes& key : translator_.text_input(event.text.text)) take_keystroke(key);
            break;
        default:
            if (reload_event_ != 0 && event.type == reload_event_) reload_announced_ = true;
            break;
    }
}

void SdlWindowHost::handle_mouse(int x, int y, bool clicked) {
    if (!options_.mouse || !view_.cell_at) return;
    const std::optional<std::pair<int, int>> pixel = screen_->screen_pixel_at(x, y);
    // The game draws its own pointer; the system's would only hide what lies under it.
    if (pixel.has_value() == !cursor_hidden_) {
        cursor_hidden_ = pixel.has_value();
        SDL_ShowCursor(cursor_hidden_ ? SDL_DISABLE : SDL_ENABLE);
    }
    // Only a mouse moved on the desktop walks the pointer: a window opened, moved or resized under a
    // resting mouse is no move of the player's.
    std::pair<int, int> desktop{x, y};
    if (SDL_Window* window = SDL_GetWindowFromID(screen_->window_id())) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        desktop = {left + x, top + y};
    }
    const bool moved = mouse_at_.has_value() && *mouse_at_ != desktop;
    mouse_at_ = desktop;
    if (!pixel || !(moved || clicked)) return;
    const PointerCell cell = view_.cell_at(pixel->first, pixel->second);
    if (clicked)
        walk_.click(cell);
    else
        walk_.aim(cell);
}

void SdlWindowHost::handle_pad(const SDL_Event& event) {
    const Uint64 now = SDL_GetTicks64();
    std::optional<KeyBytes> key;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) pads_.push_back(pad);
            pad_open_.store(!pads_.empty());
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](SDL_GameController* pad) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.cdevice.which)
                    return false;
                SDL_GameControllerClose(pad);
                return true;
            });
            pad_open_.store(!pads_.empty());
            pad_.release_all();
            stick_x_ = stick_y_ = 0;
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return;
            key = pad_.button(PadButton(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN, now);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stick_x_ = event.caxis.value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick_y_ = event.caxis.value;
            else
                return;
            key = pad_.stick(stick_x_, stick_y_, now);
            break;
        default:
            return;
    }
    if (key) {
        walk_.cancel();
        take_keystroke(*key);
    }
}

void SdlWindowHost::set_paused(bool paused) {
    if (paused == paused_ || shut_) return;
    // The tune's device stops asking for sound, and with it the tick; without one the timer's own
    // clock is set back by the time spent in the background, so no ticks fall due for it.
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, paused ? 1 : 0);
    std::lock_guard lock(timer_mutex_);
    if (paused)
        paused_at_ = SDL_GetPerformanceCounter();
    else
        timer_start_ += SDL_GetPerformanceCounter() - paused_at_;
    paused_ = paused;
}

void SdlWindowHost::show_hints() {
    const std::optional<ScreenBox> box = hints_ && view_.hotspot_box ? view_.hotspot_box() : std::nullopt;
    if (screen_->set_outline(box)) screen_->redraw();
}

void SdlWindowHost::take_keystroke(const KeyBytes& key) {
    if (typed_.size() < typeahead_keystrokes) typed_.push_back(key);
}

void SdlWindowHost::front_end_key(FrontEndKey key) {
    switch (key) {
        case FrontEndKey::toggle_fullscreen:
            screen_->toggle_fullscreen();
            break;
        case FrontEndKey::screenshot: {
            if (machine_ == nullptr) break;
            const std::string name = screenshot_name();
            std::string error;
            if (write_screen_png(machine_->ega, name, error))
                std::fprintf(stderr, "morvantis: screenshot %s\n", name.c_str());
            else
                std::fprintf(stderr, "morvantis: %s\n", error.c_str());
            break;
        }
        case FrontEndKey::toggle_mute:
            if (audio_) audio_->set_muted(!audio_->muted());
            if (voice_) voice_->set_muted(audio_->muted());
            show_title();
            break;
        case FrontEndKey::reload:
            reload_by_hand_ = true;
            break;
        case FrontEndKey::toggle_hints:
            hints_ = !hints_;
            show_hints();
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
