// Shared by the story widgets' tests: the text sprites' fixture (fonts of
// fixed metrics on a test clock), an engine with the trees the widgets read,
// and pictures with cells and layers made in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "presentation/text/text_sprite_support.h"
#include "scenario/scenario.h"
#include "screen_kit/story_window.h"
#include "storage/cdb_access.h"

namespace kit_test {

struct PictureSpec {
  int32_t width = 10, height = 10, cells = 1;
  std::map<std::string, std::vector<VelaRect>> layers;
};

inline ref_ptr<IGBg> MakeLayoutPicture(const PictureSpec& spec) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(spec.width * spec.cells, spec.height, kPixelAlpha))) return nullptr;
  ref_ptr<IGCDBNode> info = vela_cdb::NewTree();
  vela_cdb::WriteLong(info.get(), "PgxInfo/num", spec.cells);
  vela_cdb::WriteLong(info.get(), "PgxInfo/width", spec.width);
  vela_cdb::WriteLong(info.get(), "PgxInfo/height", spec.height);
  for (const auto& [name, rects] : spec.layers) {
    for (size_t i = 0; i < rects.size(); ++i) {
      IGCDBDataLongArray* rect = info->GetLongArray("LayerInfo/" + name + "/" + std::to_string(i) + "/rect");
      const VelaRect& r = rects[i];
      rect->SetAt(r.left, 0);
      rect->SetAt(r.top, 1);
      rect->SetAt(r.right, 2);
      rect->SetAt(r.bottom, 3);
    }
  }
  picture->SetInfo(info.get());
  return picture;
}

class KitTest : public text_test::TextSpriteTest {
 protected:
  void SetUp() override {
    TextSpriteTest::SetUp();
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    engine_->State().SetSystem(vela_cdb::NewTree().get());
    engine_->State().CreateGlobal();
    engine_->State().SetLocal(vela_cdb::NewTree());
  }
  void TearDown() override {
    engine_ = nullptr;
    TextSpriteTest::TearDown();
  }
  // The pictures by name; others do not load.
  VelaStoryPictures Pictures() {
    return [this](std::string_view name) -> ref_ptr<IGBg> {
      auto it = pictures_.find(std::string(name));
      return it == pictures_.end() ? nullptr : it->second;
    };
  }
  IGCDBNode* Config() { return engine_->GetGlobalCDB()->GetNode("config"); }
  IGCDBNode* System() { return engine_->GetSystemCDB(); }

  std::map<std::string, ref_ptr<IGBg>> pictures_;
  ref_ptr<VelaScenario> engine_;
};

}  // namespace kit_test
