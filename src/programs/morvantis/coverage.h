#pragma once
// What a run showed, chapter by chapter, beside what the chapter's files hold: the pages (scenes) and
// their alternatives shown at a key wait, the choices offered, the messages printed and the pictures
// drawn. Written as JSON at the end of the run, as the other outputs are.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "game/record/game.h"

namespace morvantis {

class CoverageRecorder final : public ShowWitness {
  public:
    void shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) override;
    std::string json() const;

  private:
    using Pair = std::pair<int, int>;
    struct Lists {
        std::set<int> scenes, messages, pictures;
        std::set<Pair> alternatives, choices;
    };
    struct Chapter {
        Lists shown, held;
    };
    std::map<int, Chapter> chapters_;
};

}  // namespace morvantis
