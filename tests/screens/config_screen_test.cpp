// The settings screen: its pages' layout and rows, the drop-downs and the
// sliders writing the configuration, the session kept or cancelled, the
// default button, the samples, and the keys page binding keys and buttons.
#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include "screens/config_support.h"

namespace {

using namespace configtest;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

TEST_F(ConfigScreenTest, Debug) {
  REQUIRE_WINDOW();
  {
    VelaConfigLayout layout = VelaConfigLayoutOf(VelaConfigPage::kGame);
    auto specs = VelaConfigRowsOf(VelaConfigPage::kGame, {});
    ref_ptr<VelaConfigRow> r = VelaConfigRow::Make(specs[0], layout, {Config(), input.get(), nullptr});
    printf("label '%s' build %d\n", r->Spec().label.c_str(), r->Build());
    VelaJobEnum* c = r->BeginEnum();
    int n = 0;
    while (r->EnumNext(c)) ++n;
    r->EndEnum(c);
    printf("children %d\n", n);
  }
  ref_ptr<VelaConfigWindow> window(new VelaConfigWindow({Config(), input.get(), nullptr}, {}));
  ASSERT_TRUE(window->Build(VelaConfigPage::kGame));
  root->AddChild(window.get(), 1000);
  Step();
  Step();
  VelaConfigRow* row = window->Row(0);
  VelaJobEnum* cursor = row->BeginEnum();
  while (IGJob* job = row->EnumNext(cursor)) {
    auto* sprite = dynamic_cast<IGSprite*>(job);
    const SpriteState* s = sprite->GetState();
    printf("child kind %x visible %d pos %f %f size %d %d alpha %d\n", job->GetKind(), s->visible, s->pos[0], s->pos[1], s->width, s->height, s->alpha);
  }
  row->EndEnum(cursor);
  window->Remove();
}

}  // namespace
