#pragma once

#include <string>

namespace tessera::gui {

// Puts Qt's own texts (the buttons of message boxes, the file dialogs, the edit menu of text fields) into the
// language of the language file `language`, or back into English for a language without Qt's translations.
// Follows the program's language: called at start-up and at each change of language.
void use_toolkit_language(const std::string& language);

// The locale whose Qt translations are in use, empty for English.
std::string toolkit_language_in_use();

} // namespace tessera::gui
