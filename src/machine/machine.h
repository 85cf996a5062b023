#pragma once
// The PC the game runs on: EGA, BIOS data, DOS, the system timer and the speaker, with the I/O port
// space that joins them. One Machine per run; the host that supplies keys is attached to it.
#include <cstdint>
#include <string>

#include "machine/dos.h"
#include "machine/ega.h"
#include "machine/host.h"
#include "machine/speaker.h"
#include "machine/timer.h"

namespace morvantis::machine {

// The BIOS equipment byte at 0040:0010. Bits 4-5 give the initial video mode (10b: 80 x 25 colour).
inline constexpr std::uint8_t bios_equipment_at_boot = 0x21;

class Machine final {
  public:
    Machine(std::string data_directory, std::uint32_t free_memory_bytes, Host* key_host = nullptr)
        : dos(std::move(data_directory), free_memory_bytes), host(key_host) {}

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port) const;

    Ega ega;
    std::uint8_t bios_equipment_byte = bios_equipment_at_boot;
    Dos dos;
    SystemTimer timer;
    PcSpeaker speaker{timer};
    Host* host;  // set before the game runs
};

}  // namespace morvantis::machine
