/*
 * Decodes pictures and keeps them in the shared cache. Each load variant first looks its key up in
 * the cache. It then picks a decoder (by extension in LoadFile, by probing in LoadStream, by kind
 * in LoadStreamAs) and passes the stream to Decode. Decode checks and decodes the stream, reports
 * damage, caches the picture under a non-empty key and hands it out. A picture handed out through
 * IGBg** carries one added reference that the caller must release. The cache is a singleton, so
 * every manager shares its pictures.
 */
#include "presentation/bg_mng.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "storage/mem_stream.h"
#include "storage/stream_mng.h"

namespace {

const VelaGUID& LoaderClass(int32_t kind) {
  // Indexed by VelaPictureKind, so the order must match the enum and the extension table in
  // VelaPictureKindOfName; VelaCreateBgLoader checks the range before this index is read.
  static const VelaGUID* const kClasses[kPictureKindCount] = {&vela_id::kPgxLoaderClass, &vela_id::kBmpLoaderClass,
                                                              &vela_id::kJpegLoaderClass, &vela_id::kPngLoaderClass};
  return *kClasses[kind];
}

// The shared picture cache: the registered one, or a new one registered now.
ref_ptr<IGIfCash1> SharedCache() {
  // A registered cache wins, so a manager created later shares the pictures already loaded.
  if (ref_ptr<IGIfCash1> cache = VelaGetSingleton<IGIfCash1>(vela_id::kImageCache)) return cache;
  ref_ptr<IGIfCash1> cache = VelaCreate<IGIfCash1>(vela_id::kIfCash);
  if (!cache) return nullptr;
  if (VelaInterfaceMngClass* manager = GetInterfaceMng()) manager->SetSingleton(vela_id::kImageCache, cache.get());
  return cache;
}

// A picture that cannot be decoded: the player is told which file is
// damaged, once; a stream without a name only in the technical words.
void ReportDamaged(const std::string& key, const std::string& technical) {
  if (key.empty())
    ShowSystemError("%s", technical.c_str());
  else
    ReportFileProblem(key.c_str(), VelaFileTrouble::kDamaged, false, "%s (%s)", technical.c_str(), key.c_str());
}

// Adds a reference that the caller then owns; a null picture leaves *out null.
void Hand(const ref_ptr<IGBg>& picture, IGBg** out) {
  *out = picture.get();
  if (*out) (*out)->AddRef();
}

}  // namespace

ref_ptr<IGBgLoader> VelaCreateBgLoader(int32_t kind) {
  if (kind < 0 || kind >= kPictureKindCount) return nullptr;
  return VelaCreate<IGBgLoader>(LoaderClass(kind));
}

int32_t VelaPictureKindOfName(std::string_view name) {
  static constexpr std::string_view kExtensions[kPictureKindCount] = {".pgx", ".bmp", ".jpg", ".png"};
  for (int32_t kind = 0; kind < kPictureKindCount; ++kind) {
    std::string_view extension = kExtensions[kind];
    // Only the tail of the name is compared, in any case: "BG.PNG" gives kPicturePng, while "png"
    // (shorter than ".png") and "a.gif" give -1.
    if (name.size() >= extension.size() &&
        vela_ascii::EqualsNoCase(name.substr(name.size() - extension.size()), extension))
      return kind;
  }
  return -1;
}

// Every new manager sets the shared cache's limit back to kCacheLimit, whatever SetCacheLimit set
// earlier.
VelaBgMng::VelaBgMng() : cache_(SharedCache()) {
  if (cache_) cache_->SetLimit(kCacheLimit);
}

bool VelaBgMng::FindInCache(const std::string& key, IGBg** out) {
  // An empty key is never looked up, so a load without a key always decodes afresh.
  if (key.empty() || !cache_) return false;
  ref_ptr<IGBg> found = VelaIfCashFind<IGBg>(cache_.get(), key);
  if (!found) return false;
  Hand(found, out);
  return true;
}

// The new picture is in the caller's hands while it is added, so the cache
// would not count it against the limit: it is inserted counted, the others
// trimmed to the limit less its size, in one operation of the shared cache
// (other threads load pictures too). Loading the sixth of a run of 800 x 600
// pictures that nothing else holds thus drops the least recently used one.
void VelaBgMng::Cache(const std::string& key, IGBg* picture, int32_t pin) {
  if (!cache_) return;
  // Four bytes a pixel: 800 x 600 counts 1,920,000 bytes.
  const uint64_t size = uint64_t{static_cast<uint32_t>(picture->GetWidth())} * picture->GetHeight() * 4;
  cache_->InsertCounted(key, picture, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)), pin);
}

VelaResult VelaBgMng::Decode(IGStream* stream, IGBgLoader* loader, IGBg** out, const std::string& key, int32_t pin) {
  // A stream the decoder refuses is reported as damaged under its key, with the decoder's code in
  // the message, and the load fails with E_FAIL.
  VelaResult result = loader->CanLoad(stream);
  if (Failed(result)) {
    ReportDamaged(key, VelaFormat("ファイルが異常です CanLoad (%08x)", static_cast<uint32_t>(result)));
    return E_FAIL;
  }
  IGBg* raw = nullptr;
  result = loader->Load(stream, &raw, 0);
  // Adopting the loader's reference at once releases the picture on the failure path below.
  ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
  if (Failed(result) || !picture) {
    // A Load that returns success but gives no picture is reported with E_FAIL in place of its
    // code.
    ReportDamaged(key, VelaFormat("ロード失敗 Load (%08x)", static_cast<uint32_t>(Failed(result) ? result : E_FAIL)));
    return E_FAIL;
  }
  if (!key.empty()) Cache(key, picture.get(), pin);
  Hand(picture, out);
  return S_OK;
}

VelaResult VelaBgMng::LoadFile(const char* name, IGBg** out, int32_t pin) {
  // Once out is known, it is cleared first, so every later failure leaves the caller's pointer
  // null.
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!name) return E_FAIL;
  // The folder is part of the key, so the same name under two folders is cached twice, and the
  // extension is read from the whole path.
  std::string key = folder_ + name;
  if (FindInCache(key, out)) return S_OK;
  int32_t kind = VelaPictureKindOfName(key);
  if (kind < 0) return E_FAIL;
  ref_ptr<IGStream> stream = VelaOpenStream(key);
  if (!stream) {
    // A file that cannot be opened is reported as missing, and one that fails to decode as
    // damaged.
    ReportFileProblem(key.c_str(), VelaFileTrouble::kMissing, false, "ファイルがオープンできません (%s)", key.c_str());
    return E_FAIL;
  }
  ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
  if (!loader) {
    ShowSystemError("VelaBgMng::LoadFile 画像ローダーがありません (%s)", key.c_str());
    return E_FAIL;
  }
  return Decode(stream.get(), loader.get(), out, key, pin);
}

VelaResult VelaBgMng::LoadStream(IGStream* stream, IGBg** out, const char* key, int32_t pin) {
  if (!out) return E_FAIL;
  *out = nullptr;
  std::string cache_key = key ? key : "";
  if (FindInCache(cache_key, out)) return S_OK;
  if (!stream) return E_FAIL;
  uint32_t start = stream->Tell();
  for (int32_t kind = 0; kind < kPictureKindCount; ++kind) {
    ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
    // Seeking back to the position the stream had on entry lets each CanLoad see the same bytes,
    // whatever an earlier probe read.
    stream->Seek(start);
    if (loader && Succeeded(loader->CanLoad(stream))) return Decode(stream, loader.get(), out, cache_key, pin);
  }
  return E_FAIL;
}

VelaResult VelaBgMng::LoadStreamAs(IGStream* stream, int32_t kind, IGBg** out, const char* key, int32_t pin) {
  if (!out) return E_FAIL;
  *out = nullptr;
  std::string cache_key = key ? key : "";
  if (FindInCache(cache_key, out)) return S_OK;
  // VelaCreateBgLoader rejects an unknown kind, which then gives a null loader and E_FAIL.
  ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
  if (!stream || !loader) return E_FAIL;
  return Decode(stream, loader.get(), out, cache_key, pin);
}

VelaResult VelaBgMng::LoadPreloaded(IGStream* stream, IGBg** out, const char* key, int32_t pin) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (FindInCache(key ? key : "", out)) return S_OK;
  if (!stream) return E_FAIL;
  uint32_t start = stream->Tell();
  uint32_t size = stream->GetSize();
  // Only the bytes from the current position to the end are read; a position at or past the end
  // gives an empty buffer.
  std::vector<uint8_t> bytes(size > start ? size - start : 0);
  if (stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return E_FAIL;
  ref_ptr<IGStream> memory(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return LoadStream(memory.get(), out, key, pin);
}

void VelaBgMng::ClearCache() {
  if (cache_) cache_->Clear();
}

void VelaBgMng::SetCacheLimit(uint64_t bytes) {
  if (cache_) cache_->SetLimit(bytes);
}

uint64_t VelaBgMng::GetCacheLimit() { return cache_ ? cache_->GetLimit() : 0; }

VelaResult VelaBgMng::FindCached(const char* key, IGBg** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  return FindInCache(key ? key : "", out) ? S_OK : E_FAIL;
}

void VelaBgMng::GetCacheStatistics(VelaIfCashStatistics* out) {
  if (!out) return;
  *out = VelaIfCashStatistics{};
  if (cache_) cache_->GetStatistics(out);
}

ref_ptr<IGBgMng> VelaGetBgMng() { return VelaGetSingleton<IGBgMng>(vela_id::kBgMng); }

ref_ptr<IGBg> VelaLoadBg(const char* name, int32_t pin) {
  ref_ptr<IGBgMng> manager = VelaGetBgMng();
  IGBg* raw = nullptr;
  // A missing manager and a failed load both give an empty reference; Adopt below takes over the
  // reference LoadFile added.
  if (!manager || Failed(manager->LoadFile(name, &raw, pin))) return nullptr;
  return ref_ptr<IGBg>::Adopt(raw);
}
