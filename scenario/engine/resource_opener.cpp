/*
 * Opens named resources through one opener function shared by the process. SetResourceOpener
 * replaces it; while it is empty, VelaOpenStream opens the name.
 */
#include "scenario/engine/resource_opener.h"

#include <utility>

#include "storage/file_stream.h"
#include "storage/stream_mng.h"

namespace {

VelaResourceOpener& CurrentOpener() {
  static VelaResourceOpener opener;
  return opener;
}

}  // namespace

VelaResourceOpener MakeFolderOpener(std::string root) {
  return [root = std::move(root)](std::string_view name) -> ref_ptr<IGStream> {
    // An empty root uses the name as given, and any other root is joined with '/'. A file that
    // cannot open gives null.
    std::string path = root.empty() ? std::string(name) : root + "/" + std::string(name);
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    if (!file->Open(path.c_str(), "rb")) return nullptr;
    return ref_ptr<IGStream>(file);
  };
}

void SetResourceOpener(VelaResourceOpener opener) { CurrentOpener() = std::move(opener); }

ref_ptr<IGStream> OpenResource(std::string_view name) {
  VelaResourceOpener& opener = CurrentOpener();
  if (!opener) return VelaOpenStream(name);
  return opener(name);
}
