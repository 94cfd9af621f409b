// The interface caches: least-recently-used order, the size limit, entries in
// use elsewhere, the monitor, the number-keyed classes and the lock.
#include "storage/if_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "storage/classes.h"

namespace {

// An object that counts how many of its kind are alive.
class Item final : public VelaTracked<IUnknown> {
 public:
  // The counter rises on construction and falls on destruction, so alive_ shows how many items the
  // cache has not released.
  explicit Item(int* alive) : alive_(alive) { ++*alive_; }
  ~Item() override { --*alive_; }

 private:
  int* alive_;
};

// Made and dropped on several threads.
class SharedItem final : public VelaTracked<IUnknown> {
 public:
  // The counter is atomic because items are made and destroyed on four threads at once.
  explicit SharedItem(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
  ~SharedItem() override { --*alive_; }

 private:
  std::atomic<int>* alive_;
};

// Its destructor uses the cache it was dropped from.
class ReentrantItem final : public VelaTracked<IUnknown> {
 public:
  explicit ReentrantItem(IGIfCash1* cache) : cache_(cache) {}
  // This runs while the cache drops the object and calls Find and Remove on that same cache. It
  // can only succeed if the cache releases dropped objects after its own bookkeeping is done.
  ~ReentrantItem() override {
    IUnknown* found = nullptr;
    cache_->Find("other", &found);
    if (found) found->Release();
    cache_->Remove("other");
  }

 private:
  IGIfCash1* cache_;
};

class RecordingMonitor final : public VelaPlainCounted<IGIfCashMonitor> {
 public:
  // Only entries inserted with pin 0 may be dropped, and each add and drop is logged with its
  // size.
  bool CanDrop(IUnknown*, uint32_t, int32_t pin) override { return pin == 0; }
  void OnAdd(IUnknown*, uint32_t size, int32_t) override { log.push_back("add " + std::to_string(size)); }
  void OnDrop(IUnknown*, uint32_t size, int32_t) override { log.push_back("drop " + std::to_string(size)); }
  std::vector<std::string> log;
};

class IfCacheTest : public testing::Test {
 protected:
  // Inserts a new item that only the cache holds.
  void Add(const std::string& key, uint32_t size = 1, int32_t pin = 0) {
    cache_->Insert(key, new Item(&alive_), size, pin);
  }
  // The test keeps its own reference alongside the cache's, which marks the entry as in use
  // elsewhere.
  ref_ptr<Item> AddHeld(const std::string& key, uint32_t size = 1) {
    ref_ptr<Item> item(new Item(&alive_));
    cache_->Insert(key, item.get(), size, 0);
    return item;
  }
  // A successful Find hands out a reference, which is given back at once so the item's count stays
  // as the cache left it.
  bool Has(const std::string& key) {
    IUnknown* found = nullptr;
    if (Failed(cache_->Find(key, &found))) return false;
    found->Release();
    return true;
  }
  // Which of the keys are cached (finding them makes them recently used).
  std::string Cached(const std::vector<std::string>& keys) {
    std::string present;
    for (const std::string& key : keys) {
      IUnknown* found = nullptr;
      if (Succeeded(cache_->Find(key, &found))) {
        present += key;
        found->Release();
      }
    }
    return present;
  }

  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
  int alive_ = 0;
  ref_ptr<IGIfCash1> cache_ = VelaCreate<IGIfCash1>(vela_id::kIfCash);
};

TEST(IfCacheHash, FollowsTheStringFormula) {
  // h = 81504169, then h = c + 97h - 32 for each (signed) byte, mod 2^32.
  auto reference = [](const std::string& text) {
    uint32_t h = 81504169u;
    // The char is widened through signed char, so bytes at 0x80 and above count as negative, as in
    // the second sample below.
    for (char c : text) h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) + h * 97u - 32u;
    return h;
  };
  EXPECT_EQ(VelaIfCashHash(""), 81504169u);
  EXPECT_EQ(VelaIfCashHash("a"), 3610937162u);  // 97 + 81504169 * 97 - 32, wrapped
  for (const std::string text : {"pic/bg/bg01.pgx", "\x82\xa0\x95\x5c"})
    EXPECT_EQ(VelaIfCashHash(text), reference(text));
}

// A new cache has no limit, so 50 entries of a million each all stay alive.
TEST_F(IfCacheTest, IsMadeThroughTheInterfaceManagerWithoutALimit) {
  ASSERT_TRUE(cache_);
  EXPECT_EQ(cache_->GetLimit(), kVelaIfCashNoLimit);
  for (int i = 0; i < 50; ++i) Add("k" + std::to_string(i), 1000000);
  EXPECT_EQ(alive_, 50);
}

TEST_F(IfCacheTest, FindGivesTheSameObjectAndFailsForMissingKeys) {
  ref_ptr<Item> item = AddHeld("pic/a.pgx");
  IUnknown* found = nullptr;
  ASSERT_EQ(cache_->Find("pic/a.pgx", &found), S_OK);
  EXPECT_EQ(found, item.get());
  found->Release();
  found = item.get();
  EXPECT_EQ(cache_->Find("pic/A.pgx", &found), E_FAIL);  // keys are case-sensitive
  // On a miss, Find clears the out pointer that was set before the call.
  EXPECT_EQ(found, nullptr);
  // A null out pointer and a null object are both refused.
  EXPECT_EQ(cache_->Find("x", nullptr), E_FAIL);
  EXPECT_EQ(cache_->Insert("x", nullptr, 1, 0), E_FAIL);
}

// Each case starts empty with room for three entries of size 1. The fourth insert pushes out the
// key used longest ago, and both a Find and a re-insert count as a use.
TEST_F(IfCacheTest, DropsTheLeastRecentlyUsedEntriesPastTheLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "+k" inserts k, "?k" finds k
    const char* expected;            // cached keys among a..e
  };
  const Case cases[] = {
      {"oldest goes", {"+a", "+b", "+c", "+d"}, "bcd"},
      {"a find renews", {"+a", "+b", "+c", "?a", "+d"}, "acd"},
      {"re-insert renews", {"+a", "+b", "+c", "+a", "+d"}, "acd"},
      {"two past the limit", {"+a", "+b", "+c", "+d", "+e"}, "cde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache_->Clear();
    cache_->SetLimit(3);
    for (const std::string& step : c.steps) {
      if (step[0] == '+')
        Add(step.substr(1));
      else
        EXPECT_TRUE(Has(step.substr(1)));
    }
    // Cached itself renews what it finds, so it runs only after all steps.
    EXPECT_EQ(Cached({"a", "b", "c", "d", "e"}), c.expected);
  }
  cache_->Clear();
  EXPECT_EQ(alive_, 0);
}

// Held entries are not counted, so p1 to p5 make 9,600,000, within the 10,000,000 limit. Adding p6
// brings 11,520,000, so the oldest unheld entry, p1, goes and the total falls back to 9,600,000.
TEST_F(IfCacheTest, TheSixthUnheldPictureOfEightHundredBySixHundredPushesTheOldestOut) {
  constexpr uint32_t kPicture = 800 * 600 * 4;  // 1,920,000 bytes
  cache_->SetLimit(10000000);
  ref_ptr<Item> shown = AddHeld("shown", kPicture);  // held by a sprite
  for (const char* key : {"p1", "p2", "p3", "p4", "p5"}) Add(key, kPicture);
  EXPECT_EQ(alive_, 6);
  Add("p6", kPicture);
  EXPECT_EQ(alive_, 6);
  EXPECT_EQ(Cached({"shown", "p1", "p2", "p3", "p4", "p5", "p6"}), "shownp2p3p4p5p6");
}

// Held entries are skipped by trimming and left out of the counted size, though the statistics
// still report them as kept.
TEST_F(IfCacheTest, EntriesInUseAreNeitherDroppedNorCountedUntilReleased) {
  cache_->SetLimit(2);
  std::vector<ref_ptr<Item>> held;
  for (const char* key : {"h1", "h2", "h3"}) held.push_back(AddHeld(key));
  Add("free");
  EXPECT_EQ(alive_, 4);
  VelaIfCashStatistics stats;
  cache_->GetStatistics(&stats);
  EXPECT_EQ(stats.count, 4u);
  EXPECT_EQ(stats.total_size, 4u);
  EXPECT_EQ(stats.kept_count, 3u);
  EXPECT_EQ(stats.kept_size, 3u);

  held.clear();  // now only the cache holds them: the next trim drops the oldest
  EXPECT_EQ(alive_, 4);
  // Releasing the holders does not trim by itself. Trim then drops the two oldest, h1 and h2, to
  // get 4 entries of size 1 under the limit of 2.
  cache_->Trim();
  EXPECT_EQ(alive_, 2);
  EXPECT_EQ(Cached({"h1", "h2", "h3", "free"}), "h3free");
}

// An object its caller still holds, inserted counted: the others are
// trimmed as though it counted, and the limit stays what it was.
TEST_F(IfCacheTest, ACountedInsertMakesRoomForAHeldObjectWithoutChangingTheLimit) {
  // Three entries of 3 make 9. Inserting 4 counted brings 13, so the oldest, a, is dropped to
  // reach 10, although the test still holds the new object.
  cache_->SetLimit(10);
  for (const char* key : {"a", "b", "c"}) Add(key, 3);
  ref_ptr<Item> held(new Item(&alive_));
  ASSERT_EQ(cache_->InsertCounted("new", held.get(), 4, 0), S_OK);
  EXPECT_EQ(Cached({"new", "c", "b", "a"}), "newcb");  // 4 + 3 + 3 fill the 10
  EXPECT_EQ(cache_->GetLimit(), 10u);
  EXPECT_EQ(cache_->InsertCounted("none", nullptr, 1, 0), E_FAIL);
}

// Inserting under an existing key releases the earlier object, so two inserts leave one alive.
TEST_F(IfCacheTest, ReplacingAndRemovingReleaseTheOldObject) {
  Add("k");
  Add("k");
  EXPECT_EQ(alive_, 1);
  EXPECT_EQ(cache_->Remove("k"), S_OK);
  EXPECT_EQ(alive_, 0);
  EXPECT_EQ(cache_->Remove("k"), E_FAIL);
  Add("a");
  Add("b");
  cache_->Clear();
  EXPECT_EQ(alive_, 0);
}

TEST_F(IfCacheTest, ObjectsAreReleasedAfterTheCacheIsConsistent) {
  cache_->SetLimit(1);
  // The reentrant item is not counted in alive_, so alive_ reaching 0 shows that other was
  // released as well.
  cache_->Insert("first", new ReentrantItem(cache_.get()), 1, 0);
  Add("other");
  // "other" pushed "first" out; first's destructor removed "other" again.
  EXPECT_FALSE(Has("first"));
  EXPECT_FALSE(Has("other"));
  EXPECT_EQ(alive_, 0);
}

// Adding b pushes the size past 5. CanDrop refuses pinned because its pin is 1, so a is the entry
// dropped, and every add and drop is logged with its size.
TEST_F(IfCacheTest, AMonitorDecidesAndHearsOfEveryEntry) {
  ref_ptr<RecordingMonitor> monitor(new RecordingMonitor());
  cache_->SetMonitor(monitor.get());
  cache_->SetLimit(5);
  Add("pinned", 4, 1);  // the monitor keeps pinned entries
  Add("a", 3);
  Add("b", 3);
  EXPECT_EQ(monitor->log, (std::vector<std::string>{"add 4", "add 3", "add 3", "drop 3"}));
  EXPECT_EQ(Cached({"pinned", "a", "b"}), "pinnedb");
  cache_->SetMonitor(nullptr);  // back to "only what the cache alone holds"
  cache_->Trim();
  // Under the default rule, Trim drops pinned, the oldest unheld entry, taking the size from 7 to
  // 3.
  EXPECT_EQ(alive_, 1);
}

// Both number-keyed classes drop the oldest of three entries at a limit of 2.
TEST_F(IfCacheTest, NumberKeyedCachesKeepTheSameOrder) {
  for (const VelaGUID& id : {vela_id::kIfCash2, vela_id::kIfCash3}) {
    ref_ptr<IGIfCash2> glyphs = VelaCreate<IGIfCash2>(id);
    ASSERT_TRUE(glyphs);
    glyphs->SetLimit(2);
    // The code goes in the high 16 bits and the set in the low 16, so the same code under set 2 is
    // a different key.
    auto key = [](uint32_t code, uint32_t set) { return code << 16 | set; };
    for (uint32_t code : {0x82a0u, 0x82a2u, 0x82a4u}) glyphs->Insert(key(code, 1), new Item(&alive_), 1, 0);
    EXPECT_EQ(alive_, 2);
    ref_ptr<Item> found = VelaIfCashFind<Item>(glyphs.get(), key(0x82a2, 1));
    EXPECT_TRUE(found);
    EXPECT_FALSE(VelaIfCashFind<Item>(glyphs.get(), key(0x82a0, 1)));
    EXPECT_FALSE(VelaIfCashFind<Item>(glyphs.get(), key(0x82a2, 2)));
    // The found reference is dropped first, so that Clear releases the last reference and alive_
    // can reach 0.
    found = nullptr;
    glyphs->Clear();
    EXPECT_EQ(alive_, 0);
  }
}

// Four threads make 2000 calls each on 100 keys, inserting on every third call.
TEST_F(IfCacheTest, SeveralThreadsShareOneCache) {
  cache_->SetLimit(64);
  std::atomic<int> alive{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &alive] {
      for (int i = 0; i < 2000; ++i) {
        std::string key = std::to_string((i * 7 + t) % 100);
        if (i % 3 == 0) {
          cache_->Insert(key, new SharedItem(&alive), 1, 0);
        } else {
          IUnknown* found = nullptr;
          if (Succeeded(cache_->Find(key, &found))) found->Release();
        }
      }
    });
  }
  // All threads are joined before the checks.
  for (std::thread& thread : threads) thread.join();
  VelaIfCashStatistics stats;
  cache_->GetStatistics(&stats);
  // Afterwards the cache must hold no more than its limit. The size must equal the count since
  // every size is 1, and every live item must still be an entry.
  EXPECT_LE(stats.count, 64u);
  EXPECT_EQ(stats.total_size, stats.count);
  EXPECT_EQ(alive.load(), static_cast<int>(stats.count));
  cache_->Clear();
  EXPECT_EQ(alive.load(), 0);
}

}  // namespace
