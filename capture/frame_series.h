#pragma once
// A series of captured records, one appended per captured physics step.
//
// It behaves like a std::vector of plain records, with one difference in how it
// grows: by realloc rather than by allocating anew and copying. A capture's
// series grow to tens of megabytes, and once a block is that large the C
// library moves it by remapping its pages (glibc's mremap), so every page of a
// series is touched once, when its records are written, instead of once more at
// every doubling. Fresh pages are the dearest part of a first capture's step.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <typename Record>
class FrameSeries {
    static_assert(std::is_trivially_copyable_v<Record> && std::is_trivially_destructible_v<Record>,
                  "records are moved by realloc and copied by memcpy");

public:
    using value_type = Record;
    using size_type = std::size_t;
    using reference = Record&;
    using const_reference = const Record&;
    using iterator = Record*;
    using const_iterator = const Record*;

    FrameSeries() = default;
    FrameSeries(const FrameSeries& other) { assignFrom(other); }
    FrameSeries(FrameSeries&& other) noexcept
        : records_(other.records_), size_(other.size_), capacity_(other.capacity_) {
        other.records_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    FrameSeries& operator=(const FrameSeries& other) {
        if (this != &other) assignFrom(other);
        return *this;
    }
    FrameSeries& operator=(FrameSeries&& other) noexcept {
        if (this != &other) {
            std::free(records_);
            records_ = other.records_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.records_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~FrameSeries() { std::free(records_); }

    void push_back(const Record& record) {
        if (size_ == capacity_) return growAndPush(record);
        ::new (static_cast<void*>(records_ + size_)) Record(record);
        ++size_;
    }

    // Empties the series and keeps its memory, as a new capture refills it.
    void clear() noexcept { size_ = 0; }

    // Room for `count` records at least, so that as many pushes move nothing.
    void reserve(size_type count) {
        if (count > capacity_) growTo(count);
    }

    // New records are value-initialised, as std::vector's are.
    void resize(size_type count) {
        if (count > capacity_) growTo(count);
        for (size_type i = size_; i < count; ++i) ::new (static_cast<void*>(records_ + i)) Record{};
        size_ = count;
    }

    Record& operator[](size_type index) noexcept { return records_[index]; }
    const Record& operator[](size_type index) const noexcept { return records_[index]; }
    Record& at(size_type index) {
        if (index >= size_) throw std::out_of_range("FrameSeries::at: index beyond the series");
        return records_[index];
    }
    const Record& at(size_type index) const {
        if (index >= size_) throw std::out_of_range("FrameSeries::at: index beyond the series");
        return records_[index];
    }
    Record& back() noexcept { return records_[size_ - 1]; }
    const Record& back() const noexcept { return records_[size_ - 1]; }

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    Record* data() noexcept { return records_; }
    const Record* data() const noexcept { return records_; }
    iterator begin() noexcept { return records_; }
    iterator end() noexcept { return records_ + size_; }
    const_iterator begin() const noexcept { return records_; }
    const_iterator end() const noexcept { return records_ + size_; }

private:
    static constexpr size_type FirstCapacity = 16;

    // By value: a record of this very series stays valid while the series moves.
    void growAndPush(const Record record) {
        growTo(capacity_ == 0 ? FirstCapacity : capacity_ * 2);
        ::new (static_cast<void*>(records_ + size_)) Record(record);
        ++size_;
    }

    // On failure the series stays as it was, as a vector's does.
    void growTo(size_type capacity) {
        if (capacity > static_cast<size_type>(-1) / sizeof(Record)) throw std::bad_alloc();
        void* moved = std::realloc(records_, capacity * sizeof(Record));
        if (moved == nullptr) throw std::bad_alloc();
        records_ = static_cast<Record*>(moved);
        capacity_ = capacity;
    }

    void assignFrom(const FrameSeries& other) {
        if (other.size_ > capacity_) growTo(other.size_);
        if (other.size_ > 0) std::memcpy(static_cast<void*>(records_), other.records_, other.size_ * sizeof(Record));
        size_ = other.size_;
    }

    Record* records_ = nullptr;
    size_type size_ = 0;
    size_type capacity_ = 0;
};
