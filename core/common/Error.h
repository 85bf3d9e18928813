#pragma once

#include <stdexcept>
#include <string>

namespace tessera {

// A failure that ends the current action; its text is shown to the user as it stands, so it names the file
// and the element, attribute or row concerned.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

} // namespace tessera
