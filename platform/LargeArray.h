#pragma once
// An array of plain records that grows to many megabytes (the readings of a
// long read), filled at its end. From 2 MB on it lives in a mapping of its
// own with huge pages asked for, so that filling it costs one page fault per
// 2 MB instead of one per 4 KB, and it grows by remapping: the records
// already there are neither copied nor touched again.
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace kelpo {

namespace largearray {
// Grows the block at p (bytes used, capacity bytes, mapped) to newBytes;
// gives the new start. *mapped tells whether the block is a mapping.
void* grow(void* p, std::size_t used, std::size_t capacity, std::size_t newBytes, bool* mapped);
void release(void* p, std::size_t capacity, bool mapped) noexcept;
// Gives the memory of a mapped block past its first `used` bytes back to the
// system; the block keeps its capacity.
void releaseTail(void* p, std::size_t used, std::size_t capacity, bool mapped) noexcept;
} // namespace largearray

template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    LargeArray() = default;
    ~LargeArray() { largearray::release(data_, capacity_ * sizeof(T), mapped_); }
    LargeArray(const LargeArray& other) { *this = other; }
    LargeArray& operator=(const LargeArray& other)
    {
        if (this != &other) {
            clear();
            reserve(other.size_);
            if (other.size_)
                std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
            size_ = other.size_;
        }
        return *this;
    }
    LargeArray(LargeArray&& other) noexcept { swap(other); }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        LargeArray gone(std::move(other));
        swap(gone);
        return *this;
    }
    void swap(LargeArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(mapped_, other.mapped_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    // Once filled: the room grown for records that never came is given back
    // (up to a huge page's worth), the capacity stays.
    void releaseUnused() noexcept { largearray::releaseTail(data_, size_ * sizeof(T), capacity_ * sizeof(T), mapped_); }
    void reserve(std::size_t n)
    {
        if (n > capacity_)
            growTo(n);
    }
    // The value may be a record of this array (back(), a[i]): it is copied
    // before a growth can move or free the block it lies in.
    void push_back(const T& value)
    {
        if (size_ == capacity_) {
            const T copy = value;
            growTo(capacity_ < 64 ? 64 : capacity_ * 2);
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = value;
    }

private:
    void growTo(std::size_t n)
    {
        data_ = static_cast<T*>(largearray::grow(data_, size_ * sizeof(T), capacity_ * sizeof(T), n * sizeof(T),
                                                 &mapped_));
        capacity_ = n;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

} // namespace kelpo
