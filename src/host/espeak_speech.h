#pragma once
// The window's speech synthesizer: espeak-ng, when the build found it.
#include <memory>
#include <string>

#include "host/speech.h"

namespace morvantis::host {

// espeak-ng ready to synthesize, or nullptr with `error` saying why in one line: a build without
// espeak-ng, or its voice data (espeak-ng-data) missing. espeak-ng keeps one state for the process,
// so there is one synthesizer at a time; a second open fails while the first lives.
std::unique_ptr<SpeechSynthesizer> open_espeak_synthesizer(std::string& error);

}  // namespace morvantis::host
