#include "programs/morvantis/coverage.h"

#include <sstream>

#include "game/record/rules.h"

namespace morvantis {

namespace {

// What the chapter's files hold, as the game has them in memory: every scene record with something in
// it, its second alternative when the first needs flags or the second has something, its choices with a
// message, the messages of the message file, the bank's pictures and the image sets with pictures.
template <typename Lists>
void fill_held(const Game& g, Lists& held) {
    held = Lists{};
    for (int s = 0; s < scene_count; ++s) {
        const SceneRecord& scene = g.tables.scenes[std::size_t(s)];
        const MessagePicture& first = scene.alternatives[0];
        const MessagePicture& second = scene.alternatives[1];
        if (first.message == 0 && first.picture == 0) continue;
        held.scenes.insert(s);
        held.alternatives.insert({s, 0});
        // The second shows while the first's flags are missing, even when it is empty.
        bool needs_flags = false;
        for (const std::uint8_t f : scene.required_flags) needs_flags = needs_flags || f != 0;
        if (needs_flags || second.message != 0 || second.picture != 0) held.alternatives.insert({s, 1});
        for (int j = 0; j < 3; ++j)
            if (scene.choice_messages[std::size_t(j)] != 0) held.choices.insert({s, j + 1});
    }
    for (int m = 1; m <= g.messages.messages_loaded; ++m) held.messages.insert(m);
    // Picture 1 starts the bank's data; the others are there up to the offset table's last entry not 0.
    const auto& bank = g.pictures.buffer;
    int pictures = 1;
    for (int n = 2; n <= last_single_picture; ++n)
        if (bank[std::size_t(2 * (n - 1))] != 0 || bank[std::size_t(2 * (n - 1) + 1)] != 0) pictures = n;
    for (int n = 1; n <= pictures; ++n) held.pictures.insert(n);
    for (int k = 0; k < image_set_count; ++k)
        if (g.tables.image_sets[std::size_t(k)].count != 0) held.pictures.insert(first_image_set + k);
}

void list(std::ostringstream& out, const std::set<int>& values) {
    out << '[';
    const char* comma = "";
    for (const int v : values) out << std::exchange(comma, ", ") << v;
    out << ']';
}

void list(std::ostringstream& out, const std::set<std::pair<int, int>>& values) {
    out << '[';
    const char* comma = "";
    for (const auto& [a, b] : values) out << std::exchange(comma, ", ") << '[' << a << ", " << b << ']';
    out << ']';
}

}  // namespace

void CoverageRecorder::shown(const Game& g, Shown what, std::uint16_t number, std::uint16_t detail) {
    // The chapter titles are printed with the titles' digit in the chapter number; they are no chapter's.
    if (!is_played_chapter(g.story.chapter)) return;
    Chapter& c = chapters_[g.story.chapter];
    fill_held(g, c.held);
    switch (what) {
        case Shown::message:
            c.shown.messages.insert(number);
            break;
        case Shown::picture:
            c.shown.pictures.insert(number);
            break;
        case Shown::page:
            c.shown.scenes.insert(number);
            c.shown.alternatives.insert({number, detail});
            break;
        case Shown::choice:
            c.shown.choices.insert({number, detail});
            break;
    }
}

std::string CoverageRecorder::json() const {
    std::ostringstream out;
    out << "{\n  \"chapters\": [";
    const char* comma = "";
    for (const auto& [number, c] : chapters_) {
        out << std::exchange(comma, ",") << "\n    {\"chapter\": " << number;
        const auto both = [&out](const char* name, const auto& shown, const auto& held) {
            out << ",\n     \"" << name << "\": {\"shown\": " << shown.size() << ", \"held\": " << held.size()
                << ", \"shown_list\": ";
            list(out, shown);
            out << ", \"held_list\": ";
            list(out, held);
            out << '}';
        };
        both("scenes", c.shown.scenes, c.held.scenes);
        both("alternatives", c.shown.alternatives, c.held.alternatives);
        both("choices", c.shown.choices, c.held.choices);
        both("messages", c.shown.messages, c.held.messages);
        both("pictures", c.shown.pictures, c.held.pictures);
        out << '}';
    }
    out << "\n  ]\n}\n";
    return out.str();
}

}  // namespace morvantis
