#pragma once
// The names of a comic's story sources, kept in its data directory for the game's --start and --flags
// and for the kit's findings and decompiled sources: one line per name, "CHAPTER actor N NAME
// FIRST_SCENE", "CHAPTER flag N NAME", "CHAPTER scene N NAME", "CHAPTER hotspot N NAME", and the
// messages and pictures beside the story, "CHAPTER message N NAME", "CHAPTER picture N NAME".
#include <optional>
#include <set>
#include <string>

#include "kit/story_source.h"

namespace morvantis::kit {

inline constexpr const char* name_record_name = ".morvantis-names";

// The record of the tree at `source`: every chapter's story.txt that reads (chapter 0 has none). A
// chapter whose story.txt is there but does not read keeps its lines of `kept`, the record beside the
// data files, as the build keeps that chapter's story file as it was.
std::string comic_name_record(const std::string& source, std::string_view kept = {});

// `record` with the lines of each of `chapters` taken from `kept` instead: the chapters whose story
// files the build kept as they were.
std::string with_chapters_kept(std::string_view record, std::string_view kept, const std::set<int>& chapters);

// Writes it into `data` when it differs from what is there; a problem's text, or "".
std::string write_name_record(const std::string& source, const std::string& data);
// The same with the record already made.
std::string put_name_record(const std::string& record, const std::string& data);

// The names `data`'s record gives chapter `chapter`; nothing when it has no record or no line of the
// chapter.
std::optional<StoryNames> read_name_record(const std::string& data, int chapter);

}  // namespace morvantis::kit
