/*
 * Writes a snapshot of a game as one JSON object, built front to back in a single string. The
 * top-level Writer puts in keys and separators, lists are opened and closed by hand, and each
 * nested object gets a Writer of its own on the same string. Nothing is reordered, so the order of
 * the calls is the order of the members, and a value has to be appended before the next key.
 */
#include "driver/state_json.h"

#include <cstdio>

#include "driver/game.h"

namespace morvantis {

namespace {

// Names are those the game forms, but a slot or data file name is still escaped as any JSON string.
void append_string(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, 0x82 would otherwise compare as negative and print as ffffff82.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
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
    void field(const char* name, unsigned long long value) { key(name) += std::to_string(value); }
    // Hands back the output string itself, so the caller appends the value straight after the
    // colon.
    std::string& key(const char* name) {
        if (!first_) out_ += separator_;
        first_ = false;
        append_string(out_, name);
        return out_ += ": ";
    }

  private:
    std::string& out_;
    const char* separator_;
    bool first_ = true;
};

}  // namespace

std::string state_json(const Game& g, platform::RunEnd end) {
    std::string out = "{\n  ";
    Writer top(out, ",\n  ");
    append_string(top.key("end"), platform::run_end_name(end));
    top.field("chapter", g.story.chapter);
    top.field("actor_chosen", g.story.actor_chosen);
    top.field("current_actor", g.story.current_actor);

    top.key("flags") += '[';
    bool first = true;
    // Lists the numbers of the nonzero flags from 1 up: with flags 3 and 7 set the value is [3,
    // 7], with none it is [].
    for (int f = 1; f < flag_count; ++f) {
        if (g.story.flags[std::size_t(f)] == 0) continue;
        if (!first) out += ", ";
        first = false;
        out += std::to_string(f);
    }
    out += ']';

    top.key("actors") += '[';
    for (std::size_t i = 0; i < g.story.actors.size(); ++i) {
        const ActorRecord& a = g.story.actors[i];
        out += i == 0 ? "\n    {" : ",\n    {";
        Writer actor(out);
        actor.field("first_scene", a.first_scene);
        actor.field("started", a.started);
        actor.field("page", a.page);
        out += '}';
    }
    out += "\n  ]";

    top.field("current_scene", g.work.current_scene);
    top.field("current_page", g.work.current_page);
    top.field("last_picture", g.work.last_picture);
    top.field("last_picture_x", g.work.last_picture_x);
    top.field("last_picture_y", g.work.last_picture_y);
    top.field("loaded_chapter_changed", g.work.loaded_chapter_changed);

    top.key("pointer") += '{';
    {
        // A fresh Writer starts without a separator, while `top` remembers that it has already
        // written a member.
        Writer pointer(out);
        pointer.field("row", g.pointer.row);
        pointer.field("column", g.pointer.column);
        pointer.field("visible", g.pointer.visible);
    }
    out += '}';
    top.key("text_cursor") += '{';
    {
        Writer cursor(out);
        cursor.field("row", g.text.row);
        cursor.field("column", g.text.column);
    }
    out += '}';
    top.field("text_line", g.text.text_line);
    top.field("text_margin", g.text.text_margin);
    top.field("text_colour", g.text.text_colour);
    top.field("dither_choice", g.dither.dither_choice);

    top.key("music") += '{';
    {
        Writer music(out);
        music.field("enabled", g.music.enabled);
        music.field("position", g.music.position);
        music.field("countdown", g.music.countdown);
        music.field("note_length", g.music.note_length);
        music.field("tempo", g.music.tempo);
        music.field("octave_offset", g.music.octave_offset);
    }
    out += '}';
    top.field("ticks", g.machine.timer.ticks_elapsed());

    top.key("files_opened") += '[';
    // The flag list leaves this false once it has written an entry, which would put a comma before
    // the first name.
    first = true;
    for (const std::string& name : g.machine.dos.files_opened()) {
        if (!first) out += ", ";
        first = false;
        append_string(out, name);
    }
    out += "]\n}\n";
    return out;
}

}  // namespace morvantis
