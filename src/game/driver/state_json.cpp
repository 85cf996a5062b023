/*
 * Turns the game's final state into one JSON object, built by appending to a single string. Each
 * Writer shares that string and remembers only whether its own level has an entry yet, so nested
 * groups place their commas independently. Text lands in call order: a value has to be appended
 * right after its key, and an inner group finished before the outer Writer is used again.
 */
#include "game/driver/state_json.h"

#include <cstdio>

#include "game/record/game.h"

namespace morvantis {

namespace {

// Names are those the game forms, but a slot or data file name is still escaped as any JSON string.
void append_string(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // Backslash, u, four digits and the closing zero take 7 of these 8 bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Fields go out as `"name": value`, comma-separated; 16-bit fields as their unsigned value.
class Writer {
  public:
    explicit Writer(std::string& out, const char* separator = ", ") : out_(out), separator_(separator) {}
    // The place for the next value: after a separator unless it is the first.
    std::string& item() {
        if (!first_) out_ += separator_;
        first_ = false;
        return out_;
    }
    // Leaves the string ending in a colon and a space and hands it back, so the caller must append
    // exactly one value, already in JSON form.
    std::string& key(const char* name) {
        append_string(item(), name);
        return out_ += ": ";
    }
    void field(const char* name, unsigned long long value) { key(name) += std::to_string(value); }

  private:
    std::string& out_;
    const char* separator_;
    bool first_ = true;
};

// An object or a list on one line: what `fill` writes through a Writer of its own, between `open` and
// `close`.
template <typename Fill>
void append_group(std::string& out, char open, char close, Fill&& fill) {
    // The inner Writer starts fresh, so an empty group comes out as [] or {} and the first entry
    // has no comma in front.
    out += open;
    Writer inner(out);
    fill(inner);
    out += close;
}

}  // namespace

std::string state_json(const Game& g, machine::RunEnd end) {
    std::string out = "{\n  ";
    Writer top(out, ",\n  ");
    append_string(top.key("end"), machine::run_end_name(end));
    top.field("chapter", g.story.chapter);
    top.field("actor_chosen", g.story.actor_chosen);
    top.field("current_actor", g.story.current_actor);
    append_group(top.key("flags"), '[', ']', [&](Writer& flags) {
        // Lists the numbers of the set flags, not their values: flags 3 and 7 give [3, 7].
        // Counting starts at 1, so entry 0 is not reported.
        for (int f = 1; f < flag_count; ++f)
            if (g.story.flags[std::size_t(f)] != 0) flags.item() += std::to_string(f);
    });

    top.key("actors") += '[';
    for (std::size_t i = 0; i < g.story.actors.size(); ++i) {
        const ActorRecord& a = g.story.actors[i];
        // The line break and comma are appended while the arguments are evaluated, so they land
        // before the opening brace. Entry i belongs to actor i + 1, the numbering current_actor
        // uses.
        append_group(out += i == 0 ? "\n    " : ",\n    ", '{', '}', [&](Writer& actor) {
            actor.field("first_scene", a.first_scene);
            actor.field("started", a.started);
            actor.field("page", a.page);
        });
    }
    out += "\n  ]";

    top.field("current_scene", g.work.current_scene);
    top.field("current_page", g.work.current_page);
    top.field("last_picture", g.work.last_picture);
    top.field("last_picture_x", g.work.last_picture_x);
    top.field("last_picture_y", g.work.last_picture_y);
    top.field("loaded_chapter_changed", g.work.loaded_chapter_changed);

    append_group(top.key("pointer"), '{', '}', [&](Writer& pointer) {
        pointer.field("row", g.pointer.row);
        pointer.field("column", g.pointer.column);
        pointer.field("visible", g.pointer.visible);
    });
    append_group(top.key("text_cursor"), '{', '}', [&](Writer& cursor) {
        cursor.field("row", g.text.row);
        cursor.field("column", g.text.column);
    });
    top.field("text_line", g.text.text_line);
    top.field("text_margin", g.text.text_margin);
    top.field("text_colour", g.text.text_colour);
    top.field("dither_choice", g.dither.dither_choice);

    append_group(top.key("music"), '{', '}', [&](Writer& music) {
        music.field("enabled", g.music.enabled);
        music.field("position", g.music.position);
        music.field("countdown", g.music.countdown);
        music.field("note_length", g.music.note_length);
        music.field("tempo", g.music.tempo);
        music.field("octave_offset", g.music.octave_offset);
    });
    top.field("ticks", g.machine.timer.ticks_elapsed());

    append_group(top.key("files_opened"), '[', ']', [&](Writer& files) {
        for (const std::string& name : g.machine.dos.files_opened()) append_string(files.item(), name);
    });
    out += "\n}\n";
    return out;
}

}  // namespace morvantis
