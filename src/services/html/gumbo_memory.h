#pragma once

#include <array>
#include <cstddef>

namespace quorvane {

// The memory of one gumbo parse. gumbo allocates millions of small blocks (nodes, vectors,
// strings, token buffers it frees and regrows all the time) and a few large ones. Small blocks
// are cut by size class from chunks, without a header of their own, and freed ones are reused
// by the next block of their class; large blocks get a region each. Everything is released at
// once when this object is destroyed: gumbo_destroy_output recurses once per tree level and
// overflows the stack on deeply nested pages.
//
// Blocks are aligned to 8 bytes, which is all gumbo's structures need: gumbo.h holds nothing
// wider than a pointer or a size_t (no double, long double or 64-bit integer of its own).
class GumboMemory {
  public:
    GumboMemory() = default;
    ~GumboMemory();
    GumboMemory(const GumboMemory&) = delete;
    GumboMemory& operator=(const GumboMemory&) = delete;

    // The callbacks of GumboOptions, with this object as their user data. `allocate` throws
    // std::bad_alloc when memory runs out; `deallocate` accepts a null block.
    static void* allocate(void* memory, std::size_t size);
    static void deallocate(void* memory, void* block);

    // The bytes of all regions held now, for tests of reuse.
    std::size_t _region_bytes() const { return region_bytes_; }

    // Sizes up to 128 bytes by steps of 8, then four classes per doubling up to 16 KiB.
    static constexpr std::size_t CLASS_COUNT = 16 + 7 * 4;

  private:
    struct Region;

    // Where the blocks of one size class come from: freed blocks first, each holding the
    // address of the next, then the untouched rest of the newest chunk of the class.
    struct SizeClass {
        void* freed = nullptr;
        std::byte* untouched = nullptr;
        std::size_t untouched_bytes = 0;
    };

    void* allocate_small(std::size_t size_class, std::size_t size);
    void* allocate_large(std::size_t size);
    Region* add_region(std::size_t bytes, std::size_t size_class);
    void release(Region* region);

    std::array<SizeClass, CLASS_COUNT> classes_{};
    Region* newest_ = nullptr;
    std::size_t region_bytes_ = 0;
};

}  // namespace quorvane
