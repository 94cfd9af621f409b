#include "framework/component/address_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

TEST(AddressSetTest, InsertsOnceAndErasesWhatItHolds) {
  VelaAddressSet set;
  EXPECT_FALSE(set.Erase(0x1000));
  EXPECT_TRUE(set.Insert(0x1000));
  EXPECT_FALSE(set.Insert(0x1000));
  EXPECT_TRUE(set.Erase(0x1000));
  EXPECT_FALSE(set.Erase(0x1000));
  EXPECT_TRUE(set.Insert(0x1000));  // an address may come back
  EXPECT_EQ(set.Size(), 1u);
}

// Many addresses that come and go, as objects do, against a plain set:
// the table grows, reuses removed slots and rebuilds without losing any.
TEST(AddressSetTest, AgreesWithAPlainSetThroughGrowthAndRemovals) {
  VelaAddressSet set;
  std::set<uintptr_t> model;
  std::mt19937 random(7);
  for (int step = 0; step < 200000; ++step) {
    uintptr_t address = (random() % 20000 + 2) * 16;
    bool insert = random() % 3 != 0;
    if (insert)
      ASSERT_EQ(set.Insert(address), model.insert(address).second) << step;
    else
      ASSERT_EQ(set.Erase(address), model.erase(address) == 1) << step;
  }
  EXPECT_EQ(set.Size(), model.size());
  std::vector<uintptr_t> held = set.Addresses();
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, std::vector<uintptr_t>(model.begin(), model.end()));
}

}  // namespace
