/*
 * Tracks port 61h and the channel 2 count from port writes, and tells the listener when sound
 * starts, stops or gets a new count.
 */
#include "machine/speaker.h"

#include "machine/timer.h"

namespace morvantis::machine {

void PcSpeaker::out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case port_speaker_control: {
            const bool was = sounding();
            port61_ = value;
            // Only a flip of the combined state is reported; setting one of the two bits while the
            // other is clear stays silent.
            if (was != sounding()) changed();
            break;
        }
        case port_pit_command:
            // Only channel 2 with low-then-high access is modelled; other channels belong to the BIOS.
            if ((value >> 6) == 2) {
                control_ = value;
                // A control word also drops a half-written count, so the next byte is taken as the
                // low one.
                expect_high_byte_ = false;
            }
            break;
        case port_pit_channel2:
            if (!expect_high_byte_) {
                low_byte_ = value;
                expect_high_byte_ = true;
            } else {
                expect_high_byte_ = false;
                // Bytes A9h then 04h give 04A9h = 1,193, a tone of about 1,000 Hz.
                reload_ = std::uint16_t(low_byte_ | (value << 8));
                // A new count restarts the square wave.
                if (sounding()) changed();
            }
            break;
        default:
            break;
    }
}

std::uint8_t PcSpeaker::in(std::uint16_t port) const {
    return port == port_speaker_control ? port61_ : 0xFF;
}

void PcSpeaker::changed() {
    if (listener_) listener_(SpeakerChange{clock_.now_cycles(), sounding(), divisor()});
}

}  // namespace morvantis::machine
