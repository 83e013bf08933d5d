#pragma once
// An allocator for arrays that grow to many megabytes (the readings of a
// long read): a block of 2 MB or more is mapped on its own with huge pages
// asked for, so that filling it costs one page fault per 2 MB instead of one
// per 4 KB; smaller blocks come from the heap.
#include <cstddef>

namespace kelpo {

void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

} // namespace kelpo
