/*
 * Drives GumboMemory through its static allocate and deallocate, which take a pointer to the
 * memory as their first argument, as gumbo's userdata does. A random run checks live blocks for
 * content, alignment and overlap, while the tests on reuse and on large blocks compare
 * _region_bytes before and after a step. Another test hands both functions to gumbo and parses a
 * very deep page with them. With AddressSanitizer on, a death test also writes past the end of
 * blocks and into freed ones. Each test builds its own GumboMemory, so their order does not
 * matter.
 */
#include "services/html/gumbo_memory.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char fill;
};

Block allocate_filled(GumboMemory& memory, std::size_t size, unsigned char fill) {
    auto* bytes = static_cast<unsigned char*>(GumboMemory::allocate(&memory, size));
    std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

// Mostly the small sizes gumbo asks for, around every class boundary, with large ones mixed in.
std::size_t random_size(std::mt19937& random) {
    // Of ten draws, one gives a large size, two a middle one and seven a small one, which may be
    // 0. The ranges overlap, so sizes on both sides of 129 and of 16,384 turn up from two
    // branches.
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
            return std::uniform_int_distribution<std::size_t>(16'000, 300'000)(random);
        case 1:
        case 2:
            return std::uniform_int_distribution<std::size_t>(129, 16'400)(random);
        default:
            return std::uniform_int_distribution<std::size_t>(0, 140)(random);
    }
}

TEST(GumboMemory, BlocksOfEverySizeKeepTheirBytesAndNeverOverlap) {
    GumboMemory memory;
    std::mt19937 random(7);
    std::vector<Block> live;
    for (int step = 0; step < 20'000; ++step) {
        // About one step in three frees a block, so the live set keeps growing and thousands of
        // blocks are left for the checks below.
        if (!live.empty() && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            const std::size_t victim =
                std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random);
            GumboMemory::deallocate(&memory, live[victim].bytes);
            // The last entry fills the gap, which keeps removal constant in time; the order of
            // live means nothing until the sort.
            live[victim] = live.back();
            live.pop_back();
        } else {
            live.push_back(
                allocate_filled(memory, random_size(random), static_cast<unsigned char>(step)));
        }
    }
    GumboMemory::deallocate(&memory, nullptr);

    for (const Block& block : live) {
        // The fill value is the step modulo 256, so a block overwritten by a neighbour shows up as
        // a count below its size, unless both happen to share a fill.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.bytes) % 8, 0u) << block.size;
        EXPECT_EQ(std::count(block.bytes, block.bytes + block.size, block.fill),
                  static_cast<std::ptrdiff_t>(block.size))
            << block.size;
    }
    std::sort(live.begin(), live.end(),
              [](const Block& left, const Block& right) { return left.bytes < right.bytes; });
    // Once sorted by address, comparing neighbours is enough: if each block starts at or after the
    // end of the one before, no two overlap. This also catches overlaps that equal fills would
    // hide.
    for (std::size_t i = 1; i < live.size(); ++i) {
        // Blocks of no byte are distinct too, as malloc's are.
        EXPECT_GE(live[i].bytes, live[i - 1].bytes + std::max<std::size_t>(live[i - 1].size, 1));
    }
}

// gumbo grows its buffers by doubling, copying and freeing the old one, token after token.
TEST(GumboMemory, FreedBlocksAreReusedSoChurnDoesNotGrowTheMemory) {
    GumboMemory memory;
    const auto grow_and_drop = [&memory] {
        void* buffer = GumboMemory::allocate(&memory, 1);
        for (std::size_t size = 2; size <= 64 * 1024; size *= 2) {
            void* const larger = GumboMemory::allocate(&memory, size);
            // The old buffer holds size / 2 bytes, so the copy reads exactly all of it: 1 byte
            // into 2, up to 32,768 into 65,536. Both buffers are live here, so they cannot be the
            // same block.
            std::memcpy(larger, buffer, size / 2);
            GumboMemory::deallocate(&memory, buffer);
            buffer = larger;
        }
        GumboMemory::deallocate(&memory, buffer);
        for (std::size_t size : {5, 21, 104, 128, 300, 5000}) {
            GumboMemory::deallocate(&memory, GumboMemory::allocate(&memory, size));
        }
    };
    grow_and_drop();
    // The first round has to obtain its regions, so the baseline is taken after it; the thousand
    // rounds that follow must add nothing.
    const std::size_t after_one_round = memory._region_bytes();
    for (int round = 0; round < 1'000; ++round) {
        grow_and_drop();
    }
    EXPECT_EQ(memory._region_bytes(), after_one_round);
}

TEST(GumboMemory, LargeBlocksAreGivenBackWhenFreed) {
    GumboMemory memory;
    const Block kept = allocate_filled(memory, 100, 1);
    const std::size_t before = memory._region_bytes();
    for (const std::size_t size :
         {std::size_t{16'385}, std::size_t{1} << 20, std::size_t{40} << 20}) {
        const Block large = allocate_filled(memory, size, 2);
        EXPECT_GT(memory._region_bytes(), before + size) << size;
        EXPECT_EQ(large.bytes[size - 1], 2) << size;
        GumboMemory::deallocate(&memory, large.bytes);
        EXPECT_EQ(memory._region_bytes(), before) << size;
    }
    EXPECT_EQ(kept.bytes[99], 1);
    // The ones still held are freed with the memory.
    allocate_filled(memory, std::size_t{1} << 20, 3);
}

TEST(GumboMemory, ASizeBeyondAnyMemoryThrowsBadAlloc) {
    GumboMemory memory;
    // Adding even one byte to this size wraps round to 0, so the size has to be checked before
    // anything is added to it.
    EXPECT_THROW(GumboMemory::allocate(&memory, std::numeric_limits<std::size_t>::max()),
                 std::bad_alloc);
}

// Freeing this tree with gumbo_destroy_output overflows the stack; the memory drops it at once.
TEST(GumboMemory, HoldsATreeFourHundredThousandLevelsDeepAndDropsIt) {
    std::string html;
    for (int level = 0; level < 100'000; ++level) {
        // The parser inserts a tbody into each table, so every level adds four elements: 100,000
        // levels give 400,000, under html and body.
        html += "<table><tr><td>";
    }
    html += "fond";
    GumboMemory memory;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboMemory::allocate;
    options.deallocator = &GumboMemory::deallocate;
    options.userdata = &memory;
    // With a maximum of 0 gumbo records no parse errors, of which this unclosed markup would give
    // a great many.
    options.max_errors = 0;
    const GumboOutput* const output = gumbo_parse_with_options(&options, html.data(), html.size());
    int depth = 0;
    const GumboNode* node = output->root;
    // The last child leads down past the empty head into the body and then from table to table, as
    // each element here holds the next level last.
    while (node->type == GUMBO_NODE_ELEMENT && node->v.element.children.length > 0) {
        const GumboVector& children = node->v.element.children;
        node = static_cast<const GumboNode*>(children.data[children.length - 1]);
        ++depth;
    }
    EXPECT_GT(depth, 400'000);
    // Stops the test on another node type, for which v.text would be the wrong member of the
    // union.
    ASSERT_EQ(node->type, GUMBO_NODE_TEXT);
    EXPECT_STREQ(node->v.text.text, "fond");
}

#if defined(__SANITIZE_ADDRESS__)
// Inside a chunk, AddressSanitizer still sees the end of every block and every freed block.
TEST(GumboMemoryDeathTest, AddressSanitizerSeesOverflowsAndFreedBlocks) {
    GumboMemory memory;
    for (const std::size_t size : {std::size_t{5}, std::size_t{128}, std::size_t{16'384}}) {
        // Through a volatile pointer the compiler has to perform the stores, even those to memory
        // that is never read again.
        auto* const block =
            static_cast<volatile unsigned char*>(GumboMemory::allocate(&memory, size));
        block[size - 1] = 1;
        // The write runs in a child process, so the block is still intact here when it is freed
        // afterwards.
        EXPECT_DEATH(block[size] = 1, "AddressSanitizer") << size;
        GumboMemory::deallocate(&memory, const_cast<unsigned char*>(block));
        EXPECT_DEATH(block[0] = 1, "AddressSanitizer") << size;
    }
}
#endif

}  // namespace
}  // namespace quorvane
