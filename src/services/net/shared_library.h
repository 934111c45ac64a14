#pragma once

#include <dlfcn.h>

#include <string>

namespace quorvane {

// A shared library opened at run time by its soname, its functions looked up by name into
// pointers of their declared types. Never closed: what it sets up lives until the process ends.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname)
        : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            error_ = reason != nullptr ? reason : soname;
        }
    }

    bool opened() const { return handle_ != nullptr; }
    // Why the library could not be opened, or which function it lacks.
    const std::string& error() const { return error_; }

    // Points `function` at the library's function `name`; false when it has none.
    template <typename Function>
    bool resolve(const char* name, Function& function) {
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr) {
            error_ = std::string(soname_) + ": no function " + name;
            return false;
        }
        // POSIX guarantees that a function's address converts back to its pointer type.
        function = reinterpret_cast<Function>(symbol);
        return true;
    }

  private:
    const char* soname_;
    void* handle_;
    std::string error_;
};

}  // namespace quorvane
