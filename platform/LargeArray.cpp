#include "platform/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kelpo::largearray {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// A new mapping starting on a huge-page boundary (only whole aligned 2 MB
// ranges can take huge pages): mapped one huge page longer, then trimmed.
void* mapAligned(std::size_t length)
{
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at)
        munmap(mapped, start - at);
    if (const std::size_t tail = at + kHugePage - start)
        munmap(reinterpret_cast<void*>(start + length), tail);
    void* p = reinterpret_cast<void*>(start);
    madvise(p, length, MADV_HUGEPAGE);   // only a hint: without huge pages the block still works
    return p;
}

} // namespace

void* grow(void* p, std::size_t used, std::size_t capacity, std::size_t newBytes, bool* mapped)
{
    if (newBytes < kHugePage) {
        void* q = ::operator new(newBytes);
        if (used)
            std::memcpy(q, p, used);
        release(p, capacity, *mapped);
        *mapped = false;
        return q;
    }
    const std::size_t length = mappedLength(newBytes);
    if (*mapped) {
        const std::size_t old = mappedLength(capacity);
        if (length == old)
            return p;
        void* q = mremap(p, old, length, MREMAP_MAYMOVE);
        if (q == MAP_FAILED)
            throw std::bad_alloc();
        madvise(q, length, MADV_HUGEPAGE);
        return q;
    }
    void* q = mapAligned(length);
    if (used)
        std::memcpy(q, p, used);
    release(p, capacity, false);
    *mapped = true;
    return q;
}

void releaseTail(void* p, std::size_t used, std::size_t capacity, bool mapped) noexcept
{
    if (!p || !mapped)
        return;
    // Whole small pages past the records: the huge page they lie in is split.
    constexpr std::size_t kPage = 4096;
    const std::size_t from = (used + kPage - 1) / kPage * kPage;
    const std::size_t end = mappedLength(capacity);
    if (from < end)
        madvise(static_cast<char*>(p) + from, end - from, MADV_DONTNEED);
}

void release(void* p, std::size_t capacity, bool mapped) noexcept
{
    if (!p)
        return;
    if (mapped)
        munmap(p, mappedLength(capacity));
    else
        ::operator delete(p);
}

} // namespace kelpo::largearray
