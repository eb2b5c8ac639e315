// Tests of the far heap: sizes, what is left, freeing.
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos/heap.h"

namespace {

TEST(Heap, ExhaustionAndReturnToStartingFreeCount) {
    pc::heap_reset(10000);
    const unsigned long start = pc::farcoreleft();
    EXPECT_EQ(start, 10000u);

    std::vector<void*> blocks;
    while (void* b = pc::farmalloc(1000)) blocks.push_back(b);
    // Each block costs its size plus the overhead, so fewer than ten fit.
    EXPECT_EQ(blocks.size(), 9u);
    EXPECT_EQ(pc::farcoreleft(), 10000u - 9 * 1016);
    EXPECT_EQ(pc::farmalloc(pc::farcoreleft()), nullptr);  // the overhead does not fit any more
    void* last = pc::farmalloc(pc::farcoreleft() - 16);
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(pc::farcoreleft(), 0u);
    blocks.push_back(last);

    for (void* b : blocks) pc::farfree(b);
    EXPECT_EQ(pc::farcoreleft(), start);
}

TEST(Heap, FreeingNullOrTwiceChangesNothing) {
    pc::heap_reset(5000);
    void* b = pc::farmalloc(100);
    ASSERT_NE(b, nullptr);
    pc::farfree(b);
    pc::farfree(b);
    pc::farfree(nullptr);
    EXPECT_EQ(pc::farcoreleft(), 5000u);
    EXPECT_EQ(pc::farmalloc(0), nullptr);
    EXPECT_EQ(pc::farmalloc(5000), nullptr);
}

TEST(Heap, BlocksAreUsableMemory) {
    pc::heap_reset(100000);
    auto* a = static_cast<unsigned char*>(pc::farmalloc(40000));
    auto* b = static_cast<unsigned char*>(pc::farmalloc(40000));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 40000; ++i) a[i] = 1, b[i] = 2;
    EXPECT_EQ(a[39999] + b[0], 3);
    pc::farfree(a);
    pc::farfree(b);
    pc::heap_reset(500000);
}

}  // namespace
