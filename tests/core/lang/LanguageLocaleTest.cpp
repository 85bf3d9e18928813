/*
 * Checks toolkit_locale, which maps a language name to the toolkit's two-letter locale, or to an
 * empty string when the name is not known.
 */
#include "core/lang/LanguageLocale.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Every language file the program ships has the toolkit's translations picked for it.
TEST(LanguageLocale, EveryShippedLanguageHasItsLocale) {
    // The translations folder sits two levels above the test data folder.
    const fs::path translations = fs::path(TESSERA_TEST_DATA_DIR).parent_path().parent_path() / "translations";
    int shipped = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(translations)) {
        if (e.path().extension() != ".lng")
            continue;
        ++shipped;
        EXPECT_EQ(tessera::toolkit_locale(e.path().stem().string()).size(), 2u) << e.path();
    }
    // Guards against passing with no checks when the folder holds no .lng file.
    EXPECT_GT(shipped, 0);
}

TEST(LanguageLocale, NamesAndUnknownLanguages) {
    const struct {
        const char* language;
        const char* locale;
    } cases[] = {
        {"Deutsch", "de"}, {"Italiano", "it"}, {"Français", "fr"}, {"Español", "es"},   {"English", "en"},
        {"deutsch", "de"}, {"Klingon", ""},    {"", ""},           {"Deutsch.lng", ""},
    };
    // Lowercase "deutsch" is matched, while an empty name and a name that keeps its .lng extension
    // give "".
    for (const auto& c : cases)
        EXPECT_EQ(tessera::toolkit_locale(c.language), c.locale) << c.language;
}

} // namespace
