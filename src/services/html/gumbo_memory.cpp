#include "services/html/gumbo_memory.h"

#include <sanitizer/asan_interface.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace quorvane {

// Each region starts with its header, at an address aligned to REGION_ALIGNMENT, so that a
// block finds its region by masking its own address. A region is either one chunk of small
// blocks of one class or one large block.
struct GumboMemory::Region {
    Region* previous;
    Region* next;
    std::size_t bytes;
    std::size_t size_class;
};

namespace {

constexpr std::size_t REGION_ALIGNMENT = std::size_t{256} << 10;
constexpr std::size_t CHUNK_BYTES = REGION_ALIGNMENT;
// Blocks start on a cache line of their own after the header: gumbo's 128-byte nodes then
// span two lines, not three.
constexpr std::size_t BLOCKS_OFFSET = 64;
constexpr std::size_t LARGEST_SMALL_BLOCK = std::size_t{16} << 10;
constexpr std::size_t LARGE = GumboMemory::CLASS_COUNT;

// With AddressSanitizer, blocks are poisoned while not handed out and each one is followed by
// at least one poisoned granule, so that ASan still reports gumbo's overflows and uses of
// freed blocks inside chunks. The allocator stays the same in every build, so the sanitized
// tests check the code that ships.
#ifdef QUORVANE_ADDRESS_SANITIZER
constexpr std::size_t REDZONE_BYTES = 8;
#else
constexpr std::size_t REDZONE_BYTES = 0;
#endif

constexpr std::size_t size_class_of(std::size_t size) {
    if (size <= 128) {
        return size == 0 ? 0 : (size - 1) / 8;
    }
    const std::size_t last = size - 1;
    const auto width = static_cast<std::size_t>(std::bit_width(last));
    return 16 + (width - 8) * 4 + ((last >> (width - 3)) & 3);
}

constexpr std::size_t size_class_bytes(std::size_t size_class) {
    if (size_class < 16) {
        return (size_class + 1) * 8;
    }
    const std::size_t step = size_class - 16;
    return (5 + step % 4) << (5 + step / 4);
}

static_assert(size_class_of(LARGEST_SMALL_BLOCK) == GumboMemory::CLASS_COUNT - 1);
static_assert(size_class_bytes(GumboMemory::CLASS_COUNT - 1) == LARGEST_SMALL_BLOCK);
// Each class takes the sizes above the previous class's bytes up to its own, a multiple of 8
// that keeps every block aligned.
constexpr bool classes_fit_their_sizes() {
    for (std::size_t size_class = 0; size_class < GumboMemory::CLASS_COUNT; ++size_class) {
        const std::size_t bytes = size_class_bytes(size_class);
        const std::size_t previous = size_class == 0 ? 0 : size_class_bytes(size_class - 1);
        if (bytes % 8 != 0 || bytes <= previous || size_class_of(bytes) != size_class ||
            size_class_of(previous + 1) != size_class) {
            return false;
        }
    }
    return true;
}
static_assert(classes_fit_their_sizes());
// A chunk holds at least eight blocks of any class: the tail it loses to the last one is small.
static_assert(LARGEST_SMALL_BLOCK * 8 <= CHUNK_BYTES - BLOCKS_OFFSET);

std::byte* blocks_of(void* region) {
    return static_cast<std::byte*>(region) + BLOCKS_OFFSET;
}

}  // namespace

GumboMemory::~GumboMemory() {
    while (newest_ != nullptr) {
        release(newest_);
    }
}

void* GumboMemory::allocate(void* memory, std::size_t size) {
    auto* self = static_cast<GumboMemory*>(memory);
    if (size <= LARGEST_SMALL_BLOCK - REDZONE_BYTES) {
        return self->allocate_small(size_class_of(size + REDZONE_BYTES), size);
    }
    return self->allocate_large(size);
}

void GumboMemory::deallocate(void* memory, void* block) {
    if (block == nullptr) {
        return;
    }
    auto* self = static_cast<GumboMemory*>(memory);
    auto* region = reinterpret_cast<Region*>(reinterpret_cast<std::uintptr_t>(block) &
                                             ~(REGION_ALIGNMENT - 1));
    if (region->size_class == LARGE) {
        self->release(region);
        return;
    }
    SizeClass& size_class = self->classes_[region->size_class];
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
    std::memcpy(block, &size_class.freed, sizeof(void*));
    ASAN_POISON_MEMORY_REGION(block, size_class_bytes(region->size_class));
    size_class.freed = block;
}

void* GumboMemory::allocate_small(std::size_t size_class, std::size_t size) {
    SizeClass& source = classes_[size_class];
    const std::size_t bytes = size_class_bytes(size_class);
    std::byte* block = nullptr;
    if (source.freed != nullptr) {
        block = static_cast<std::byte*>(source.freed);
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
        std::memcpy(&source.freed, block, sizeof(void*));
        ASAN_POISON_MEMORY_REGION(block, bytes);
    } else {
        if (source.untouched_bytes < bytes) {
            source.untouched = blocks_of(add_region(CHUNK_BYTES, size_class));
            source.untouched_bytes = CHUNK_BYTES - BLOCKS_OFFSET;
        }
        block = source.untouched;
        source.untouched += bytes;
        source.untouched_bytes -= bytes;
    }
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

void* GumboMemory::allocate_large(std::size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - BLOCKS_OFFSET) {
        throw std::bad_alloc();
    }
    std::byte* const block = blocks_of(add_region(BLOCKS_OFFSET + size, LARGE));
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
}

GumboMemory::Region* GumboMemory::add_region(std::size_t bytes, std::size_t size_class) {
    static_assert(sizeof(Region) <= BLOCKS_OFFSET);
    void* const memory = ::operator new(bytes, std::align_val_t(REGION_ALIGNMENT));
    auto* region = new (memory) Region{nullptr, newest_, bytes, size_class};
    if (newest_ != nullptr) {
        newest_->previous = region;
    }
    newest_ = region;
    region_bytes_ += bytes;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<std::byte*>(region) + sizeof(Region),
                              bytes - sizeof(Region));
    return region;
}

void GumboMemory::release(Region* region) {
    if (region->previous != nullptr) {
        region->previous->next = region->next;
    } else {
        newest_ = region->next;
    }
    if (region->next != nullptr) {
        region->next->previous = region->previous;
    }
    region_bytes_ -= region->bytes;
    ASAN_UNPOISON_MEMORY_REGION(region, region->bytes);
    ::operator delete(region, std::align_val_t(REGION_ALIGNMENT));
}

}  // namespace quorvane
