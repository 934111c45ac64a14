/*
 * Settles the path of the store, opens it, and turns the failures it handles into a message and a
 * null pointer.
 */
#include "cli/store_option.h"

#include <iostream>
#include <system_error>

namespace quorvane::cli {

std::unique_ptr<Store> open_store(const Options& options) {
    std::filesystem::path file = options.value_or("db", "");
    if (file.empty()) {
        file = default_store_path();
        if (file.empty()) {
            std::cerr << "quorvane-cli: no home folder to keep the store in; give --db FILE\n";
            return nullptr;
        }
        std::error_code error;
        // Done for the default path alone; the folder of a --db file is not made here. A folder
        // that already exists is no error.
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            std::cerr << "quorvane-cli: cannot make the folder " << file.parent_path().string()
                      << ": " << error.message() << '\n';
            return nullptr;
        }
    }
    try {
        return std::make_unique<Store>(file);
    } catch (const StoreError& error) {
        std::cerr << "quorvane-cli: " << error.what() << '\n';
        return nullptr;
    }
}

}  // namespace quorvane::cli
