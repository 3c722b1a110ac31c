// The worker threads when memory or threads run out: one request for
// memory or a thread made to fail at a time, over every request the threaded
// isosurface and the threaded "More" and "Less" make (the thread starts and
// their stacks, the per-slab buffers, the mesh sized for the merge), and the
// result compared with the one-thread result. A failure on the threaded
// path must fall back to the one-thread work, so that what the user sees
// never depends on the thread count.
//
// This program replaces the global allocation functions and puts itself in
// front of mmap, mremap and pthread_create (the real ones are called through
// dlsym's next definition). When a fault is armed, the n-th request after it
// fails as the system fails it: std::bad_alloc (null for the nothrow
// forms), MAP_FAILED with ENOMEM, EAGAIN. It fails on whatever thread makes
// it, so that which request fails may differ between runs; the result may
// not. A fault can also be armed at the n-th grow of a mapping alone, with
// every grow before it moving the mapping to a new place (as the system may
// move it), so that a pointer into the old place that is still used faults.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "density_grid.h"
#include "grid_fixture.h"
#include "grid_resolution.h"
#include "mapping_calls.h"
#include "surface_geometry.h"

namespace {

std::atomic<long> requests_before_fault{-1};  // -1: no fault armed
std::atomic<long> grows_before_fault{-1};     // the same for grows of a mapping alone
std::atomic<bool> grows_move{false};          // every grow moves the mapping
std::atomic<bool> fault_fired{false};

// True when this request is the one armed to fail.
bool fault_now()
{
    if (requests_before_fault.load(std::memory_order_relaxed) < 0) return false;
    if (requests_before_fault.fetch_sub(1) != 0) return false;
    fault_fired = true;
    return true;
}

void *allocate(std::size_t n, std::size_t align)
{
    if (fault_now()) return nullptr;
    if (n == 0) n = 1;
    if (align <= alignof(std::max_align_t)) return std::malloc(n);
    void *p = nullptr;
    return posix_memalign(&p, align, n) == 0 ? p : nullptr;
}

void *allocate_or_throw(std::size_t n, std::size_t align)
{
    void *p = allocate(n, align);
    if (!p) throw std::bad_alloc();
    return p;
}

template <class F>
F next_definition(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Arms the fault at the n-th request from now (0: the next one).
void arm(long n)
{
    fault_fired = false;
    requests_before_fault = n;
}

// Arms the fault at the n-th grow of a mapping from now; until then every
// grow moves the mapping.
void arm_grow(long n)
{
    fault_fired = false;
    grows_move = true;
    grows_before_fault = n;
}

// Disarms it; true when it fired.
bool disarm()
{
    requests_before_fault = -1;
    grows_before_fault = -1;
    grows_move = false;
    return fault_fired;
}

}  // namespace

extern "C" void *mmap(void *addr, std::size_t length, int prot, int flags, int fd, off_t offset)
{
    if (fault_now()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return next_mmap(addr, length, prot, flags, fd, offset);
}

extern "C" void *mremap(void *old, std::size_t old_size, std::size_t new_size, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    void *const where = (flags & MREMAP_FIXED) ? va_arg(ap, void *) : nullptr;
    va_end(ap);
    if (fault_now()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    if (new_size > old_size && (flags & MREMAP_MAYMOVE) && !(flags & MREMAP_FIXED) &&
        grows_before_fault.load() >= 0) {
        if (grows_before_fault.fetch_sub(1) == 0) {
            fault_fired = true;
            errno = ENOMEM;
            return MAP_FAILED;
        }
        if (grows_move) {
            void *to = next_mmap(nullptr, new_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (to == MAP_FAILED) return MAP_FAILED;
            return next_mremap(old, old_size, new_size, flags | MREMAP_FIXED, to);
        }
    }
    return next_mremap(old, old_size, new_size, flags, where);
}

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*body)(void *), void *arg)
{
    static const auto real =
        next_definition<int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)>("pthread_create");
    if (fault_now()) return EAGAIN;
    return real(thread, attr, body, arg);
}

void *operator new(std::size_t n) { return allocate_or_throw(n, 0); }
void *operator new[](std::size_t n) { return allocate_or_throw(n, 0); }
void *operator new(std::size_t n, std::align_val_t a) { return allocate_or_throw(n, std::size_t(a)); }
void *operator new[](std::size_t n, std::align_val_t a) { return allocate_or_throw(n, std::size_t(a)); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return allocate(n, 0); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return allocate(n, 0); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return allocate(n, std::size_t(a));
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return allocate(n, std::size_t(a));
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

constexpr int kThreads = 8;
// More faults than any build here makes requests: the sweep ends before.
constexpr long kMostFaults = 20000;

const float kCell[6] = {10, 10, 10, 90, 90, 90};

double waves(double x, double y, double z) { return std::cos(9 * x) * std::cos(7 * y + 0.3) * std::cos(11 * z + 0.2); }

std::vector<float> grid_copy()
{
    return std::vector<float>(DELC, DELC + std::size_t(NPIX[0] + 1) * (NPIX[1] + 1) * (NPIX[2] + 1));
}

class WorkerFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (float &o : ORIGIN) o = 0;
        const float r[6] = {0, 1, 0, 1, 0, 1};
        std::copy(r, r + 6, range);
        for (int &n : numBox) n = 1;
        total_resolution_increase = old_total_resolution_increase = 0;
    }
    void TearDown() override
    {
        disarm();
        std::free(DELC);
        DELC = nullptr;
    }
};

// The mesh of one build: what shape returned and every array.
struct Surface {
    int vertices;
    std::vector<float> xyz, normal;
    std::vector<std::uint32_t> tri;
    std::vector<char> sign;
    bool operator==(const Surface &o) const
    {
        auto same = [](const std::vector<float> &a, const std::vector<float> &b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
        };
        return vertices == o.vertices && same(xyz, o.xyz) && same(normal, o.normal) && tri == o.tri &&
               sign == o.sign;
    }
};

// Runs work() with standard output captured and the fault armed at
// request `fault` (-1: none; at that grow of a mapping with `grows`) while
// it runs; true when the fault fired. What the work throws is a failure.
template <class Work>
bool run_faulted(long fault, std::string &printed, Work work, bool grows = false)
{
    testing::internal::CaptureStdout();
    if (fault >= 0) grows ? arm_grow(fault) : arm(fault);
    bool fired;
    std::string thrown;
    try {
        work();
        fired = disarm();
    } catch (const std::exception &e) {
        fired = disarm();
        thrown = e.what();
    }
    printed = testing::internal::GetCapturedStdout();
    if (!thrown.empty()) ADD_FAILURE() << "fault at request " << fault << ": the work threw " << thrown;
    return fired;
}

// The two signed surfaces at `level` through shape, the fault armed as
// above. The mesh starts without memory, so that the build maps all of it.
Surface build_surface(long fault, bool &fired, std::string &printed, float level = 0.3f, bool grows = false)
{
    ISO.clear();
    int n = 0;
    fired = run_faulted(
        fault, printed, [&] { n = shape(cCell, DELC, ORIGIN, level, NPIX, 0, 0, 0, NPIX[0], NPIX[1], NPIX[2], 1); },
        grows);
    return Surface{n, std::vector<float>(ISO.xyz.begin(), ISO.xyz.end()),
                   std::vector<float>(ISO.normal.begin(), ISO.normal.end()),
                   std::vector<std::uint32_t>(ISO.tri.begin(), ISO.tri.end()),
                   std::vector<char>(ISO.sign.begin(), ISO.sign.end())};
}

}  // namespace

TEST_F(WorkerFault, AFailedRequestOnTheThreadedSurfaceGivesTheOneThreadSurface)
{
    fill_grid(24, 21, 40, kCell, waves);
    bool fired;
    std::string printed;
    Surface one;
    {
        ScopedThreads use(1);
        one = build_surface(-1, fired, printed);
    }
    ASSERT_GT(one.vertices, 3000);
    ScopedThreads use(kThreads);
    long fault = 0;
    for (; fault < kMostFaults; ++fault) {
        const Surface s = build_surface(fault, fired, printed);
        EXPECT_TRUE(s == one) << "fault at request " << fault << ": " << s.vertices << " vertices, printed\n"
                              << printed;
        if (!fired || HasFailure()) break;
    }
    EXPECT_LT(fault, kMostFaults);
    // The sweep went past the thread starts and every slab's buffers.
    EXPECT_GT(fault, 3 * kThreads);
}

TEST_F(WorkerFault, AGrowOfTheMeshThatFailsWhileThreadsWriteGivesTheOneThreadSurface)
{
    // Normal noise of both signs at 0.5: the mesh grows again and again while
    // the other threads write their slabs, every grow moving its array. Grow
    // n fails, one at a time; one that fails after an earlier array of the
    // same room moved leaves the threads still writing with only the places
    // the arrays have now.
    std::mt19937 random(20261217);
    std::normal_distribution<double> normal;
    fill_grid(40, 44, 48, kCell, [&](double, double, double) { return normal(random); });
    bool fired;
    std::string printed;
    Surface one;
    {
        ScopedThreads use(1);
        one = build_surface(-1, fired, printed, 0.5f);
    }
    ASSERT_GT(one.vertices, 1000000);
    ScopedThreads use(kThreads);
    long fault = 0;
    for (; fault < kMostFaults; ++fault) {
        const Surface s = build_surface(fault, fired, printed, 0.5f, true);
        EXPECT_TRUE(s == one) << "grow " << fault << " failed: " << s.vertices << " vertices, printed\n" << printed;
        if (!fired || HasFailure()) break;
    }
    EXPECT_LT(fault, kMostFaults);
    // The sweep went past a grow that failed after an earlier array moved.
    EXPECT_GT(fault, 1);
}

TEST_F(WorkerFault, AFailedRequestOnTheThreadedMoreAndLessGivesTheOneThreadGrid)
{
    const int n[3] = {13, 7, 22};
    fill_grid(n[0], n[1], n[2], kCell, waves);
    const std::vector<float> start = grid_copy();
    std::vector<float> fine, coarse;
    {
        ScopedThreads use(1);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(increase_resolution(2));
        fine = grid_copy();
        ASSERT_TRUE(decrease_resolution(2));
        coarse = grid_copy();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(coarse, start);
    }
    ScopedThreads use(kThreads);
    long fault = 0;
    for (; fault < kMostFaults; ++fault) {
        SCOPED_TRACE(testing::Message() << "fault at request " << fault);
        std::free(DELC);
        DELC = static_cast<float *>(std::malloc(start.size() * sizeof(float)));
        std::copy(start.begin(), start.end(), DELC);
        for (int a = 0; a < 3; ++a) NPIX[a] = n[a];
        // Nothing asks for memory while the fault is armed but the work itself.
        bool more = false, refined = false, less = false;
        std::string printed;
        const bool fired = run_faulted(fault, printed, [&] {
            more = increase_resolution(2);
            refined = more && std::memcmp(DELC, fine.data(), fine.size() * sizeof(float)) == 0;
            less = more && decrease_resolution(2);
        });
        ASSERT_TRUE(more && less) << printed;
        ASSERT_TRUE(refined);
        ASSERT_TRUE(grid_copy() == coarse);
        if (!fired) break;
    }
    EXPECT_LT(fault, kMostFaults);
    EXPECT_GT(fault, kThreads);
}
