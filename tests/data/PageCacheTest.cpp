// The bounded page cache both cursors keep their keys and rows in: the least recently used page
// goes first, a look-up counts as a use, a peek does not, and the bound holds whatever is put.

#include "data/PageCache.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using arsenal::data::PageCache;

namespace {

std::vector<std::int64_t> Held(const PageCache<std::string>& cache) {
    std::vector<std::int64_t> held;
    cache.ForEach([&](std::int64_t index, const std::string&) { held.push_back(index); });
    return held;
}

} // namespace

TEST(PageCache, DropsTheLeastRecentlyUsedPage) {
    PageCache<std::string> cache(3);
    cache.Put(1, "one");
    cache.Put(2, "two");
    cache.Put(3, "three");
    ASSERT_NE(cache.Find(1), nullptr); // 1 is used again: 2 is now the oldest
    ASSERT_NE(cache.Peek(2), nullptr); // a peek is no use
    cache.Put(4, "four");
    EXPECT_EQ(cache.Peek(2), nullptr);
    EXPECT_EQ(Held(cache), (std::vector<std::int64_t>{4, 1, 3}));
    EXPECT_EQ(*cache.Find(3), "three");
    cache.Put(5, "five");
    EXPECT_EQ(Held(cache), (std::vector<std::int64_t>{5, 3, 4}));
    EXPECT_EQ(cache.Size(), 3u);
}

TEST(PageCache, PuttingAHeldIndexReplacesItsPageAndCountsAsAUse) {
    PageCache<std::string> cache(2);
    cache.Put(1, "old");
    cache.Put(2, "two");
    std::string& page = cache.Put(1, "new");
    EXPECT_EQ(page, "new");
    cache.Put(3, "three");
    EXPECT_EQ(Held(cache), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(*cache.Find(1), "new");
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find(1), nullptr);
}

TEST(PageCache, IndexesFarApartAndNegativeAreKeptApart) {
    PageCache<std::string> cache(4);
    const std::int64_t far = std::int64_t{1} << 40;
    cache.Put(-1, "before");
    cache.Put(far, "far");
    cache.Put(far + 1, "farther");
    EXPECT_EQ(*cache.Find(-1), "before");
    EXPECT_EQ(*cache.Find(far), "far");
    EXPECT_EQ(*cache.Find(far + 1), "farther");
    EXPECT_EQ(cache.Find(0), nullptr);
}

TEST(PageCache, TheBoundHoldsAndTheNewestPagesStayOverManyUses) {
    PageCache<std::string> cache(8);
    std::mt19937 rng(3);
    std::vector<std::int64_t> recent; // the last distinct indexes used, newest first
    for (int i = 0; i < 5000; ++i) {
        const std::int64_t index = static_cast<std::int64_t>(rng() % 40);
        if (std::string* page = cache.Find(index)) {
            EXPECT_EQ(*page, std::to_string(index));
        } else {
            cache.Put(index, std::to_string(index));
        }
        recent.erase(std::remove(recent.begin(), recent.end(), index), recent.end());
        recent.insert(recent.begin(), index);
        ASSERT_LE(cache.Size(), 8u);
        const std::vector<std::int64_t> expected(recent.begin(), recent.begin() + std::min<size_t>(recent.size(), 8));
        ASSERT_EQ(Held(cache), expected) << "use " << i;
    }
}

TEST(PageCache, ABoundOfNothingIsRefused) {
    EXPECT_THROW(PageCache<std::string>(0), std::invalid_argument);
}
