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

// A project file that exists but is not what its name promises (not a regular file, or another document):
// it is neither read as defaults nor replaced, so the windows refuse to save over it.
class UnusableFileError : public Error {
public:
    using Error::Error;
};

} // namespace tessera
