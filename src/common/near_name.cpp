/*
 * Picks the known name with the smallest edit distance to the given one, if it is near enough to
 * suggest.
 */
#include "common/near_name.h"

#include <algorithm>

namespace morvantis {

namespace {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before the cell is overwritten: it is the next column's diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string did_you_mean(std::string_view name, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    // One past the largest distance taken: 2 edits for a 6-letter name, 1 for a 3-letter one. Of
    // equals, the first wins.
    std::size_t best_distance = std::max<std::size_t>(1, name.size() / 3) + 1;
    for (const std::string& k : known) {
        const std::size_t d = edit_distance(name, k);
        if (d < best_distance) {
            best_distance = d;
            best = &k;
        }
    }
    return best ? "; did you mean " + *best + "?" : "";
}

}  // namespace morvantis
