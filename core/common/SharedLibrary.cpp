/*
 * Owns a dlopen handle for the object's lifetime; a failed open leaves it null, so symbol() yields
 * nullptr without calling dlsym.
 */
#include "core/common/SharedLibrary.h"

#include <dlfcn.h>

namespace tessera {

SharedLibrary::SharedLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace tessera
