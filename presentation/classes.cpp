#include "presentation/classes.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/fonts/font_maker.h"
#include "presentation/fonts/vela_font.h"

namespace {

// Fonts and the glyph maker.
void RegisterFontClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kFontClass, new VelaFactory<VelaFont>());
  manager.RegisterFactory(vela_id::kFontMakerClass, new VelaFactory<VelaFontMaker>());
}

}  // namespace

void VelaRegisterPresentationClasses(IGInterfaceMng& manager) { RegisterFontClasses(manager); }
