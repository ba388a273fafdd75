// SPDX-License-Identifier: MIT
// A shared library opened at run time, and its functions looked up by name. The sound
// servers' client libraries, and the display servers' that Qt's own platform may not need,
// are opened this way only once a session turns out to need one, so that neither the
// program's start nor its memory pays for the others.
#pragma once

#include <dlfcn.h>

namespace platform {

class Library {
  public:
    // Opens `name` (a soname), or finds it already loaded. Never closed: a client library
    // may leave threads and handlers behind that must outlive every use.
    explicit Library(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}

    // Sets `f` to the function (or data) `name` of the library, with the type it has in its
    // header. False, and `f` null, when the library or the name is missing.
    template <typename F>
    bool Bind(F*& f, const char* name) const {
        f = handle_ ? reinterpret_cast<F*>(dlsym(handle_, name)) : nullptr;
        return f != nullptr;
    }

    explicit operator bool() const { return handle_ != nullptr; }

  private:
    void* handle_;
};

// For a list macro LIST(X) that names a library's functions, X(f) for each: the struct Api
// with a pointer member of each function's own type, and BindAll, which binds them all.
#define TEMPOLINO_DECLARE_FUNCTION(f) decltype(&::f) f = nullptr;
#define TEMPOLINO_BIND_FUNCTION(f) all = library.Bind(functions.f, #f) && all;
#define TEMPOLINO_LIBRARY_API(LIST)                        \
    struct Api {                                           \
        LIST(TEMPOLINO_DECLARE_FUNCTION)                   \
    };                                                     \
    bool BindAll(const Library& library, Api& functions) { \
        bool all = true;                                   \
        LIST(TEMPOLINO_BIND_FUNCTION)                      \
        return all;                                        \
    }

// The functions `Api` holds, from the library `soname`, opened and bound the first time
// they are asked for: `bindAll` binds each, `setUp` (where given) readies the library once.
// Null, for good, when the library or any of its functions is missing.
template <typename Api>
const Api* LoadOnce(const char* soname, bool (*bindAll)(const Library&, Api&),
                    void (*setUp)(const Api&) = nullptr) {
    static const Api* const api = [&]() -> const Api* {
        static const Library library(soname);
        static Api functions;
        if (!library || !bindAll(library, functions)) return nullptr;
        if (setUp) setUp(functions);
        return &functions;
    }();
    return api;
}

}  // namespace platform
