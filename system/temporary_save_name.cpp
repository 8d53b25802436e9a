/*
 * Builds and recognises the names of temporary save files: the target's name, then a fixed marker,
 * then ten letters or digits drawn from the caller's generator. IsOneOf accepts exactly what For
 * produces for that target.
 */
#include "temporary_save_name.h"

#include <algorithm>

namespace temporary_save_name {

namespace {

constexpr std::string_view kMarker = ".quendal-save-";
constexpr std::size_t kRandomLetters = 10;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsLetterOrDigit(char c) {
    return kLetters.find(c) != std::string_view::npos;
}

}  // namespace

std::string For(const std::string& target, std::minstd_rand& source) {
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name = target;
    name += kMarker;
    for (std::size_t letter = 0; letter < kRandomLetters; ++letter) {
        name += kLetters[pick(source)];
    }
    return name;
}

bool IsOneOf(std::string_view name, std::string_view savedGame) {
    // The length must match exactly: for "Puzzleorder" that is 11 + 14 + 10 = 35 characters, so a
    // longer name with the same start fails here.
    if (name.size() != savedGame.size() + kMarker.size() + kRandomLetters ||
        !name.starts_with(savedGame)) {
        return false;
    }
    name.remove_prefix(savedGame.size());
    if (!name.starts_with(kMarker)) {
        return false;
    }
    name.remove_prefix(kMarker.size());
    return std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

}  // namespace temporary_save_name
