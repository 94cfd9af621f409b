/*
 * Loads story pictures by name through the picture manager.
 */
#include "screen_kit/story_window.h"

#include <string>

#include "presentation/bg_mng.h"

ref_ptr<IGBg> VelaLoadStoryPicture(std::string_view name) { return VelaLoadBg(std::string(name).c_str()); }
