// Writes the hand-made seed inputs of every fuzz target into DIRECTORY/<target>/: the fixture comic's
// files in each target's input layout, and small edge cases of every format. The committed corpora are
// these, merged with what fuzzing found and minimised.
//
// Usage: morvantis-fuzz-seeds DIRECTORY [GAME_SOURCES [GAME_DATA]]
//   GAME_SOURCES: the demo comic's demo/ folder; GAME_DATA: the data files built from it.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "game/story/chapter0_tables.h"
#include "game/story/saved_games.h"
#include "kit/data_file_writers.h"
#include "kit/message_source.h"
#include "kit/palette_source.h"
#include "kit/picture_encoder.h"
#include "kit/score_source.h"
#include "kit/story_source.h"
#include "support/fixture_data.h"
#include "support/fuzz_game.h"

using namespace morvantis;
using kit::Bytes;

namespace {

namespace fs = std::filesystem;

// Set once by main before the first seed is written; seed() joins each path to it.
fs::path out_root;

// Writes one input as out_root/target/name, making the target's folder when it is not there. The
// stream opens without append, so a second seed of the same name in one target replaces the first:
// names must differ within a target.
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = out_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be read comes back as empty Bytes, not as an error, so a seed built from it
// is still written, with nothing where the file would be.
Bytes read(const fs::path& path) {
    const std::string bytes = read_file(path).value_or(std::string());
    return Bytes(bytes.begin(), bytes.end());
}

// Joins the parts in the order given, with nothing between them. Where a layout needs a length or
// a separator, the caller puts it in as a part of its own.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The low 16 bits, low byte first: 300 (0x012C) gives 2C 01. Higher bits are dropped, so a length
// written this way matches its data only below 65,536.
Bytes le16(std::size_t v) {
    return Bytes{std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)};
}
// The characters alone, with no terminating zero added.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// The file after its first five bytes, the header, since the picture target's layout takes the
// data alone. The min keeps a shorter file in range: one of 3 bytes gives an empty result instead
// of an iterator past the end.
Bytes body(const Bytes& file) {
    return Bytes(file.begin() + std::min<std::ptrdiff_t>(5, std::ptrdiff_t(file.size())), file.end());
}

// A picture of one colour run through the kit's own encoder, so its records are as long as the
// encoder makes them, unlike the hand-written ones in picture_seeds.
Bytes solid(int columns, int rows, std::uint8_t colour) {
    return kit::encode_picture(kit::make_source_picture(columns, rows, colour)).bytes;
}

void picture_seeds(const fs::path& fixture) {
    // The layout is six bytes and then the picture data: control, x and y low byte first, and the
    // picture number. Control 2 at (300, 190) with number 9 begins 02 2C 01 BE 00 09.
    const auto picture = [](std::uint8_t control, std::uint16_t x, std::uint16_t y, std::uint8_t n,
                            const Bytes& b) {
        return cat({Bytes{control}, le16(x), le16(y), Bytes{n}, b});
    };
    seed("picture", "title-at-0-0", picture(0, 0, 0, 0, body(read(fixture / "garde0.bin"))));
    seed("picture", "ending-at-8-8", picture(1, 8, 8, 0, body(read(fixture / "final1.bin"))));
    seed("picture", "portrait-1-at-6-144", picture(3, 6, 144, 1, body(read(fixture / "image0.bin"))));
    seed("picture", "scene-picture-9-across-the-right-edge",
         picture(2, 300, 190, 9, body(read(fixture / "image0.bin"))));
    seed("picture", "frame-and-panel", picture(4, 0, 0, 2, body(read(fixture / "prese0.bin"))));
    seed("picture", "title-into-scene-buffer", picture(6, 0, 0, 0, body(read(fixture / "garde0.bin"))));
    // The smallest picture, 1 x 8: a mask and a colour record, with the two bytes between them.
    seed("picture", "smallest", picture(0, 312, 192, 0, Bytes{0, 0, 0, 8, 0xB4, 0, 0, 8, 0x9A}));
    // Zero-length literals before, inside and after the records of both streams.
    seed("picture", "zero-length-literals",
         picture(0, 16, 16, 0,
                 Bytes{0, 0, 0, 0, 0, 4, 0xF0, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 8, 0x87, 0, 0}));
    // A mask record running past W x H, and a colour stream cut off by the end of the bank.
    seed("picture", "mask-record-too-long", picture(0, 0, 0, 0, Bytes{0, 0, 0, 9, 0xFF, 0, 0, 8, 0x11}));
    // The mask is whole here (8 times 0xFF). After the two bytes between the streams, the colour
    // literal announces 8 bytes and the data ends after two of them, 1 and 2.
    seed("picture", "colour-stream-cut", picture(0, 0, 0, 0, Bytes{0, 0, 0, 8, 0xFF, 0, 0, 0, 8, 1, 2}));
    seed("picture", "widest-and-tallest", picture(0, 0, 0, 0, solid(40, 200, 5)));
    seed("picture", "one-too-wide", picture(0, 0, 0, 0, Bytes{0, 40, 0, 255, 1, 83, 1, 0, 0, 255, 1, 83, 1}));
    // Offset table entries at the end of the buffer and far past it.
    Bytes bank(256, 0);
    // Table entries are high byte first, the reverse of le16: 64 8D is 0x648D = 25,741. The next
    // entry, FF FF, is 65,535, the largest that two bytes hold. Both seeds below use this same
    // bank and differ in the picture number, 1 and then 2.
    bank[0] = 0x64;
    bank[1] = 0x8D;  // 25,741 + 256 = 25,997: three bytes before the end
    bank[2] = 0xFF;
    bank[3] = 0xFF;
    seed("picture", "offsets-at-and-past-the-end", picture(2, 0, 0, 1, bank));
    seed("picture", "offsets-past-the-end-2", picture(2, 0, 0, 2, bank));
}

void message_seeds(const fs::path& fixture) {
    // Two files can follow each other here, so the length of the earlier one stands before it to
    // show where the second begins. An empty earlier file still has its length, 00 00.
    const auto messages = [](std::uint8_t control, const Bytes& earlier, const Bytes& file) {
        return cat({Bytes{control, 1}, le16(earlier.size()), earlier, file});
    };
    const Bytes texte0 = read(fixture / "texte0.bin");
    seed("messages", "chapter-0", messages(4, {}, texte0));
    seed("messages", "chapter-titles", messages(2, {}, read(fixture / "texte5.bin")));
    // The longer file goes first and one of just two messages, AB and C, comes after it, so
    // whatever the first leaves behind reaches beyond the second.
    seed("messages", "short-after-long", messages(5, texte0, kit::message_file({text("AB"), text("C")})));
    Bytes no_terminator = kit::bin_header('T');
    // resize keeps the five header bytes and adds 'A' up to the new size, which leaves exactly
    // 8192 bytes of text and no 127, the code that ends a message.
    no_terminator.resize(5 + 8192, 'A');
    seed("messages", "8192-bytes-no-terminator", messages(0, {}, no_terminator));
    Bytes terminators = kit::bin_header('T');
    // Each of the 200 bytes after the header is a terminator, so the file is a run of empty
    // messages.
    terminators.resize(5 + 200, 127);
    seed("messages", "200-terminators", messages(0, {}, terminators));
    // Codes whose arguments are missing, out of their ranges, or the terminator itself.
    seed("messages", "codes-at-the-edges",
         messages(4, {},
                  cat({kit::bin_header('T'), Bytes{27, 127, 'A', 31,  0,  0,  'B', 31,  255, 255, 13, 13, 27,
                                                   0,  200, 10,  127, 31, 88, 104, 'C', 'D', 127, 27}})));
}

void score_seeds(const fs::path& fixture) {
    // The first score has its length before it; the second has none and runs to the end of the
    // input, so it may be empty.
    const auto score = [](std::uint8_t ticks, const Bytes& first, const Bytes& second) {
        return cat({Bytes{ticks}, le16(first.size()), first, second});
    };
    const Bytes music0 = read(fixture / "music0.bin");
    seed("score", "chapter-0", score(40, music0, read(fixture / "music1.bin")));
    // The short hand-written scores around this one end in 0xFF. Here that byte is left out, and
    // the data simply stops after 0xD8.
    seed("score", "no-end-marker", score(20, kit::score_file({0x04, 0xAA, 0xC1, 0xC5, 0xD8}), {}));
    seed("score", "no-note-or-pause", score(4, kit::score_file({0x10, 0xA3, 0x81, 0xFF}), music0));
    seed("score", "octave-codes-9-31",
         score(10, kit::score_file({0x89, 0xCF, 0x9F, 0xDF, 0x81, 0xCF, 0xE0, 0xFF}), {}));
    seed("score", "longest-note", score(255, kit::score_file({0x7F, 0xBF, 0xC1, 0xFF}), {}));
    // 4608 copies of the pause byte 0xE0, with no 0xFF among them; the second score is a short one
    // that does have its end marker.
    Bytes full(4608, 0xE0);
    seed("score", "full-buffer-of-pauses", score(2, kit::score_file(full), kit::score_file({0xC3, 0xFF})));
}

// The number of keys comes first, as two bytes, so the rest can be empty or hold anything: keys
// 'a' and 'b' give 02 00 61 62 and then the rest. More than 65,535 keys would not fit the count.
Bytes keys_then(const std::vector<std::uint8_t>& keys, const Bytes& rest) {
    return cat({le16(keys.size()), Bytes(keys.begin(), keys.end()), rest});
}

void story_seeds() {
    // Chapter 0's own tables (the part after the keys left empty), played through actors 1 and 2.
    fuzz::KeyWalk play;
    // Each call adds to the same walk, so the order is the order of play, and the next statement
    // carries on from where this one ends.
    play.text(" ").pick(12, 35).pick(20, 3).pick(20, 3).pick(23, 38).pick(22, 7).pick(20, 3).pick(19, 9).pick(
        22, 9);
    play.pick(23, 38).text("s3 c3 ").pick(20, 3);
    seed("story", "chapter-0-built-in", keys_then(play.bytes(), {}));
    // The same keys as the seed above, so the two differ only in the tables they are played on.
    seed("story", "fixture-story-file", keys_then(play.bytes(), testing::fixture_story_file()));

    // Out-of-range values everywhere: actors 0 and 21-255, pages past scene 71, sets of 255 pictures.
    kit::ChapterStory wild{chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(), chapter0_scenes()};
    // Three numbers out of range stand before 1 and 2, which are valid, so one list holds both
    // kinds.
    wild.hotspots[6].actor_numbers = {0, 21, 255, 1, 2};
    // Scene 70 is the last but one. The alternatives of both 70 and 71 are broken further down, so
    // a walk that starts here has them close by.
    wild.actors[0].first_scene = 70;
    wild.scenes[0].choice_pass_pages[0] = {{{1, 5}, {21, 1}, {255, 99}, {2, 200}}};
    // The count says 255 while the list below is given six pictures, so the count cannot be taken
    // as the number of entries present.
    wild.image_sets[0].count = 255;
    wild.image_sets[0].pictures = {255, 54, 55, 128, 0, 1};
    wild.scenes[70].alternatives[0] = {200, 50};
    wild.scenes[71].alternatives[0] = {99, 255};
    seed("story", "limits-broken", keys_then(play.bytes(), kit::story_bytes(wild)));
}

// One state is changed step by step and encoded after each change, so every seed also carries the
// changes made before it. Moving a block changes the bytes of the seeds after it.
void slot_seeds() {
    StoryState s;
    s.actors = chapter0_actors();
    s.actors[0].started = 1;
    s.actors[0].page = 2;
    s.actor_chosen = 1;
    s.current_actor = 1;
    s.flags[1] = 1;
    auto bytes = encode_slot(s);
    seed("slot", "chapter-0", Bytes(bytes.begin(), bytes.end()));
    s.chapter = 3;
    bytes = encode_slot(s);
    seed("slot", "chapter-3", Bytes(bytes.begin(), bytes.end()));
    s.chapter = 5;
    bytes = encode_slot(s);
    seed("slot", "chapter-5-refused", Bytes(bytes.begin(), bytes.end()));
    // Back to chapter 0, because the 5 set for the refused slot would otherwise stay in this one
    // and hide the scene values it is meant to carry.
    s.chapter = 0;
    s.actors[0].first_scene = 71;
    s.actors[0].page = 1;
    bytes = encode_slot(s);
    seed("slot", "last-scene", Bytes(bytes.begin(), bytes.end()));
    // The first 339 bytes of the slot just encoded. The encoding has to be at least that long, as
    // the end iterator is not checked against its size.
    seed("slot", "short", Bytes(bytes.begin(), bytes.begin() + 339));
}

void chapter_seeds(const fs::path& fixture) {
    fuzz::KeyWalk play;
    play.text(" ").pick(12, 35).pick(20, 3).pick(22, 7).text("s1 c1 ");
    const Bytes keys = keys_then(play.bytes(), {});
    seed("chapter", "fixture-files", cat({Bytes{1}, keys}));
    seed("chapter", "no-files", cat({Bytes{0}, le16(8), Bytes{' ', ' ', 0, 0x3B, 'a', 'b', 13, 27}}));
    // The position in this list is the record number written before each file: Palette.dat is 0,
    // final1.bin is 7. Reordering the names would give the files other numbers. The list in
    // demo_seeds has the same order and must keep it.
    const std::array<const char*, 8> own = {"Palette.dat", "garde0.bin", "texte5.bin", "prese0.bin",
                                            "image0.bin",  "texte0.bin", "music0.bin", "final1.bin"};
    // The leading 0 leaves the fixture's own files out, so the records added below are what
    // supplies them. Each record is its number, a two-byte length and the file.
    Bytes all = cat({Bytes{0}, keys});
    for (std::size_t i = 0; i < own.size(); ++i) {
        const Bytes file = read(fixture / own[i]);
        all = cat({all, Bytes{std::uint8_t(i)}, le16(file.size()), file});
    }
    seed("chapter", "fixture-files-as-records", all);
    // A slot of chapter 1 among the fixture's files: the load opens chapter 1.
    StoryState s;
    s.chapter = 1;
    const auto slot = encode_slot(s);
    // The keys have their own count, so the 13 after them is read as the start of a record: number
    // 13, the slot's length, then the slot.
    seed("chapter", "load-into-chapter-1",
         cat({Bytes{1}, keys_then(fuzz::KeyWalk().text(" c0 ").pick(12, 35).bytes(), {}), Bytes{13},
              le16(slot.size()), Bytes(slot.begin(), slot.end())}));
}

void kit_seeds(const fs::path& fixture, const fs::path& game) {
    // The first byte tells the two forms apart in the message, score, story and palette targets: 1
    // before a built file, 0 before source text.
    const auto binary = [](const Bytes& b) { return cat({Bytes{1}, b}); };
    const auto source = [](const std::string& s) { return cat({Bytes{0}, text(s)}); };
    const Bytes texte0 = read(fixture / "texte0.bin");
    seed("kit_messages", "texte0.bin", binary(texte0));
    // The source form is printed from the parsed file, so it is written only when texte0.bin
    // parses. The binary seed above does not depend on that.
    if (auto set = kit::read_message_file(texte0, "texte0.bin"); set.ok())
        seed("kit_messages", "texte0.txt", source(kit::print_message_source(set.value())));
    seed("kit_messages", "markup",
         source("%header 1 2 3 4 5\n[1]\n{colour 14}Hello{nl}{at 24,39}x\n\n[3]\n{code 200}{colour-byte 126} "
                "\n# c\n"));

    const Bytes music0 = read(fixture / "music0.bin");
    seed("kit_scores", "music0.bin", binary(music0));
    seed("kit_scores", "events",
         source("header 1 2 3 4 5\ntempo 31 length 127 octave 4 c c# d' r* | pause pause 30\n"
                "octave-code 8 db bb loop\n"));

    const kit::ChapterStory chapter0{chapter0_actors(), chapter0_image_sets(), chapter0_hotspots(),
                                     chapter0_scenes()};
    seed("kit_story", "chapter0.dat", binary(kit::story_bytes(chapter0)));
    seed("kit_story", "chapter0.txt", source(kit::print_story_source(chapter0)));
    seed("kit_story", "fixture.dat", binary(testing::fixture_story_file()));

    const Bytes palette = read(fixture / "Palette.dat");
    seed("kit_palette", "Palette.dat", binary(palette));
    kit::PaletteBytes p{};
    // At most 64 bytes are copied, and p starts zeroed, so a palette file of 50 bytes leaves the
    // last 14 of the 64 at zero.
    std::copy(palette.begin(), palette.begin() + std::min<std::size_t>(64, palette.size()), p.begin());
    seed("kit_palette", "palette.txt", source(kit::print_palette_source(p)));

    // The quantiser's palette of source colours (control bit 1).
    seed("kit_palette", "source-colours.txt",
         cat({Bytes{2}, text("# source colours\n0: 0 0 0\n1: 0x0000AA\n2: 0 170 0\n3: 0 170 170\n4: 170 0 0\n"
                             "5: 170 0 170\n6: 170 85 0\n7: 170 170 170\n8: 85 85 85\n9: 85 85 255\n"
                             "10: 85 255 85\n11: 85 255 255\n12: 255 85 85\n13: 255 85 255\n14: 255 255 85\n"
                             "15: 255 255 255\n")}));
    seed("kit_pictures", "garde0.bin", cat({Bytes{0}, read(fixture / "garde0.bin")}));
    seed("kit_pictures", "final1.bin", cat({Bytes{0}, read(fixture / "final1.bin")}));
    // For this target the first byte does not mean binary or source. garde0 and final1, used above
    // as picture number 0, get 0; image0 and prese0, from which pictures are taken by number, get
    // 1, and binary() is a short way to write it.
    seed("kit_pictures", "image0.bin", binary(read(fixture / "image0.bin")));
    seed("kit_pictures", "prese0.bin", binary(read(fixture / "prese0.bin")));

    // The demo comic's sources, where they are.
    if (game.empty() || !fs::is_directory(game)) return;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // The parent folder's name goes in front because files of the same name can lie in several
        // folders: one/messages.txt becomes one-messages.txt, and two/messages.txt does not
        // overwrite it.
        const std::string seed_name = entry.path().parent_path().filename().string() + "-" + name;
        const Bytes source_bytes = cat({Bytes{0}, read(entry.path())});
        if (name == "messages.txt") seed("kit_messages", seed_name, source_bytes);
        if (name == "music.txt") seed("kit_scores", seed_name, source_bytes);
        if (name == "story.txt") seed("kit_story", seed_name, source_bytes);
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // palette-night.txt passes, old-palette.txt does not.
        if (name.rfind("palette", 0) == 0 && entry.path().extension() == ".txt")
            seed("kit_palette", seed_name, source_bytes);
    }
}

// The demo comic's built files, in each target's layout.
void demo_seeds(const fs::path& data) {
    // main passes an empty path when GAME_DATA is not given, and then no demo seed is written
    // here.
    if (data.empty() || !fs::is_directory(data)) return;
    const auto file = [&](const char* name) { return read(data / name); };
    const auto picture = [](std::uint8_t control, std::uint16_t x, std::uint16_t y, std::uint8_t n,
                            const Bytes& b) {
        return cat({Bytes{control}, le16(x), le16(y), Bytes{n}, b});
    };
    seed("picture", "demo-title", picture(6, 0, 0, 0, body(file("garde0.bin"))));
    seed("picture", "demo-ending", picture(0, 8, 8, 0, body(file("final1.bin"))));
    seed("picture", "demo-frame", picture(4, 0, 0, 0, body(file("prese1.bin"))));
    seed("picture", "demo-portrait", picture(3, 6, 144, 2, body(file("image1.bin"))));
    seed("picture", "demo-scene-picture", picture(2, 16, 16, 21, body(file("image0.bin"))));
    // Control 5 and second byte 4, then a zero length: there is no earlier file, and texte1.bin
    // follows at once.
    seed("messages", "demo-chapter-1", cat({Bytes{5, 4}, le16(0), file("texte1.bin")}));
    seed("messages", "demo-titles", cat({Bytes{2, 1}, le16(0), file("texte5.bin")}));
    seed("score", "demo-chapter-3",
         cat({Bytes{100}, le16(file("music3.bin").size()), file("music3.bin"), file("music0.bin")}));
    fuzz::KeyWalk walk;
    walk.text(" ").pick(12, 35).pick(20, 3).pick(20, 3).pick(22, 7).pick(20, 3).pick(19, 9).pick(23, 38);
    seed("story", "demo-chapter-2", keys_then(walk.bytes(), file("str2.dat")));
    // The same layout as fixture-files-as-records: 0, the counted keys, then numbered records,
    // this time with the demo's files.
    Bytes records = cat({Bytes{0}, keys_then(walk.bytes(), {})});
    const std::array<const char*, 8> opening = {"Palette.dat", "garde0.bin", "texte5.bin", "prese0.bin",
                                                "image0.bin",  "texte0.bin", "music0.bin", "final1.bin"};
    for (std::size_t i = 0; i < opening.size(); ++i) {
        const Bytes f = file(opening[i]);
        records = cat({records, Bytes{std::uint8_t(i)}, le16(f.size()), f});
    }
    seed("chapter", "demo-opening", records);
    seed("kit_messages", "demo-texte3.bin", cat({Bytes{1}, file("texte3.bin")}));
    seed("kit_scores", "demo-music4.bin", cat({Bytes{1}, file("music4.bin")}));
    seed("kit_story", "demo-str6.dat", cat({Bytes{1}, file("str6.dat")}));
    seed("kit_palette", "demo-Palette.dat", cat({Bytes{1}, file("Palette.dat")}));
    seed("kit_pictures", "demo-image2.bin", cat({Bytes{1}, file("image2.bin")}));
    seed("kit_pictures", "demo-garde0.bin", cat({Bytes{0}, file("garde0.bin")}));
}

}  // namespace

// kit_publish: a control byte, then the title and the file names, each ended by 0xFF.
void publish_seeds() {
    // The first part is the title and the others are file names. 0xFF can end them because it
    // never occurs in UTF-8, and none of the parts below contains it.
    const auto page = [](std::uint8_t control, std::initializer_list<std::string> parts) {
        Bytes bytes = {control};
        for (const std::string& part : parts) {
            bytes.insert(bytes.end(), part.begin(), part.end());
            bytes.push_back(0xFF);
        }
        return bytes;
    };
    // A title that holds placeholder text of its own, followed by text in the form of an HTML
    // attribute. The two seeds that use it differ in the control byte and are otherwise the same.
    const std::string onfocus = "@MORVANTIS_COMIC@ onfocus=window.PWNED=document.domain ";
    seed("kit_publish", "the-comics-files",
         page(0, {"The Keeper's Night", "Palette.dat", "garde0.bin", "str1.dat"}));
    seed("kit_publish", "placeholder-in-the-title", page(0, {onfocus, "Palette.dat"}));
    seed("kit_publish", "placeholder-in-the-title-one-file", page(1, {onfocus, "Palette.dat"}));
    // The title and the first file name are the same string, and the last name lacks its closing
    // @, so it is nearly a placeholder but not one.
    seed("kit_publish", "placeholders-in-names",
         page(2, {"x@MORVANTIS_SCRIPTS@", "x@MORVANTIS_SCRIPTS@", "@MORVANTIS_TITLE@", "@MORVANTIS_COMIC"}));
    // Quotes, closing tags and the opening of a comment: the sequences at which HTML would end an
    // attribute value or element, or start something else.
    seed("kit_publish", "ends-of-elements",
         page(3, {"\"'></title></textarea></script><!--<script>", "</script>.bin", "<!--", "a\"b'c"}));
    // Characters with a meaning in a URL: # begins a fragment, ? a query, and %41 decodes to A, so
    // an unescaped link to %41.bin would ask for A.bin.
    seed("kit_publish", "url-characters",
         page(0, {"Plain", "readme#1.txt", "a?b=c&d", "%41.bin", "a b/c\\d"}));
    // E2 80 A8 and E2 80 A9 are the Unicode line and paragraph separators, and C3 A9 is an
    // accented e. The last name is control characters, among them the terminal sequence that
    // clears the screen.
    seed("kit_publish", "references-and-separators",
         page(2, {"&amp; &lt; &#39; &copy \xE2\x80\xA8\xE2\x80\xA9 \xC3\xA9", "\xE2\x80\xA8.bin",
                  "\x01\x1b[2J"}));
    // ESC ] 0 ; up to BEL is the sequence by which a terminal sets its window title.
    seed("kit_publish", "control-in-the-title", page(0, {"\x1b]0;owned\x07", "Palette.dat"}));
    // E9 alone begins a three-byte sequence that never comes, and C0 AF is an overlong form of the
    // slash, which UTF-8 forbids.
    seed("kit_publish", "not-utf-8", page(1, {"caf\xE9", "\xC0\xAF.bin"}));
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [GAME_SOURCES [GAME_DATA]]\n", argv[0]);
        return 2;
    }
    // This has to come before the calls below, since seed() takes its folder from here.
    out_root = argv[1];
    const fs::path fixture = fuzz::fixture_directory();
    picture_seeds(fixture);
    message_seeds(fixture);
    score_seeds(fixture);
    story_seeds();
    slot_seeds();
    publish_seeds();
    chapter_seeds(fixture);
    // The arguments go by position, so GAME_DATA can be given only after GAME_SOURCES. One that is
    // left out becomes an empty path, which the callee takes as nothing to add.
    kit_seeds(fixture, argc > 2 ? fs::path(argv[2]) : fs::path());
    demo_seeds(argc > 3 ? fs::path(argv[3]) : fs::path());
    return 0;
}
