#pragma once

#include <string>
#include <string_view>

namespace tessera {

// The locale (a BCP 47 language code, "de") whose translations of the toolkit's own texts (standard buttons,
// file dialogs, edit menus) go with the language file `language` ("Deutsch", as the file is named, without
// ".lng"). Empty for a language the program does not know: the toolkit then keeps its English.
std::string toolkit_locale(std::string_view language);

} // namespace tessera
