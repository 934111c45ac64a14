// The yardstick of the whole-process comparison: a process that links gumbo alone, reads the
// page and parses it, and does nothing else.

#include <gumbo.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    const int children = static_cast<int>(output->root->v.element.children.length);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return children > 0 ? 0 : 1;
}
