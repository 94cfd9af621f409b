/*
 * Registers the factories of the presentation classes with the interface manager, pictures first
 * and fonts second, each under its class identifier.
 */
#include "presentation/classes.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/alpha_map.h"
#include "presentation/bg_mng.h"
#include "presentation/fonts/font_maker.h"
#include "presentation/fonts/vela_font.h"

namespace {

// Pictures: the picture manager and the 8-bit maps.
void RegisterPictureClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kBgMngClass, new VelaFactory<VelaBgMng>());
  manager.RegisterFactory(vela_id::kAlphaMapClass, new VelaFactory<VelaAlphaMap>());
}

// Fonts and the glyph maker.
void RegisterFontClasses(IGInterfaceMng& manager) {
  manager.RegisterFactory(vela_id::kFontClass, new VelaFactory<VelaFont>());
  manager.RegisterFactory(vela_id::kFontMakerClass, new VelaFactory<VelaFontMaker>());
}

}  // namespace

// Must run before these classes can be created through the interface manager.
void VelaRegisterPresentationClasses(IGInterfaceMng& manager) {
  RegisterPictureClasses(manager);
  RegisterFontClasses(manager);
}
