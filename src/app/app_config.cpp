/*
 * Loads the JSON configuration through checks that run from the outside in: path, readability,
 * byte-order mark, UTF-8, JSON syntax, then the kind of the top-level value. The first check that
 * fails throws ConfigError through fail(), whose message begins with the file's path. Values
 * inside the object are not checked here; is_truthy gives callers one rule for reading a value of
 * whatever kind as a switch.
 */
#include "app/app_config.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& problem) {
    throw ConfigError(file.string() + ": " + problem);
}

std::string read_bytes(const std::filesystem::path& file) {
    std::error_code error;
    // With an error code instead of an exception, a path that cannot be examined also gives false
    // and is reported as not found.
    if (!std::filesystem::exists(file, error)) {
        fail(file, "fichier introuvable");
    }
    if (std::filesystem::is_directory(file, error)) {
        fail(file, "est un dossier, pas un fichier");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        fail(file, "ne peut pas être ouvert en lecture");
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(file, "ne peut pas être lu");
    }
    return bytes;
}

// An object would fall to the default and be called a number, so this is only for values already
// known not to be one, as in load_config.
std::string json_kind(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::array:
            return "un tableau";
        case nlohmann::json::value_t::string:
            return "un texte";
        case nlohmann::json::value_t::boolean:
            return "une valeur booléenne";
        case nlohmann::json::value_t::null:
            return "null";
        default:
            return "un nombre";
    }
}

}  // namespace

nlohmann::json load_config(const std::filesystem::path& file) {
    const std::string bytes = read_bytes(file);
    // nlohmann-json skips a byte-order mark silently; the file must not carry one.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        fail(file, "commence par une marque d'ordre des octets (BOM)");
    }
    // Any difference after the conversion means the bytes were not valid UTF-8. Testing before the
    // parse keeps this apart from a syntax error.
    if (to_valid_utf8(bytes) != bytes) {
        fail(file, "n'est pas un texte UTF-8 valide");
    }
    nlohmann::json config;
    // parse_error derives from nlohmann::json::exception, so its handler has to come first or the
    // byte position would be lost.
    try {
        config = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::parse_error& error) {
        fail(file,
             "n'est pas un JSON valide (erreur à l'octet " + std::to_string(error.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // out_of_range, for a number beyond a double ("1e400").
        fail(file, "n'est pas un JSON valide (nombre hors limites)");
    }
    if (!config.is_object()) {
        fail(file, "contient " + json_kind(config) + ", pas un objet JSON");
    }
    return config;
}

bool is_truthy(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return false;
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return value.get<double>() != 0.0;
        case nlohmann::json::value_t::string:
            // Only emptiness counts: the texts "false" and "0" are both true.
            return !value.get_ref<const std::string&>().empty();
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            return !value.empty();
        default:
            return true;
    }
}

}  // namespace quorvane
