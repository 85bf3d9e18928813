/*
 * Maps a shipped language's file name to the toolkit's locale code by searching a fixed table
 * case-insensitively; an unknown name gives an empty string.
 */
#include "core/lang/LanguageLocale.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace tessera {
namespace {

// The shipped languages, by the names of their files.
struct LanguageLocale {
    std::string_view language;
    std::string_view locale;
};
constexpr LanguageLocale Locales[] = {
    {"English", "en"}, {"Deutsch", "de"}, {"Italiano", "it"}, {"Français", "fr"}, {"Español", "es"},
};

bool same_name(std::string_view a, std::string_view b) {
    // Needs equal lengths and folds case byte by byte with std::tolower, so "deutsch" finds "de".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string toolkit_locale(std::string_view language) {
    const auto it = std::find_if(std::begin(Locales), std::end(Locales),
                                 [language](const LanguageLocale& l) { return same_name(l.language, language); });
    return it == std::end(Locales) ? std::string() : std::string(it->locale);
}

} // namespace tessera
