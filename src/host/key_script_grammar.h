#pragma once
// The key-script grammar in words, written once: --help gives it, the manual page takes it from
// there, and a test holds docs/headless.md to it. The named keys come from the keyboard's table
// (host/pc_keyboard.h); parse_key_script (host/key_script.h) reads what this says.
#include <cstddef>
#include <string>

namespace morvantis::host {

// --help's paragraph on key scripts, its lines wrapped to at most `width` columns.
std::string key_script_summary(std::size_t width);

}  // namespace morvantis::host
