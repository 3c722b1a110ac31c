// The pixels of the asymmetric unit split into a fixed set of blocks that
// threads share. The blocks depend only on the number of pixels, and every
// sum over pixels is formed per block and then added block after block, so
// the results do not depend on the number of threads.
#pragma once

#include <cstddef>
#include <functional>

struct PixelBlocks {
    explicit PixelBlocks(size_t pixels);
    size_t count;             // number of blocks (at least 1)
    size_t begin(size_t b) const;
    size_t end(size_t b) const;
    size_t pixels;
};

// Runs work(b) for every block b on the threads of thread_count().
void for_each_block(const PixelBlocks& blocks, const std::function<void(size_t)>& work);
