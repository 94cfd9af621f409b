// The places of the start-up settings stored in the system CDB and mapped by
// the engine as logical folders when it starts.
#include <gtest/gtest.h>

#include "scenario/story_support.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

namespace {

using namespace scenario_test;

class FolderValuesTest : public StoryTest {
 protected:
  std::vector<std::string> Places(const char* logical) {
    auto* streams = dynamic_cast<VelaStreamMng*>(VelaGetStreamMng());
    return streams ? streams->GetFolder(logical) : std::vector<std::string>{"<no stream manager>"};
  }
};

// An empty setting maps nothing, so the game's own folder of that name is
// used; "parts" follows "pic" and is never the root of the disk.
TEST_F(FolderValuesTest, TheEngineMapsTheStoredPlaces) {
  using PlaceList = std::vector<std::string>;
  const struct {
    const char* pic;
    PlaceList pic_places;
    PlaceList parts_places;
  } cases[] = {
      {"", {}, {}},
      {"data/pic", {"data/pic/"}, {"data/pic/parts/"}},
      {"pic.arc", {"pic.arc/"}, {"pic.arc/parts/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pic);
    VelaArchiveSettings settings;
    settings.pic = c.pic;
    settings.se = "sound/se";
    ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
    VelaStoreFolderValues(system.get(), settings);
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    ASSERT_EQ(engine_->Initialize(system.get(), false), S_OK);
    EXPECT_EQ(Places("pic"), c.pic_places);
    EXPECT_EQ(Places("parts"), c.parts_places);
    EXPECT_EQ(Places("se"), PlaceList{"sound/se/"});
    EXPECT_TRUE(Places("voice").empty());
  }
}

}  // namespace
