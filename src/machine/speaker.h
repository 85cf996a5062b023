#pragma once
// The PC speaker: 8253 timer channel 2 driving the speaker through the gate bits of port 61h.
//
//   port 61h  bit 0: timer 2 gate, bit 1: speaker data. Both set: the speaker follows channel 2.
//   port 43h  control word; 0B6h = channel 2, low byte then high byte, mode 3 (square wave), binary.
//   port 42h  channel 2 count, low byte then high byte; a count of 0 means 65,536.
//
// While both bits of port 61h are set the speaker sounds a square wave of pit_clock_hz / divisor Hz.
// Every change of what the speaker does is passed to the listener with the timer time it happened at.
#include <cstdint>
#include <functional>

namespace morvantis::machine {

class SystemTimer;

inline constexpr std::uint16_t port_speaker_control = 0x61;
inline constexpr std::uint16_t port_pit_command = 0x43;
inline constexpr std::uint16_t port_pit_channel2 = 0x42;
inline constexpr std::uint8_t port61_timer2_gate = 0x01;
inline constexpr std::uint8_t port61_speaker_data = 0x02;

struct SpeakerChange {
    std::uint64_t at_cycles = 0;  // pit_clock_hz cycles, on the timer's clock
    bool sounding = false;
    std::uint32_t divisor = 0;  // 1-65,536, meaningful while sounding
};

class PcSpeaker final {
  public:
    explicit PcSpeaker(const SystemTimer& clock) : clock_(clock) {}

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port) const;

    bool sounding() const { return (port61_ & (port61_timer2_gate | port61_speaker_data)) == 3; }
    std::uint32_t divisor() const { return reload_ == 0 ? 65'536u : reload_; }
    // The divisor heard now, or 0 when silent.
    std::uint32_t sounding_divisor() const { return sounding() ? divisor() : 0; }
    // The last control word written for channel 2.
    std::uint8_t channel2_control() const { return control_; }

    void set_listener(std::function<void(const SpeakerChange&)> listener) { listener_ = std::move(listener); }

  private:
    void changed();

    const SystemTimer& clock_;
    std::uint8_t port61_ = 0;
    std::uint8_t control_ = 0;
    bool expect_high_byte_ = false;
    std::uint8_t low_byte_ = 0;
    std::uint16_t reload_ = 0;
    std::function<void(const SpeakerChange&)> listener_;
};

}  // namespace morvantis::machine
