#pragma once

#include <cstddef>

namespace quorvane {

// An allocator for gumbo that keeps track of every block it hands out and frees whatever is
// left when it is destroyed. gumbo_destroy_output recurses once per tree level and overflows
// the stack on deeply nested pages; dropping the whole output at once avoids it.
class GumboMemory {
  public:
    GumboMemory() = default;
    ~GumboMemory();
    GumboMemory(const GumboMemory&) = delete;
    GumboMemory& operator=(const GumboMemory&) = delete;

    // The callbacks of GumboOptions, with this object as their user data.
    static void* allocate(void* memory, std::size_t size);
    static void deallocate(void* memory, void* block);

  private:
    struct alignas(alignof(std::max_align_t)) Header {
        Header* previous;
        Header* next;
    };

    Header* newest_ = nullptr;
};

}  // namespace quorvane
