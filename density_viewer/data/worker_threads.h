// Worker threads for the large grid computations of the density viewer (the
// isosurface sweep, the resolution change). They run inside one call and are
// joined before it returns; GL and the window system stay on the main thread.
//
// The count is every core the process may run on, or RUMA_THREADS when it
// holds a positive number (1 runs everything on the calling thread).
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

inline int worker_thread_count()
{
    if (const char *env = std::getenv("RUMA_THREADS")) {
        char *end = nullptr;
        long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n > 0) return static_cast<int>(std::min(n, 256L));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// Calls job(i, w) for every i in 0..jobs-1 on up to `threads` threads, the
// calling thread among them (w: the thread's number, 0..threads-1, for
// buffers of its own); each thread takes the next job when it is free. The first exception a job throws is rethrown here once every thread
// has stopped (the jobs not yet started are then skipped).
template <class Job>
void run_jobs(int jobs, int threads, Job &&job)
{
    threads = std::max(1, std::min(threads, jobs));
    if (threads == 1) {
        for (int i = 0; i < jobs; ++i) job(i, 0);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::atomic_flag error_taken = ATOMIC_FLAG_INIT;
    auto work = [&](int w) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed)) return;
            int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= jobs) return;
            try {
                job(i, w);
            } catch (...) {
                if (!error_taken.test_and_set()) error = std::current_exception();
                failed.store(true);
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (const std::system_error &) {
            break;   // no more threads to be had: the others share the jobs
        }
    }
    work(0);
    for (std::thread &t : pool) t.join();
    if (error) std::rethrow_exception(error);
}

// Splits 0..n into `parts` contiguous ranges whose sizes differ by at most
// one; the bounds of range p are split_bound(n, parts, p) and (.., p + 1).
inline long long split_bound(long long n, int parts, int p)
{
    return n / parts * p + std::min<long long>(p, n % parts);
}
