#pragma once
// A shared library opened at the first call into it instead of at start, and the functions
// the program calls in it, defined here with the header's exact signature and passed on
// (QUORVANE_FORWARD). The executable is linked with --as-needed, so a library whose every
// function used is forwarded is not loaded at start; one function missing brings the whole
// library back into the start, which the start-up library test reports.
//
// When the library cannot be opened, every call returns an empty result (-1 where an int
// is returned, otherwise a null pointer or zero), which each caller takes as the library's
// own failure.
#include <dlfcn.h>

#include <cstdarg>

#include <cstdio>
#include <mutex>
#include <type_traits>

namespace app {

class DeferredLibrary {
 public:
  // `consequence` says what the user loses when the library cannot be opened.
  DeferredLibrary(const char* soname, const char* consequence) : soname_(soname), consequence_(consequence) {}

  void* Symbol(const char* name) {
    std::call_once(opened_, [this] {
      handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
      if (!handle_) std::fprintf(stderr, "quorvane: %s: %s\n", consequence_, dlerror());
    });
    if (!handle_) return nullptr;
    void* symbol = dlsym(handle_, name);
    if (!symbol) std::fprintf(stderr, "quorvane: %s has no %s; %s\n", soname_, name, consequence_);
    return symbol;
  }

 private:
  const char* soname_;
  const char* consequence_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

template <typename T>
T EmptyResult() {
  if constexpr (std::is_same_v<T, int>) {
    return -1;
  } else {
    return T();
  }
}

}  // namespace app

// Looks its target up once, at its first call.
#define QUORVANE_FORWARD(library, ret, name, params, args)                             \
  extern "C" ret name params {                                                         \
    static const auto real = reinterpret_cast<ret(*) params>(library().Symbol(#name)); \
    if (!real) return app::EmptyResult<ret>();                                         \
    return real args;                                                                  \
  }

#define QUORVANE_UNPAREN(...) __VA_ARGS__

// A function with a variable list, passed on to the library's va_list form `vname`; `last`
// is its last named parameter. sd-bus's variadic functions all return an int.
#define QUORVANE_FORWARD_VARIADIC(library, name, vname, params, args, last)    \
  extern "C" int name(QUORVANE_UNPAREN params, ...) {                          \
    using Real = int (*)(QUORVANE_UNPAREN params, va_list);                    \
    static const auto real = reinterpret_cast<Real>(library().Symbol(#vname)); \
    if (!real) return app::EmptyResult<int>();                                 \
    va_list ap;                                                                \
    va_start(ap, last);                                                        \
    const int r = real(QUORVANE_UNPAREN args, ap);                             \
    va_end(ap);                                                                \
    return r;                                                                  \
  }
