// The picture manager: decodes pictures through the loader module's
// decoders and hands them out by name from a size-limited cache shared
// through the interface manager. Cached pictures are shared: copy one
// (IGBg::CopyFrom) before drawing into it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/if_cache.h"
#include "storage/stream.h"

// The decoders, in the order LoadStream tries them.
enum VelaPictureKind : int32_t {
  kPicturePgx = 0,
  kPictureBmp = 1,
  kPictureJpeg = 2,
  kPicturePng = 3,
  kPictureKindCount = 4,
};

class IGBgMng : public IUnknown {
 public:
  // Decodes the stream with the first decoder whose CanLoad accepts it. A
  // non-empty key caches the picture under it (and finds it there first).
  virtual VelaResult LoadStream(IGStream* stream, IGBg** out, const char* key, int32_t pin) = 0;
  // Loads the folder plus name through the stream manager, by its extension
  // (".pgx", ".bmp", ".jpg", ".png", any case), cached under that path.
  virtual VelaResult LoadFile(const char* name, IGBg** out, int32_t pin) = 0;
  // As LoadStream with the decoder of one kind (VelaPictureKind).
  virtual VelaResult LoadStreamAs(IGStream* stream, int32_t kind, IGBg** out, const char* key, int32_t pin) = 0;
  // As LoadStream, with the stream read whole into memory first (for
  // streams that are slow to seek, such as archive entries).
  virtual VelaResult LoadPreloaded(IGStream* stream, IGBg** out, const char* key, int32_t pin) = 0;
  // The cache controls.
  virtual void ClearCache() = 0;
  virtual void SetCacheLimit(uint64_t bytes) = 0;
  virtual uint64_t GetCacheLimit() = 0;
  virtual VelaResult FindCached(const char* key, IGBg** out) = 0;
  virtual void GetCacheStatistics(VelaIfCashStatistics* out) = 0;
  virtual IGIfCash1* GetCache() = 0;
  // Prefixed to every name LoadFile is given (empty at first).
  virtual void SetFolder(const char* folder) = 0;
};

class VelaBgMng final : public VelaTracked<IGBgMng> {
 public:
  // The limit of the shared cache, in bytes of pixels.
  static constexpr uint64_t kCacheLimit = 10000000;

  VelaBgMng();

  VelaResult LoadStream(IGStream* stream, IGBg** out, const char* key, int32_t pin) override;
  VelaResult LoadFile(const char* name, IGBg** out, int32_t pin) override;
  VelaResult LoadStreamAs(IGStream* stream, int32_t kind, IGBg** out, const char* key, int32_t pin) override;
  VelaResult LoadPreloaded(IGStream* stream, IGBg** out, const char* key, int32_t pin) override;
  void ClearCache() override;
  void SetCacheLimit(uint64_t bytes) override;
  uint64_t GetCacheLimit() override;
  VelaResult FindCached(const char* key, IGBg** out) override;
  void GetCacheStatistics(VelaIfCashStatistics* out) override;
  IGIfCash1* GetCache() override { return cache_.get(); }
  void SetFolder(const char* folder) override { folder_ = folder ? folder : ""; }

 private:
  // Steps shared by the load variants once the decoder is known.
  VelaResult Decode(IGStream* stream, IGBgLoader* loader, IGBg** out, const std::string& key, int32_t pin);
  bool FindInCache(const std::string& key, IGBg** out);
  void Cache(const std::string& key, IGBg* picture, int32_t pin);

  std::string folder_;
  ref_ptr<IGIfCash1> cache_;
};

// The decoder of a kind, from the loader module; null without it.
ref_ptr<IGBgLoader> VelaCreateBgLoader(int32_t kind);
// The kind a file name's extension selects, or -1.
int32_t VelaPictureKindOfName(std::string_view name);

// The application's picture manager (the registered singleton), or null.
ref_ptr<IGBgMng> VelaGetBgMng();
// LoadFile through the application's picture manager: the picture, or an
// empty reference (the manager reports why).
ref_ptr<IGBg> VelaLoadBg(const char* name, int32_t pin = 0);
