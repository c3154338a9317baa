/*
 * Finds the known name that a misspelt one most likely meant and words the hint for an error
 * message. GuessOf relies on NearestOf, which rules out names by length before it pays for
 * EditDistance.
 */
#include "tools/devserver/store/spelling_guess.h"

#include <algorithm>
#include <vector>

namespace kestrove::devserver {

namespace {

// Levenshtein distance, kept in a single row: after round i, row[j] is the number of edits that
// turn the first i characters of a into the first j of b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The previous round's value at j - 1, saved because row[j - 1] has already been
        // overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::optional<std::size_t> NearestOf(std::string_view name,
                                     std::span<const std::string_view> known) {
    std::optional<std::size_t> nearest;
    std::size_t nearestDistance = 0;
    for (std::size_t index = 0; index < known.size(); ++index) {
        // Lengths apart by more than three can be no slip; a name from a
        // request may be megabytes long, so that is told before the distance.
        const std::size_t longer = std::max(name.size(), known[index].size());
        if (longer - std::min(name.size(), known[index].size()) > 3) {
            continue;
        }
        const std::size_t distance = EditDistance(name, known[index]);
        // The edits must also stay under half the longer length: "trophy" to "trophies" takes 3,
        // and 6 < 8 passes, while "cat" to "dog" also takes 3, but 6 < 3 fails.
        if (distance <= 3 && 2 * distance < longer && (!nearest || distance < nearestDistance)) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::string GuessOf(std::string_view name, std::span<const std::string_view> known) {
    const auto nearest = NearestOf(name, known);
    return nearest ? " (did you mean \"" + std::string(known[*nearest]) + "\"?)" : "";
}

std::string Listed(std::span<const std::string_view> names) {
    std::string text;
    for (const std::string_view name : names) {
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

}  // namespace kestrove::devserver
