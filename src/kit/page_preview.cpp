/*
 * Draws one comic page without a player, by running the game's own code on a machine that has no
 * keys to give, and returns the screen as colour numbers. preview_page opens the chapter, puts the
 * story state where a reader of that page would have it, and lets the engine choose and draw. The
 * order counts: the chapter's data must be loaded before an actor is looked up, and the actor's
 * page and the flags set before the alternative is chosen. scale_screen then resizes such a screen
 * by picking pixels.
 */
#include "kit/page_preview.h"

#include "game/driver/new_game.h"
#include "game/driver/sequences.h"
#include "game/record/game.h"
#include "game/record/rules.h"
#include "game/screen/pointer.h"
#include "game/screen/text.h"
#include "game/sound/music_player.h"
#include "game/story/scene_progression.h"
#include "game/story/story_file.h"
#include "host/screen_dump.h"
#include "machine/machine.h"

namespace morvantis::kit {

namespace {

// The engine never needs a key to draw a page; one asked for means a data file did not open and the
// disk-error prompt waits.
class NoKeys final : public machine::Host {
  public:
    // Answers at once instead of waiting, so a preview cannot hang on a prompt.
    machine::KeyWait wait_key_byte() override { return {machine::KeyWait::Kind::exhausted, 0}; }
    void flush_keys() override {}
};

// The actor whose thread reaches the scene: the one with the greatest first scene not after it, the
// lowest number among equals (actors no thread uses start at 0 too, after actor 1).
std::optional<int> actor_of_scene(const Game& g, int scene) {
    std::optional<int> found;
    int best = -1;
    for (int a = 1; a <= actor_count; ++a) {
        const int first = g.story.actors[std::size_t(a - 1)].first_scene;
        // The strict comparison keeps the lowest number among equals. With first scenes 0, 0 and
        // 20, scene 5 gives actor 1 and scene 25 gives actor 3. Starting `best` at -1 lets a first
        // scene of 0 count.
        if (first <= scene && first > best) {
            best = first;
            found = a;
        }
    }
    return found;
}

}  // namespace

std::optional<Problem> open_chapter_for_preview(Game& g, const std::string& data_directory, int chapter) {
    try {
        // As the game starts: the pointer placed before the chapter opens, since every text printed
        // takes it off the screen and puts it back.
        prepare_screen(g);
        pointer_init(g);
        music_init(g);
        // The chapter number has to be in the story state first, as the two calls after it are
        // given nothing but the game.
        g.story.chapter = std::uint16_t(chapter);
        open_chapter(g);
        load_story_file(g);
    } catch (const machine::ProgramTerminated&) {
        return file_problem(data_directory, "a data file of chapter " + std::to_string(chapter) +
                                                " is missing or cannot be read");
    }
    return std::nullopt;
}

// The machine holds a bare pointer to the keys and the game is made from the machine, so each must
// be built after the one it depends on and must not outlive it.
PreviewMachine::PreviewMachine(const std::string& data_directory)
    : keys(std::make_unique<NoKeys>()),
      machine(std::make_unique<machine::Machine>(data_directory, 600u * 1024u, keys.get())),
      game(make_game(*machine)) {}

PreviewMachine::~PreviewMachine() = default;

namespace {

std::string where(const PageChoice& p) {
    return "chapter " + std::to_string(p.chapter) + " scene " + std::to_string(p.scene);
}

}  // namespace

Result<std::vector<std::uint8_t>> preview_page(const std::string& data_directory, const PageChoice& page) {
    // Both checks come before the machine is made; the scene number is later used as an index
    // without another check.
    if (!is_played_chapter(std::uint16_t(page.chapter)))
        return file_problem(data_directory, "chapter " + std::to_string(page.chapter) + " is no chapter");
    if (page.scene < 0 || page.scene >= scene_count)
        return file_problem(data_directory, "scene " + std::to_string(page.scene) + " is outside 0-71");
    PreviewMachine preview(data_directory);
    Game& g = *preview.game;
    if (auto problem = open_chapter_for_preview(g, data_directory, page.chapter)) return *problem;
    try {
        // An actor named by the caller goes before the one found from the scene, but must still
        // pass the range and first-scene checks below.
        const std::optional<int> actor = page.actor ? page.actor : actor_of_scene(g, page.scene);
        if (!actor || *actor < 1 || *actor > actor_count)
            return file_problem(data_directory, where(page) + ": no actor's thread reaches it");
        ActorRecord& record = g.story.actors[std::size_t(*actor - 1)];
        if (record.first_scene > page.scene)
            return file_problem(data_directory, where(page) + ": actor " + std::to_string(*actor) +
                                                    "'s thread starts at scene " +
                                                    std::to_string(record.first_scene));
        record.started = 1;
        // Pages count from 1 within the actor's thread: with a first scene of 12, scene 15 is page
        // 4. The check above keeps the result from falling below 1.
        record.page = std::uint8_t(page.scene - record.first_scene + 1);
        g.story.current_actor = std::uint8_t(*actor);
        g.story.actor_chosen = 1;
        take_current_actor_page(g);

        // The alternative asked for: the first with every flag it needs set, the second with none.
        SceneRecord& scene = g.tables.scenes[std::size_t(page.scene)];
        // A 0 among the required flags is an empty place, not flag 0. Any alternative but the
        // first clears every flag, including those the loaded story had set.
        if (page.alternative == 0) {
            for (const std::uint8_t f : scene.required_flags)
                if (f != 0) g.story.flags[f] = 1;
        } else {
            g.story.flags.fill(0);
        }
        // The engine makes the choice from the flags, so the preview follows its rules. A scene
        // that requires no flag gets its first alternative even with all of them clear, and asking
        // for the second is then refused.
        const int k = choose_scene_alternative(g);
        if (k != page.alternative)
            return file_problem(data_directory, where(page) + " needs no flag: it has no second alternative");

        draw_picture_by_number(g, std::uint16_t(*actor), portrait_x, portrait_y);
        clear_text_area(g);
        const MessagePicture shown = scene.alternatives[std::size_t(k)];
        draw_picture_by_number(g, shown.picture, scene.positions[std::size_t(k)].x.get_signed(),
                               scene.positions[std::size_t(k)].y.get_signed());
        clear_text_area(g);
        print_message(g, shown.message);
        // Only the first alternative can offer choices, and a first choice message of 0 means the
        // scene has none.
        const bool choices = k == 0 && scene.choice_messages[0] != 0;
        // Choice 1 passes even on a page without choices, where it means the page as it stands.
        if (page.choice != 1 && (!choices || scene.choice_messages[std::size_t(page.choice - 1)] == 0))
            return file_problem(data_directory,
                                where(page) + " has no choice " + std::to_string(page.choice));
        if (choices) {
            print_message(g, scene.choice_messages[0]);
            // The choices are stepped through as in play: choice 3 prints the first, then calls
            // show_next_choice with 0 and 1. Choice 1 needs no step.
            for (int j = 1; j < page.choice; ++j) show_next_choice(g, j - 1, shown.message);
        }
        // Has to come before the screen is read, or the pointer would be part of the picture.
        pointer_hide(g);
    } catch (const machine::ProgramTerminated&) {
        return file_problem(data_directory, "a data file of chapter " + std::to_string(page.chapter) +
                                                " is missing or cannot be read");
    }
    return host::screen_colour_numbers(preview.machine->ega);
}

// Expects 640 by 200 pixels, row after row, and sets `width` and `height` to the new size. Colour
// numbers are copied, never blended, since a number between two others would be an unrelated
// colour.
std::vector<std::uint8_t> scale_screen(const std::vector<std::uint8_t>& screen, int scale, bool four_three,
                                       int& width, int& height) {
    width = 320 * scale;
    height = (four_three ? 240 : 200) * scale;
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // The half takes the middle of each output row, which keeps the result within 0 to 199. At
        // 240 rows, output rows 0 to 5 take source rows 0, 1, 2, 2, 3 and 4, so one row in five is
        // doubled.
        const int sy = int((y + 0.5) * 200 / height);
        for (int x = 0; x < width; ++x) {
            // At scale 1 the 320 columns take source columns 1, 3, 5 and so on; at scale 2 each
            // source column is taken once.
            const int sx = int((x + 0.5) * 640 / width);
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                screen[std::size_t(sy) * 640 + std::size_t(sx)];
        }
    }
    return out;
}

}  // namespace morvantis::kit
