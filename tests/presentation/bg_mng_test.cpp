// The picture manager: loading by extension through the stream manager,
// the cache (decoded once, shared, trimmed, unchanged by failures), the
// messages of a failed load, and the other load variants.
#include "presentation/bg_mng.h"

#include <gtest/gtest.h>

#include "framework/component/output.h"
#include "storage/if_cache.h"
#include "storage/mem_stream.h"
#include "storage/stream_mng.h"
#include "support/picture_support.h"
#include "support/temp_folder.h"

namespace {

using vela_test::EncodeBmp;
using vela_test::EncodePng;
using vela_test::Pattern;
using vela_test::PixelsOf;
using vela_test::WriteFile;

class BgMngTest : public vela_test::PictureTest {
 protected:
  BgMngTest() : manager(VelaCreate<IGBgMng>(vela_id::kBgMngClass)) {
    VelaGetStreamMng()->SetFolder("pic", folder.Path());
  }

  // LoadFile as the game calls it: the picture, or null.
  ref_ptr<IGBg> Load(const char* name) {
    IGBg* raw = nullptr;
    VelaResult result = manager->LoadFile(name, &raw, 0);
    EXPECT_EQ(Succeeded(result), raw != nullptr) << name;
    return ref_ptr<IGBg>::Adopt(raw);
  }

  uint32_t Cached() {
    VelaIfCashStatistics statistics;
    manager->GetCacheStatistics(&statistics);
    return statistics.count;
  }

  vela_test::TempFolder folder;
  ref_ptr<IGBgMng> manager;
};

TEST_F(BgMngTest, APictureIsDecodedOnceHoweverOftenItIsAskedFor) {
  WriteFile(folder.File("a.png"), EncodePng(Pattern(4, 3)));
  ref_ptr<IGBg> first = Load("pic/a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(PixelsOf(first.get()), Pattern(4, 3));
  std::filesystem::remove(folder.File("a.png"));  // a second decode would fail now
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Load("pic/a.png").get(), first.get());
  EXPECT_EQ(Cached(), 1u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(BgMngTest, ExtensionsAreFoundWhateverTheirCase) {
  WriteFile(folder.File("lower.png"), EncodePng(Pattern(2, 2)));
  WriteFile(folder.File("upper.PNG"), EncodePng(Pattern(3, 3)));
  WriteFile(folder.File("photo.JPG"), vela_test::EncodeJpeg(Pattern(8, 8)));
  EXPECT_TRUE(Load("pic/lower.PNG"));
  EXPECT_TRUE(Load("pic/upper.PNG"));
  EXPECT_TRUE(Load("pic/upper.png"));
  EXPECT_TRUE(Load("pic/photo.jpg"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(BgMngTest, AFailedLoadSaysWhyAndLeavesTheCacheAsItWas) {
  WriteFile(folder.File("kept.bmp"), EncodeBmp(Pattern(2, 2), 24));
  std::vector<uint8_t> png = EncodePng(Pattern(16, 16));
  WriteFile(folder.File("cut.png"), std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
  WriteFile(folder.File("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  WriteFile(folder.File("notes.txt"), {'x'});
  ASSERT_TRUE(Load("pic/kept.bmp"));
  // The player is told which file is missing or damaged; the debugger
  // output keeps the technical line.
  struct Case {
    const char* name;
    const char* technical;  // null: nothing is said
    VelaFileTrouble trouble;
  } cases[] = {{"pic/missing.png", "ファイルがオープンできません (pic/missing.png)", VelaFileTrouble::kMissing},
               {"pic/text.png", "ファイルが異常です CanLoad (80004005) (pic/text.png)", VelaFileTrouble::kDamaged},
               {"pic/cut.png", "ロード失敗 Load (80004005) (pic/cut.png)", VelaFileTrouble::kDamaged},
               {"pic/notes.txt", nullptr, VelaFileTrouble::kMissing}};
  for (const Case& c : cases) {
    messages.clear();
    debug.clear();
    EXPECT_FALSE(Load(c.name)) << c.name;
    EXPECT_EQ(messages, c.technical ? std::vector<std::string>{VelaProblemDesk::PlayerText(c.name, c.trouble)}
                                    : std::vector<std::string>{})
        << c.name;
    if (c.technical) {
      EXPECT_NE(debug.find(c.technical), std::string::npos) << debug;
    }
    // A file is told of once.
    messages.clear();
    EXPECT_FALSE(Load(c.name)) << c.name;
    EXPECT_TRUE(messages.empty()) << c.name;
    EXPECT_EQ(Cached(), 1u) << c.name;
    IGBg* found = nullptr;
    EXPECT_EQ(manager->FindCached(c.name, &found), E_FAIL);
    EXPECT_EQ(found, nullptr);
  }
}

TEST_F(BgMngTest, TheLeastRecentlyUsedUnheldPictureGoesFirst) {
  EXPECT_EQ(manager->GetCacheLimit(), 10000000u);
  std::vector<uint8_t> bmp = EncodeBmp(Pattern(800, 600), 24);  // 1 920 000 bytes of pixels
  ref_ptr<IGBg> held;
  // A held picture, then six that nothing holds: the sixth pushes the sum of
  // the unheld ones over the limit.
  for (int i = 0; i < 7; ++i) {
    ref_ptr<IGStream> stream(new VelaMemStream(bmp.data(), static_cast<uint32_t>(bmp.size())));
    IGBg* raw = nullptr;
    std::string key = "bg" + std::to_string(i);
    ASSERT_EQ(manager->LoadStream(stream.get(), &raw, key.c_str(), 0), S_OK);
    ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
    if (i == 0) held = picture;  // a sprite still shows it
  }
  IGBg* found = nullptr;
  for (auto [key, kept] : {std::pair{"bg0", true}, std::pair{"bg1", false}, std::pair{"bg2", true}}) {
    EXPECT_EQ(Succeeded(manager->FindCached(key, &found)), kept) << key;
    if (found) {
      found->Release();
      found = nullptr;
    }
  }
}

TEST_F(BgMngTest, StreamsAreTriedWithEachDecoderInTurn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {{"bmp", EncodeBmp(Pattern(3, 2), 24), true},
               {"png", EncodePng(Pattern(3, 2)), true},
               {"jpeg", vela_test::EncodeJpeg(Pattern(3, 2)), true},
               {"nothing known", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false}};
  for (Case& c : cases) {
    ref_ptr<IGStream> stream(new VelaMemStream(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
    IGBg* raw = nullptr;
    EXPECT_EQ(Succeeded(manager->LoadStream(stream.get(), &raw, nullptr, 0)), c.loads) << c.name;
    ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
    EXPECT_EQ(picture != nullptr, c.loads) << c.name;
    if (picture) {
      EXPECT_EQ(picture->GetWidth(), 3) << c.name;
    }
  }
  EXPECT_EQ(Cached(), 0u);  // no key: nothing cached
}

TEST_F(BgMngTest, KindPreloadedAndFolderVariants) {
  std::vector<uint8_t> bmp = EncodeBmp(Pattern(5, 4), 24);
  ref_ptr<IGStream> stream(new VelaMemStream(bmp.data(), static_cast<uint32_t>(bmp.size())));
  IGBg* raw = nullptr;
  EXPECT_EQ(manager->LoadStreamAs(stream.get(), kPicturePng, &raw, nullptr, 0), E_FAIL);  // the wrong decoder
  EXPECT_EQ(raw, nullptr);
  stream->Seek(0);
  ASSERT_EQ(manager->LoadStreamAs(stream.get(), kPictureBmp, &raw, "k1", 0), S_OK);
  ref_ptr<IGBg>::Adopt(raw);
  stream->Seek(0);
  ASSERT_EQ(manager->LoadPreloaded(stream.get(), &raw, "k2", 0), S_OK);
  EXPECT_EQ(PixelsOf(raw), Pattern(5, 4));
  ref_ptr<IGBg>::Adopt(raw);

  WriteFile(folder.File("f.bmp"), bmp);
  manager->SetFolder("pic/");
  EXPECT_TRUE(Load("f.bmp"));
  EXPECT_EQ(manager->FindCached("pic/f.bmp", &raw), S_OK);  // cached under the whole path
  ref_ptr<IGBg>::Adopt(raw);
}

TEST_F(BgMngTest, ManagersShareTheRegisteredCache) {
  WriteFile(folder.File("s.png"), EncodePng(Pattern(2, 2)));
  ref_ptr<IGBg> first = Load("pic/s.png");
  ref_ptr<IGBgMng> second = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  IGBg* raw = nullptr;
  ASSERT_EQ(second->FindCached("pic/s.png", &raw), S_OK);
  EXPECT_EQ(raw, first.get());
  ref_ptr<IGBg>::Adopt(raw);
  ref_ptr<IGIfCash1> shared = VelaGetSingleton<IGIfCash1>(vela_id::kImageCache);
  EXPECT_EQ(shared.get(), second->GetCache());
}

// The shared picture cache, noting every change of its limit.
class LimitWatchingCache final : public VelaIfCashStringBase {
 public:
  void SetLimit(uint64_t limit) override {
    ++limit_changes;
    VelaIfCashStringBase::SetLimit(limit);
  }
  int limit_changes = 0;
};

// A picture goes into the shared cache in one operation: the limit, which
// other threads' loads read and set too, is never changed on the way.
TEST_F(BgMngTest, CachingAPictureLeavesTheSharedLimitAsItIs) {
  ref_ptr<LimitWatchingCache> cache(new LimitWatchingCache());
  GetInterfaceMng()->SetSingleton(vela_id::kImageCache, cache.get());
  ref_ptr<IGBgMng> watched = VelaCreate<IGBgMng>(vela_id::kBgMngClass);  // sets the limit once
  ASSERT_EQ(watched->GetCache(), cache.get());
  const uint64_t limit = cache->GetLimit();
  cache->limit_changes = 0;
  WriteFile(folder.File("w.png"), EncodePng(Pattern(5, 5)));
  IGBg* raw = nullptr;
  ASSERT_EQ(watched->LoadFile("pic/w.png", &raw, 0), S_OK);
  ref_ptr<IGBg>::Adopt(raw);
  EXPECT_EQ(cache->limit_changes, 0);
  EXPECT_EQ(cache->GetLimit(), limit);
  VelaIfCashStatistics statistics;
  cache->GetStatistics(&statistics);
  EXPECT_EQ(statistics.count, 1u);
  GetInterfaceMng()->SetSingleton(vela_id::kImageCache, nullptr);
}

}  // namespace
