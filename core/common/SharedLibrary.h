#pragma once

namespace tessera {

// A shared library opened when a feature first needs it, so that a library only a rare feature uses (and
// everything it pulls in) is not loaded at every start of the program.
class SharedLibrary {
public:
    // `file` is the library's file name as the system's loader looks it up, e.g. "libcurl.so.4".
    explicit SharedLibrary(const char* file);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The address of `name`; nullptr when the library or the symbol is missing.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

} // namespace tessera
