// ApplyPlanes against loaders that record what they are asked: which planes
// change between two pages, which pictures are loaded, and the overlays.
#include "performer/planes_apply.h"

#include <gtest/gtest.h>

#include "base/string_format.h"
#include "framework/component/if_singleton.h"
#include "framework/module_api/picture_sprite.h"
#include "storage/cdb_access.h"
#include "support/picture_support.h"

namespace {

// Records every load as text and hands out plain sprites (stands 300 x 500).
class FakeLoader final : public VelaPlaneLoader {
 public:
  // Background and event sprites are made 800 x 600, the screen size used by the position checks
  // below.
  ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t zoom) override {
    return Record(VelaFormat("bg %d zoom %d", bg, zoom), 800, 600);
  }
  ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool mark_seen) override {
    return Record(VelaFormat("cg %d%s", cg, mark_seen ? " seen" : ""), 800, 600);
  }
  // Stands are made 300 x 500, so a stand on the lower edge sits at y = 600 - 500.
  ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face, int32_t zoom) override {
    return Record(VelaFormat("stand %s %s %d zoom %d", std::string(id).c_str(), std::string(cloth).c_str(), face, zoom),
                  300, 500);
  }
  // Records "picture <name>". Any name containing "missing" gives null; any other name gives a 100
  // x 60 picture, whose half sizes 50 and 30 appear in the overlay position checks.
  ref_ptr<IGBg> LoadPicture(std::string_view name) override {
    calls.push_back("picture " + std::string(name));
    if (name.find("missing") != std::string_view::npos) return nullptr;
    ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
    picture->Create(100, 60, kPixelAlpha);
    return picture;
  }

  std::vector<std::string> calls;

 private:
  // Every load goes through here, so `calls` lists the loads in the order ApplyPlanes made them.
  ref_ptr<IGSprite> Record(std::string call, int32_t width, int32_t height) {
    calls.push_back(std::move(call));
    ref_ptr<IGSprite> sprite(new VelaSprite());
    sprite->SetSize(width, height);
    return sprite;
  }
};

// A page node: "bg", "cg", "zoom", "ov" and stands "slot:name,cloth,face".
struct Page {
  int32_t bg = 0;
  int32_t cg = 0;
  int32_t zoom = 0;
  std::string overlay;
  std::vector<std::tuple<int32_t, std::string, std::string, int32_t>> stands;

  ref_ptr<IGCDBNode> Node() const {
    ref_ptr<IGCDBNode> node = vela_cdb::NewTree();
    vela_cdb::WriteLong(node.get(), "plane/bg/no", bg);
    if (cg) vela_cdb::WriteLong(node.get(), "plane/cg/no", cg);
    vela_cdb::WriteLong(node.get(), "plane/zoom/mode", zoom);
    if (!overlay.empty()) vela_cdb::WriteString(node.get(), "plane/overlap/name", overlay);
    for (const auto& [slot, name, cloth, face] : stands) {
      std::string path = VelaFormat("plane/stand/%d/", slot);
      vela_cdb::WriteString(node.get(), path + "name", name);
      vela_cdb::WriteString(node.get(), path + "cloth", cloth);
      vela_cdb::WriteLong(node.get(), path + "face", face);
    }
    return node;
  }
};

// The planes read their time from the IGCounter singleton, so it is set before CreatePlanes.
class PlanesApplyTest : public vela_test::PictureTest {
 protected:
  PlanesApplyTest() {
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
    planes = std::make_unique<VelaPlanes>();
    planes->CreatePlanes();
  }
  // The planes are destroyed first, while the counter, the loader and the previous node still
  // exist.
  ~PlanesApplyTest() override { planes.reset(); }

  // Applies the page after the previous one (none for the first) at once;
  // the flags, and the loads in their order.
  int32_t Apply(const Page& page) {
    loader.calls.clear();
    ref_ptr<IGCDBNode> node = page.Node();
    // A time of 0 applies every change at once. Keeping the node in `previous` lets the next call
    // compare against this page.
    int32_t flags = VelaApplyPlanes(*planes, loader, node.get(), previous.get(), 0);
    previous = node;
    return flags;
  }
  // FindPlane gives null for a name the registry lacks; the tests use only the registered names.
  IGSprite* Shown(const char* plane) { return planes->FindPlane(plane)->Current(); }

  ref_ptr<IGCounter> counter;
  std::unique_ptr<VelaPlanes> planes;
  FakeLoader loader;
  ref_ptr<IGCDBNode> previous;
};

using Calls = std::vector<std::string>;

// Background 3, no event picture, zoom mode 0, nanami in slot 0 with face 1 and shiori in slot 1
// with face 4.
const Page kStreet{3, 0, 0, "", {{0, "nanami", "casual", 1}, {1, "shiori", "uniform", 4}}};

TEST_F(PlanesApplyTest, TheFirstPageLoadsEverythingItNames) {
  // With no previous page, the event picture flag is set too, even though this page names no event
  // picture.
  EXPECT_EQ(Apply(kStreet), kPlaneChangeCG | kPlaneChangeBg | kPlaneChangeStands);
  EXPECT_EQ(loader.calls, (Calls{"bg 3 zoom 0", "stand nanami casual 1 zoom 0", "stand shiori uniform 4 zoom 0"}));
  ASSERT_TRUE(Shown("bg") && Shown("st0") && Shown("st1"));
  EXPECT_EQ(Shown("st2"), nullptr);
  EXPECT_EQ(Shown("cg"), nullptr);
  // A stand stands on the screen's lower edge.
  EXPECT_EQ(Shown("st0")->GetPos()[0], 0);
  // y = 600 - 500 = 100: the screen height less the stand's height.
  EXPECT_EQ(Shown("st0")->GetPos()[1], 600 - 500);
}

TEST_F(PlanesApplyTest, OnlyWhatChangedIsLoaded) {
  Apply(kStreet);
  IGSprite* shiori = Shown("st1");
  // An identical page raises no flag and loads nothing.
  EXPECT_EQ(Apply(kStreet), 0);
  EXPECT_TRUE(loader.calls.empty());
  Page smiling = kStreet;
  std::get<3>(smiling.stands[0]) = 2;
  // Only slot 0's face changed, so only that stand is loaded again. Slot 1 keeps the very same
  // sprite.
  EXPECT_EQ(Apply(smiling), kPlaneChangeStands);
  EXPECT_EQ(loader.calls, Calls{"stand nanami casual 2 zoom 0"});
  EXPECT_EQ(Shown("st1"), shiori);
  // Background 0 empties the background plane without a load. Slot 0 is no longer named, so its
  // plane is emptied.
  Page alone{0, 0, 0, "", {{1, "shiori", "uniform", 4}}};
  EXPECT_EQ(Apply(alone), kPlaneChangeBg | kPlaneChangeStands);
  EXPECT_TRUE(loader.calls.empty());
  EXPECT_EQ(Shown("bg"), nullptr);
  EXPECT_EQ(Shown("st0"), nullptr);
  EXPECT_EQ(Shown("st1"), shiori);
}

TEST_F(PlanesApplyTest, AnEventPictureCoversTheSceneAndTheSceneComesBackAfterIt) {
  Apply(kStreet);
  Page event = kStreet;
  event.cg = 11;
  // Only the event picture is loaded, marked seen. The background and stand planes are emptied
  // although the page still names them.
  EXPECT_EQ(Apply(event), kPlaneChangeCG);
  EXPECT_EQ(loader.calls, Calls{"cg 11 seen"});
  EXPECT_TRUE(Shown("cg"));
  EXPECT_EQ(Shown("bg"), nullptr);
  EXPECT_EQ(Shown("st0"), nullptr);
  EXPECT_EQ(Shown("st1"), nullptr);
  // The same event picture on the next page stays as it is.
  IGSprite* picture = Shown("cg");
  EXPECT_EQ(Apply(event), 0);
  EXPECT_EQ(Shown("cg"), picture);
  // The page after it names the same stands as the event page did: they
  // come back with the background.
  EXPECT_EQ(Apply(kStreet), kPlaneChangeCG | kPlaneChangeBg | kPlaneChangeStands);
  EXPECT_EQ(loader.calls, (Calls{"bg 3 zoom 0", "stand nanami casual 1 zoom 0", "stand shiori uniform 4 zoom 0"}));
  EXPECT_EQ(Shown("cg"), nullptr);
  EXPECT_TRUE(Shown("bg") && Shown("st0") && Shown("st1"));
}

TEST_F(PlanesApplyTest, SlotsWithoutAPlaneChangeTheFlagsButShowNothing) {
  Apply(kStreet);
  Page crowded = kStreet;
  // Slot 5 has no plane, since only st0 to st2 exist. The flag is still raised, but nothing is
  // loaded for it.
  crowded.stands.emplace_back(5, "minato", "casual", 1);
  EXPECT_EQ(Apply(crowded), kPlaneChangeStands);
  EXPECT_TRUE(loader.calls.empty());
}

TEST_F(PlanesApplyTest, TheZoomModeShowsSlotZeroCloseUpOverABlurredBackgroundInTheLetterbox) {
  Apply(kStreet);
  Page zoomed = kStreet;
  zoomed.zoom = 1;
  zoomed.overlay = "sys/mark.pgx";
  ref_ptr<IGCDBNode> node = zoomed.Node();
  loader.calls.clear();
  // Called directly rather than through Apply, so the test keeps this node and can read back what
  // ApplyPlanes wrote into it.
  int32_t flags = VelaApplyPlanes(*planes, loader, node.get(), previous.get(), 0);
  EXPECT_EQ(flags, kPlaneChangeBg | kPlaneChangeStands | kPlaneChangeOverlay);
  // In zoom mode only the background in mode 1 and slot 0's stand in mode 1 are loaded; slot 1 is
  // emptied.
  EXPECT_EQ(loader.calls, (Calls{"bg 3 zoom 1", "stand nanami casual 1 zoom 1"}));
  // The page's own overlay name is replaced in the node by "#obi".
  EXPECT_EQ(vela_cdb::ReadString(node.get(), "plane/overlap/name"), "#obi");
  EXPECT_EQ(Shown("st1"), nullptr);
  auto* letterbox = dynamic_cast<IGSpriteBg*>(Shown("ov"));
  ASSERT_TRUE(letterbox && letterbox->GetBg());
  vela_test::Pixels pixels = vela_test::PixelsOf(letterbox->GetBg());
  EXPECT_EQ(pixels.width, 800);
  EXPECT_EQ(pixels.height, 600);
  // Rows 0 to 74 and 525 to 599 are opaque black and rows 75 to 524 are clear: two bands of 75
  // rows around 450 clear rows.
  for (auto [y, color] :
       {std::pair{0, 0xFF000000u}, {74, 0xFF000000u}, {75, 0u}, {524, 0u}, {525, 0xFF000000u}, {599, 0xFF000000u}}) {
    EXPECT_EQ(pixels.At(400, y), color) << y;
  }
}

// The overlay is loaded again and gets a new sprite on each page that names one, but the flag is
// raised only when the name differs from the previous page's.
TEST_F(PlanesApplyTest, TheOverlayIsMadeAgainOnEveryPageAndFlaggedWhenItsNameChanges) {
  Page marked = kStreet;
  marked.overlay = "sys/mark.pgx,10,20";
  Apply(kStreet);
  EXPECT_EQ(Apply(marked), kPlaneChangeOverlay);
  EXPECT_EQ(loader.calls, Calls{"picture pic/sys/mark.pgx"});
  IGSprite* first = Shown("ov");
  ASSERT_TRUE(first);
  // Centred 10 pixels right of and 20 below the screen's centre, opaque.
  EXPECT_EQ(first->GetPos()[0], 400 + 10 - 50);
  EXPECT_EQ(first->GetPos()[1], 300 + 20 - 30);
  EXPECT_EQ(first->GetAlpha(), 255);
  EXPECT_EQ(Apply(marked), 0);
  EXPECT_EQ(loader.calls, Calls{"picture pic/sys/mark.pgx"});
  EXPECT_NE(Shown("ov"), first);
  Page separated = kStreet;
  // "#sep" loads "pic/sys/sep.pgx", and its sprite covers the whole 800 x 600 screen although the
  // loaded picture is 100 x 60.
  separated.overlay = "#sep";
  EXPECT_EQ(Apply(separated), kPlaneChangeOverlay);
  EXPECT_EQ(loader.calls, Calls{"picture pic/sys/sep.pgx"});
  EXPECT_EQ(Shown("ov")->GetSize(), (VelaSize{800, 600}));
  Page missing = kStreet;
  missing.overlay = "missing.pgx";
  // A failed load still leaves a picture sprite on the plane, holding no picture.
  Apply(missing);
  auto* empty = dynamic_cast<IGSpriteBg*>(Shown("ov"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetBg(), nullptr);
  // A page with no overlay empties the plane and raises the flag.
  EXPECT_EQ(Apply(kStreet), kPlaneChangeOverlay);
  EXPECT_EQ(Shown("ov"), nullptr);
}

// Fields left out or left empty give 0 for x and y and 255 for alpha. Alpha is held to 0..255, so
// 999 gives 255 and -3 gives 0.
TEST(OverlayFormTest, NamePositionAndAlphaAreReadFromTheCommaList) {
  struct Case {
    const char* text;
    const char* name;
    int32_t x, y;
    int alpha;
  } cases[] = {{"a.pgx", "a.pgx", 0, 0, 255},         {"a.pgx,10,20", "a.pgx", 10, 20, 255},
               {"a.pgx,-5", "a.pgx", -5, 0, 255},     {"a.pgx,1,2,128", "a.pgx", 1, 2, 128},
               {"a.pgx,1,2,999", "a.pgx", 1, 2, 255}, {"a.pgx,,7", "a.pgx", 0, 7, 255},
               {"a.pgx,1,2,-3", "a.pgx", 1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VelaOverlayForm form = VelaParseOverlay(c.text);
    EXPECT_EQ(form.name, c.name);
    EXPECT_EQ(form.x, c.x);
    EXPECT_EQ(form.y, c.y);
    EXPECT_EQ(form.alpha, c.alpha);
  }
}

TEST_F(PlanesApplyTest, PlanesCrossFadeWhenATimeIsGiven) {
  ref_ptr<IGCDBNode> first = kStreet.Node();
  // A null previous node treats this as the first page.
  VelaApplyPlanes(*planes, loader, first.get(), nullptr, 0);
  IGSprite* nanami = Shown("st0");
  Page later = kStreet;
  std::get<3>(later.stands[0]) = 3;
  ref_ptr<IGCDBNode> second = later.Node();
  // A time of 700 starts a fade only on planes whose content changes.
  VelaApplyPlanes(*planes, loader, second.get(), first.get(), 700);
  VelaPlane* plane = planes->FindPlane("st0");
  EXPECT_TRUE(plane->IsRunning());
  EXPECT_EQ(plane->Current(), nanami);
  // The old sprite stays Current until the fade ends, while the incoming one starts at alpha 0.
  EXPECT_EQ(plane->Incoming()->GetAlpha(), 0);
  EXPECT_FALSE(planes->FindPlane("st1")->IsRunning());
}

}  // namespace
