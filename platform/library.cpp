/*
 * Opens engine modules as shared libraries and finds module files by pattern. MapLibraryName
 * rewrites each path first, so a Windows-style name with backslashes and a ".dll" ending is opened
 * or searched as the matching ".so". FindModuleFiles can fall back to the folder of the running
 * program.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"

namespace fs = std::filesystem;

namespace platform {

std::string MapLibraryName(const std::string& path) {
  std::string mapped = path;
  std::replace(mapped.begin(), mapped.end(), '\\', '/');
  static const std::string kDll = ".dll";
  if (mapped.size() >= kDll.size()) {
    std::string_view tail = std::string_view(mapped).substr(mapped.size() - kDll.size());
    // The ending is compared without regard to case, so "Mod\Graph.DLL" becomes "Mod/Graph.so".
    if (vela_ascii::EqualsNoCase(tail, kDll)) mapped = mapped.substr(0, mapped.size() - kDll.size()) + ".so";
  }
  return mapped;
}

void* OpenLibrary(const std::string& path) {
  std::string mapped = MapLibraryName(path);
  // A bare name would make dlopen search the system paths: keep it local.
  if (mapped.find('/') == std::string::npos) mapped = "./" + mapped;
  // RTLD_NOW resolves every symbol at load time, so a module with a missing symbol fails here
  // instead of at its first call.
  return dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void CloseLibrary(void* handle) {
  if (handle) dlclose(handle);
}

void* FindSymbol(void* handle, const char* name) { return handle ? dlsym(handle, name) : nullptr; }

std::string ProgramFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return self.parent_path().string() + "/";
}

namespace {

std::vector<std::string> Match(const std::string& folder, const std::string& file_pattern) {
  std::vector<std::string> names;
  std::error_code error;
  fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  // An error while listing ends the loop with the names found so far. Names are sorted before the
  // folder, which must be empty or end in "/", is put in front.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (fnmatch(file_pattern.c_str(), name.c_str(), 0) == 0 && it->is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = folder + name;
  return names;
}

}  // namespace

std::vector<std::string> FindModuleFiles(const std::string& pattern) {
  std::string mapped = MapLibraryName(pattern);
  size_t slash = mapped.rfind('/');
  std::string folder = slash == std::string::npos ? "" : mapped.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
  std::vector<std::string> found = Match(folder, file);
  if (found.empty() && (folder.empty() || folder[0] != '/')) {
    std::string beside = ProgramFolder() + (folder.empty() || folder == "./" ? "module/" : folder);
    found = Match(beside, file);
  }
  return found;
}

}  // namespace platform
