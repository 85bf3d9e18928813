#pragma once

#include <span>

namespace tessera {

// One built-in English text at its string-table index.
struct DefaultString {
    int index;
    const char* text;
};

// The built-in English texts in ascending index order; every index not listed holds one blank.
std::span<const DefaultString> default_strings();

// The delete question of both S7comm tables; the row number is appended to it.
inline constexpr int S7_Delete_Row_Question = 5231;

// The text every index without a built-in text holds.
inline constexpr const char* Filler_Text = " ";

} // namespace tessera
