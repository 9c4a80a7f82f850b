#pragma once
// A bounded cache of pages by their index, dropping the least recently used page when a new one
// would pass the bound. Look-up, insertion and eviction take constant time: a list in order of
// use and a hash map from the index into it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace arsenal::data {

template <class Page> class PageCache {
public:
    // At least one page is kept.
    explicit PageCache(std::size_t capacity) : capacity_(capacity) {
        if (capacity_ == 0) {
            throw std::invalid_argument("PageCache: capacity 0");
        }
    }

    // The page and makes it the most recently used; nullptr when it is not held.
    Page* Find(std::int64_t index) {
        auto it = where_.find(index);
        if (it == where_.end()) {
            return nullptr;
        }
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // The page without counting it as used.
    const Page* Peek(std::int64_t index) const {
        auto it = where_.find(index);
        return it == where_.end() ? nullptr : &it->second->second;
    }

    // Holds the page (replacing one of the same index) as the most recently used, dropping the least
    // recently used beyond the bound. The reference stays valid until that page is dropped.
    Page& Put(std::int64_t index, Page page) {
        auto it = where_.find(index);
        if (it != where_.end()) {
            it->second->second = std::move(page);
            order_.splice(order_.begin(), order_, it->second);
            return it->second->second;
        }
        order_.emplace_front(index, std::move(page));
        where_.emplace(index, order_.begin());
        while (order_.size() > capacity_) {
            where_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }

    void Clear() {
        where_.clear();
        order_.clear();
    }

    // Drops every page whose index passes `drop`.
    template <class Pred> void EraseIf(Pred&& drop) {
        for (auto it = order_.begin(); it != order_.end();) {
            if (drop(it->first)) {
                where_.erase(it->first);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::size_t Size() const { return order_.size(); }
    std::size_t Capacity() const { return capacity_; }

    // Calls f(index, page) for every page held, the most recently used first, without counting a use.
    template <class F> void ForEach(F&& f) const {
        for (const auto& [index, page] : order_) {
            f(index, page);
        }
    }

private:
    std::size_t capacity_;
    std::list<std::pair<std::int64_t, Page>> order_; // the most recently used first
    std::unordered_map<std::int64_t, typename std::list<std::pair<std::int64_t, Page>>::iterator> where_;
};

} // namespace arsenal::data
