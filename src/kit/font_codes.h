#pragma once
// The font's codes as the kit's encoders and decoders name them; the table itself is the game's, so
// that the program can read a printed message as letters too.
#include "game/screen/font_codes.h"

namespace morvantis::kit {

using morvantis::character_for_font_byte;
using morvantis::first_glyph_byte;
using morvantis::font_byte_for;
using morvantis::is_glyph_byte;
using morvantis::last_glyph_byte;

}  // namespace morvantis::kit
