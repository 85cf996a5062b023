#pragma once
// Chapter 0's story tables, part of the program's initial data.
#include "game/record/story_records.h"

namespace morvantis {

const ActorTable& chapter0_actors();
const ImageSetTable& chapter0_image_sets();
const HotspotTable& chapter0_hotspots();
const SceneTable& chapter0_scenes();

// Puts the built-in image-set, hotspot and scene tables in place, and the actors when `with_actors`.
void install_chapter0_tables(StoryState& story, StoryTables& tables, bool with_actors);

}  // namespace morvantis
