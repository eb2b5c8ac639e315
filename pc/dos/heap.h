// The far heap: a bounded pool (PC_HEAP bytes, about 500 KB by default) from which images
// and saved screens come, so that the "out of memory" paths of the old programs are real.
#pragma once
#include <cstddef>

namespace pc {

void* farmalloc(unsigned long bytes);  // null when the pool has not that much left
void farfree(void* block);             // null is allowed
unsigned long farcoreleft();           // bytes still free

void heap_reset(unsigned long bytes);  // tests: a fresh pool of that size

}  // namespace pc
