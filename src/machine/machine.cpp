/*
 * Joins the devices into one port space by passing an access to the device that owns the port.
 * Writes to other ports are dropped, and reads from them give FFh as on an empty bus.
 */
#include "machine/machine.h"

namespace morvantis::machine {

void Machine::out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case port_sequencer_index:
        case port_sequencer_data:
        case port_graphics_index:
        case port_graphics_data:
            ega.out(port, value);
            break;
        case port_speaker_control:
        case port_pit_command:
        case port_pit_channel2:
            speaker.out(port, value);
            break;
        default:
            break;
    }
}

std::uint8_t Machine::in(std::uint16_t port) const {
    switch (port) {
        case port_sequencer_index:
        case port_sequencer_data:
        case port_graphics_index:
        case port_graphics_data:
            return ega.in(port);
        // The two timer ports are missing here though out accepts them, so reading them gives FFh.
        case port_speaker_control:
            return speaker.in(port);
        default:
            return 0xFF;
    }
}

}  // namespace morvantis::machine
