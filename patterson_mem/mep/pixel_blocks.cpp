/*
 * Splits the pixels into contiguous blocks and runs work on them in parallel. Threads draw block
 * numbers from a shared counter, so blocks finish in no fixed order. The work must therefore write
 * only to data of its own block, and callers combine the blocks afterwards.
 */
#include "pixel_blocks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "pero.h"

namespace {

int g_threads = 0;  // 0: one per hardware thread

constexpr size_t kPixelsPerBlock = 1024;
constexpr size_t kMaxBlocks = 256;

}  // namespace

// A count below 1 becomes 1, not 0, which would select the hardware count.
void set_thread_count(int n) { g_threads = n < 1 ? 1 : n; }

int thread_count()
{
    if (g_threads > 0)
        return g_threads;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

// 3000 pixels give 3 blocks starting at 0, 1000 and 2000; no pixels give one empty block.
PixelBlocks::PixelBlocks(size_t n)
    : count(std::max<size_t>(1, std::min(kMaxBlocks, (n + kPixelsPerBlock - 1) / kPixelsPerBlock))), pixels(n)
{
}

size_t PixelBlocks::begin(size_t b) const { return pixels * b / count; }
size_t PixelBlocks::end(size_t b) const { return pixels * (b + 1) / count; }

void for_each_block(const PixelBlocks& blocks, const std::function<void(size_t)>& work)
{
    const size_t threads = std::min<size_t>(static_cast<size_t>(thread_count()), blocks.count);
    if (threads <= 1) {
        for (size_t b = 0; b < blocks.count; ++b)
            work(b);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&]() {
        for (size_t b; (b = next.fetch_add(1)) < blocks.count;)
            work(b);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (auto& t : pool)
        t.join();
}
