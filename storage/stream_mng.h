// The stream manager: opens every resource by its logical name
// ("pic/parts/config/cfg_window.pgx"). The first component of a name, the
// logical folder, maps onto an ordered list of places, each a folder on disk
// or a path into an archive; the first place that holds the file wins.
// Archives may lie in folders and inside other archives; opened archives are
// kept in a cache of 20.
//
// Names are in the program's code page; on disk they become UTF-8 with "/"
// separators. Disk names that differ from the asked name only in the case of
// ASCII letters are found too (the game data comes from a system whose file
// names ignore case), and so are entries of format 2.1 archives, which store
// names upper-cased.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/archive.h"
#include "storage/if_cache.h"
#include "storage/stream.h"

// Result codes of Resolve. A name exists as a file when the code has the bit
// kVelaResolveFileBit set.
inline constexpr int32_t kVelaResolveNotFound = 0;       // or a file/archive failed to open
inline constexpr int32_t kVelaResolveDiskFolder = 1;     // the name ran out on disk
inline constexpr int32_t kVelaResolveDiskFile = 2;       // a stream is returned
inline constexpr int32_t kVelaResolveArchiveFolder = 5;  // no stream
inline constexpr int32_t kVelaResolveArchiveFile = 6;    // a stream is returned
inline constexpr int32_t kVelaResolveFileBit = 2;

class IGStreamMng : public IUnknown {
 public:
  // The stream of a resource with a reference for the caller; E_FAIL when the
  // name is not a file, or reaches outside the game (see Query).
  virtual VelaResult OpenStream(std::string_view name, IGStream** out) = 0;
  // The Resolve code of a name taken from game data. Names that begin with a
  // separator or hold a ".." component are refused (0): game data may only
  // name what lies inside its mapped folders.
  virtual int32_t Query(std::string_view name) = 0;
  // Empties the logical folder's list, then AddFolder. 0.
  virtual VelaResult SetFolder(std::string_view logical, std::string_view physical) = 0;
  // Opens the name (as OpenStream) as an archive, with a reference for the
  // caller; E_FAIL.
  virtual VelaResult OpenArchive(std::string_view name, IGArchive** out) = 0;
  // Appends the physical path (with "/" added, normalised) to the logical
  // folder's list. An empty physical path maps nothing. 0.
  virtual VelaResult AddFolder(std::string_view logical, std::string_view physical) = 0;
  // Resolves a name: everything up to the last "|" is dropped, the rest is
  // normalised; with use_folders the logical folder is looked up in the
  // table. Trusted names only (settings): this does not refuse names that
  // leave the game's folders. *out (when given) gets the stream of codes 2
  // and 6 with a reference for the caller, else null.
  virtual int32_t Resolve(std::string_view name, IGStream** out, bool use_folders) = 0;
};

class VelaStreamMng final : public VelaTracked<IGStreamMng> {
 public:
  static constexpr uint32_t kArchiveCacheSize = 20;

  VelaResult OpenStream(std::string_view name, IGStream** out) override;
  int32_t Query(std::string_view name) override;
  VelaResult SetFolder(std::string_view logical, std::string_view physical) override;
  VelaResult OpenArchive(std::string_view name, IGArchive** out) override;
  VelaResult AddFolder(std::string_view logical, std::string_view physical) override;
  int32_t Resolve(std::string_view name, IGStream** out, bool use_folders) override;

  // The places of a logical folder, in search order (empty when unmapped).
  std::vector<std::string> GetFolder(std::string_view logical) const;
  // The cache of opened archives (null until the first archive is opened):
  // keys are disk paths, and for an archive inside an archive the outer key,
  // "\" and the inner path.
  IGIfCash1* GetArchiveCache() const { return archives_.get(); }

 private:
  // Resolves, then trims the archive cache to its size.
  int32_t ResolveAndTrim(std::string name, IGStream** out, bool use_folders);
  int32_t ResolveNormalized(std::string name, IGStream** out, bool use_folders);
  int32_t WalkDisk(std::string_view rest, IGStream** out);
  int32_t WalkArchive(ref_ptr<IGArchive> archive, std::string key, std::string_view rest, IGStream** out);
  // The cached archive of the key, or the one opened on the stream (cached).
  ref_ptr<IGArchive> CachedArchive(const std::string& key, IGStream* stream);

  std::map<std::string, std::vector<std::string>, std::less<>> folders_;
  ref_ptr<IGIfCash1> archives_;
  bool opened_archive_ = false;  // during one resolution
};

// The stream manager of the process (created and registered as the singleton
// kStreamMng at the first call); null without an interface manager.
IGStreamMng* VelaGetStreamMng();

// The usual way to open a resource: the stream, or an empty reference when
// the name is not found.
ref_ptr<IGStream> VelaOpenStream(std::string_view name);
