#include "platform/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kelpo {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    // Mapped one huge page longer, then trimmed to a start on a huge-page
    // boundary: only whole aligned 2 MB ranges can take huge pages.
    const std::size_t length = mappedLength(bytes);
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at)
        munmap(mapped, start - at);
    if (const std::size_t tail = at + length + kHugePage - (start + length))
        munmap(reinterpret_cast<void*>(start + length), tail);
    void* p = reinterpret_cast<void*>(start);
    madvise(p, length, MADV_HUGEPAGE);   // only a hint: without huge pages the block still works
    return p;
}

void freeLarge(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        munmap(p, mappedLength(bytes));
}

} // namespace kelpo
