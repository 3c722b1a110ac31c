// Worker threads for the large grid computations of the density viewer (the
// isosurface sweep, the resolution change). They run inside one call and are
// joined before it returns; GL and the window system stay on the main thread.
//
// The count is every core the process may run on, or RUMA_THREADS when it
// holds a positive number (1 runs everything on the calling thread); a
// number above 256 means 256.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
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

namespace worker_detail {

// Stack of a worker thread. The work of a job is shallow (no recursion past
// a sort), so a fraction of the 8 MB a thread gets by default is enough.
constexpr std::size_t kStackBytes = std::size_t(1) << 20;

// Threads started on stacks mapped here and unmapped when they are joined:
// the C library keeps the stacks it makes itself for later threads, which
// under a limit on the process's memory would leave the one-thread work
// that follows a failed threaded attempt without the memory it needs. The
// same holds for the heap: a thread's first allocation from it makes the C
// library map a heap of its own for the thread (64 MB of address space),
// which stays mapped after the thread ends; so jobs that must leave that
// memory to a one-thread retry allocate nothing from the heap (their
// buffers are made before run_jobs, and they report failures rather than
// throw).
class Pool {
public:
    Pool() = default;
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() { join(); }

    // Room for n threads; false when even that record cannot be had.
    bool reserve(int n)
    {
        try {
            threads_.reserve(n);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    // Starts body(arg) on a new thread; false (nothing started) when the
    // stack cannot be mapped or the system starts no more threads.
    bool start(void *(*body)(void *), void *arg)
    {
        if (threads_.size() == threads_.capacity()) return false;
        void *stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                           -1, 0);
        if (stack == MAP_FAILED) return false;
        // The lowest page stays unmapped for use: an overflow faults there.
        mprotect(stack, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
        pthread_attr_t attr;
        bool started = false;
        pthread_t id;
        if (pthread_attr_init(&attr) == 0) {
            started = pthread_attr_setstack(&attr, stack, kStackBytes) == 0 &&
                      pthread_create(&id, &attr, body, arg) == 0;
            pthread_attr_destroy(&attr);
        }
        if (!started) {
            munmap(stack, kStackBytes);
            return false;
        }
        threads_.push_back({id, stack});
        return true;
    }
    // Waits for every thread and gives its stack back.
    void join()
    {
        for (const Thread &t : threads_) {
            pthread_join(t.id, nullptr);
            munmap(t.stack, kStackBytes);
        }
        threads_.clear();
    }

private:
    struct Thread {
        pthread_t id;
        void *stack;
    };
    std::vector<Thread> threads_;
};

template <class Work>
struct Start {
    Work *work;
    int w;
    static void *run(void *arg)
    {
        const Start *s = static_cast<const Start *>(arg);
        (*s->work)(s->w);
        return nullptr;
    }
};

}  // namespace worker_detail

// Calls job(i, w) for every i in 0..jobs-1 on up to `threads` threads, the
// calling thread among them (w: the thread's number, 0..threads-1, for
// buffers of its own); each thread takes the next job when it is free. The
// first exception a job throws is rethrown here once every thread has
// stopped (the jobs not yet started are then skipped). A thread that cannot
// be started (the system's limit on threads, or no memory for its stack or
// its record) leaves the jobs to the threads already running and the
// calling thread: none is lost, and every job is done as on one thread.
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
    using Start = worker_detail::Start<decltype(work)>;
    std::vector<Start> starts;
    worker_detail::Pool pool;
    try {
        starts.reserve(threads - 1);
    } catch (const std::bad_alloc &) {
    }
    if (starts.capacity() > 0 && pool.reserve(threads - 1))
        for (int t = 1; t < threads; ++t) {
            starts.push_back({&work, t});
            if (!pool.start(&Start::run, &starts.back())) break;
        }
    work(0);
    pool.join();
    if (error) std::rethrow_exception(error);
}

// Splits 0..n into `parts` contiguous ranges whose sizes differ by at most
// one; the bounds of range p are split_bound(n, parts, p) and (.., p + 1).
inline long long split_bound(long long n, int parts, int p)
{
    return n / parts * p + std::min<long long>(p, n % parts);
}
