/*
 * Switches video modes and copies the scene buffer to the EGA planes. Both copies share
 * copy_planes, which takes a visible pointer off first and puts it back over the new picture. Mode
 * switches mark the pointer hidden without erasing it, so later copies do not restore bytes saved
 * from the former screen.
 */
#include "game/screen/screen.h"

#include "game/record/game.h"
#include "game/screen/pointer.h"

namespace morvantis {

namespace {

constexpr std::uint8_t equipment_video_bits = 0x30;

void clear_equipment_video_bits(Game& g) {
    g.machine.bios_equipment_byte = std::uint8_t(g.machine.bios_equipment_byte & ~equipment_video_bits);
}

void select_write_planes(Game& g, std::uint8_t mask) {
    write_register_pair(g, machine::port_sequencer_index,
                        std::uint16_t((mask << 8) | machine::sequencer_map_mask));
}

// Both copies move each plane as one block and change the map mask four times: plane 3 first.
void copy_planes(Game& g, std::size_t block_size) {
    if (g.pointer.visible == 1) pointer_erase(g);
    for (int p = 3; p >= 0; --p) {
        select_write_planes(g, std::uint8_t(1u << p));
        // The buffer holds plane 3 first: with blocks of 11,520 bytes, plane 1 starts at 2 x
        // 11,520 = 23,040.
        g.machine.ega.write_block(0, g.screen.scene_buffer.data() + std::size_t(3 - p) * block_size,
                                  block_size);
    }
    // Placing again saves the bytes now on the screen, so the next erase brings back this scene.
    if (g.pointer.visible == 1) pointer_place(g);
}

}  // namespace

void set_graphics_mode(Game& g) {
    clear_equipment_video_bits(g);
    g.machine.ega.set_mode(machine::VideoMode::ega_640x200x16);
    g.pointer.visible = 0;
    for (int r = 0; r < screen_rows; ++r) g.screen.row_offsets[r] = std::uint16_t(80 * r);
}

void set_text_mode(Game& g) {
    clear_equipment_video_bits(g);
    g.machine.ega.set_mode(machine::VideoMode::text_80x25);
    g.machine.ega.set_cursor_shape(6, 7);
    g.pointer.visible = 0;
}

void copy_picture_area(Game& g) {
    copy_planes(g, picture_area_plane_block);
}

void copy_full_screen(Game& g) {
    copy_planes(g, full_screen_plane_block);
}

}  // namespace morvantis
