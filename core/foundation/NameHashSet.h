#pragma once
// A set of 64-bit hashes of names, for the "is this name in the folder?" questions of a
// batch: a yes may be a clash of two names (the caller asks the path then), a no is sure.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace morv {

class TNameHashSet {
public:
    // Never 0, which marks a free slot.
    static uint64_t Hash(std::string_view name) {
        const uint64_t h = std::hash<std::string_view>{}(name);
        return h == 0 ? 1 : h;
    }
    void Reserve(size_t n) {
        size_t cap = 16;
        while (cap < n * 2) cap *= 2;
        if (cap > slots_.size()) Rehash(cap);
    }
    bool Empty() const { return size_ == 0; }
    size_t Size() const { return size_; }
    void Insert(uint64_t hash) {
        if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == hash) return;
            if (slots_[i] != 0) continue;
            slots_[i] = hash;
            ++size_;
            return;
        }
    }
    bool Contains(uint64_t hash) const {
        if (slots_.empty()) return false;
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == hash) return true;
            if (slots_[i] == 0) return false;
        }
    }

private:
    void Rehash(size_t cap) {
        std::vector<uint64_t> old(cap, 0);
        old.swap(slots_);
        size_ = 0;
        for (uint64_t h : old)
            if (h != 0) Insert(h);
    }
    std::vector<uint64_t> slots_;
    size_t size_ = 0;
};

}  // namespace morv
