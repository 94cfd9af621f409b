/*
 * Keeps one case-folded listing per folder in a process-wide map guarded by a mutex, so repeated
 * lookups in a large folder read the disk once. FindEntryIgnoringCase builds a folder's listing on
 * first use and answers later lookups from it. ForgetListingOfFileFolder drops a listing so the
 * next lookup lists that folder again. FolderKey makes both agree on one key however the folder
 * was written.
 */
#include "platform/folder_listing.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "base/ascii.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// A folder's names by their ASCII lower-case form.
using Listing = std::unordered_map<std::string, std::string>;

struct ListingCache {
  std::mutex mutex;
  std::unordered_map<std::string, Listing> folders;  // by FolderKey
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

// One key per folder however it is written: absolute, without "." and "..",
// without a trailing separator.
std::string FolderKey(const std::string& folder) {
  std::error_code error;
  // An empty folder means the current one; if absolute fails, the path is kept as given but still
  // normalized, so "a/./b/" and "a/b" meet on one key.
  std::filesystem::path path = std::filesystem::absolute(folder.empty() ? "." : folder, error);
  if (error) path = folder;
  std::string key = path.lexically_normal().generic_string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

Listing ListIgnoringCase(const std::string& folder) {
  Listing listing;
  for (std::string& name : ListFolder(folder)) {
    std::string& kept = listing[vela_ascii::ToLower(name)];
    // Of names that fold together, such as "Voice.ogg" and "VOICE.OGG", the one smaller in byte
    // order stays: 'O' sorts before 'o', so "VOICE.OGG" is kept.
    if (kept.empty() || name < kept) kept = std::move(name);
  }
  return listing;
}

}  // namespace

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string key = FolderKey(folder);
  ListingCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto found = cache.folders.find(key);
  // The lock is held while the folder is listed, so concurrent lookups wait instead of listing it
  // twice.
  if (found == cache.folders.end()) found = cache.folders.emplace(key, ListIgnoringCase(folder)).first;
  auto entry = found->second.find(vela_ascii::ToLower(name));
  return entry == found->second.end() ? std::string() : entry->second;
}

void ForgetListingOfFileFolder(const std::string& path) {
  // parent_path of "save.dat" is empty, which FolderKey turns into the current folder, the same
  // key a lookup with folder "." gets.
  std::string folder = std::filesystem::path(path).parent_path().string();
  const std::string key = FolderKey(folder);
  ListingCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.folders.erase(key);
}

}  // namespace platform
