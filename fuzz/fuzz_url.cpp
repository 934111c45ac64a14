// URL resolution, host and query splitting on arbitrary references.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "services/net/url.h"

using quorvane::fuzz::require;

namespace {

// The bases differ in what resolution must keep or drop: a query, a fragment, a login with a port,
// path parameters, a bare root and no path at all.
constexpr std::array<std::string_view, 6> BASES{
    "https://www.ebay.fr/sch/i.html?_nkw=yaesu&_sop=12",
    "https://www.leboncoin.fr/recherche?text=icom#top",
    "http://user:pw@radio.example:8080/a/b/c/d;p?q",
    "https://html.duckduckgo.com/html/?q=ft-817",
    "https://www.kleinanzeigen.de/",
    "https://host",
};

// Compares addresses, not contents: the part must be a view into the bytes of `whole`, and an
// equal copy elsewhere fails. An empty part may point anywhere.
bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the base and the rest is the reference: "7" is 55, and 55 % 6 = 1 takes
    // the second base. An empty input has no such byte, hence the early return.
    const std::string_view base = BASES[data[0] % BASES.size()];
    const std::string reference(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string resolved = quorvane::resolve_url(base, reference);
    // An absolute reference stays as it is, but for the removal of dot segments (checked only
    // where no dot follows the scheme).
    const std::size_t colon = reference.find(':');
    // A reference with a scheme has a colon, so the search for a dot starts there; a dot inside
    // the scheme itself does not matter.
    if (!quorvane::url_scheme(reference).empty() &&
        reference.find('.', colon) == std::string::npos) {
        require(resolved == reference, "an absolute reference is unchanged");
    }
    if (reference.empty()) {
        // The base loses its fragment: the one ending in "?text=icom#top" gives "?text=icom".
        // Without a "#", substr keeps it whole.
        require(resolved == base.substr(0, base.find('#')), "an empty reference gives the base");
    }
    require(!quorvane::url_scheme(resolved).empty(), "the result has the base's or its scheme");

    // host_part must return a view into its argument, so the string passed has to outlive the
    // result.
    require(inside(quorvane::host_part(reference), reference), "host part within the URL");
    require(inside(quorvane::host_part(resolved), resolved), "host part within the result");
    for (const auto& [name, value] : quorvane::query_fields(resolved)) {
        require(!value.empty(), "query fields with an empty value are dropped");
        (void)name;
    }
    (void)quorvane::percent_decode(reference);
    (void)quorvane::form_encode(reference);
    return 0;
}
