#pragma once

#include "core/compiler/BankInspector.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace tessera::cli {

// A JSON string with the escapes JSON requires.
void write_json_string(std::ostream& out, const std::string& s);
// A tree as JSON: objects with their children by name, arrays in order, indented by two blanks per level.
void write_json(std::ostream& out, const DumpNode& n, size_t depth = 0);

} // namespace tessera::cli
