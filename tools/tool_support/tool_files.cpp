/*
 * File helpers for the tools. Paths arrive in UTF-8; the engine's file stream gets them in the
 * program's code page, while plain reads use them as they are. DecodePictureFile tries the picture
 * loaders in order on one stream, and LoadToolModules loads modules in order, each stopping at the
 * first failure with a message.
 */
#include "tools/tool_support/tool_files.h"

#include <fstream>
#include <iterator>

#include "framework/component/interface_mng.h"
#include "platform/text_codec.h"
#include "presentation/bg_mng.h"
#include "storage/file_stream.h"

namespace vela_tools {

ref_ptr<IGStream> OpenInputFile(const std::string& path) {
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  // The engine stream takes the path in the program's code page.
  if (!file->Open(platform::Utf8ToCp932(path).c_str(), "rb")) return nullptr;
  return file;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

ref_ptr<IGBg> DecodePictureFile(const std::string& path, std::string* error) {
  ref_ptr<IGStream> stream = OpenInputFile(path);
  if (!stream) {
    *error = "cannot open " + path;
    return nullptr;
  }
  // The first loader kind whose CanLoad accepts the stream decodes it; a failed Load ends the
  // search with "damaged" rather than trying later kinds.
  for (int32_t kind = 0; kind < kPictureKindCount; ++kind) {
    ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
    if (!loader || Failed(loader->CanLoad(stream.get()))) continue;
    IGBg* raw = nullptr;
    if (Failed(loader->Load(stream.get(), &raw, 0)) || !raw) {
      *error = path + " is damaged or too large";
      return nullptr;
    }
    // Adopt takes over the reference Load returned.
    return ref_ptr<IGBg>::Adopt(raw);
  }
  *error = path + " is not a PNG, PGX, BMP or JPEG picture";
  return nullptr;
}

bool LoadToolModules(const std::string& folder, std::initializer_list<const char*> names, std::string* error) {
  for (const char* name : names) {
    const std::string path = folder + "/" + name;
    // Stops at the first module that fails; the ones loaded before it are not unloaded here.
    if (Failed(GetInterfaceMng()->LoadModule(path.c_str()))) {
      *error = "cannot load the module " + path;
      return false;
    }
  }
  return true;
}

}  // namespace vela_tools
