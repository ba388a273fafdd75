// SPDX-License-Identifier: MIT
// A shared library opened at run time, and its functions looked up by name. The sound
// servers' client libraries are opened this way only once a session turns out to need one,
// so that neither the program's start nor its memory pays for the others.
#pragma once

#include <dlfcn.h>

namespace platform::sound_servers {

class Library {
  public:
    // Opens `name` (a soname), or finds it already loaded. Never closed: a client library
    // may leave threads and handlers behind that must outlive every use.
    explicit Library(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}

    // Sets `f` to the function `name` of the library, with the type it has in its header.
    // False, and `f` null, when the library or the function is missing.
    template <typename F>
    bool Bind(F*& f, const char* name) const {
        f = handle_ ? reinterpret_cast<F*>(dlsym(handle_, name)) : nullptr;
        return f != nullptr;
    }

    explicit operator bool() const { return handle_ != nullptr; }

  private:
    void* handle_;
};

}  // namespace platform::sound_servers
