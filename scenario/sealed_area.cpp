/*
 * Seals a compiled table's string area by writing it into a seal stream, sealing that into a
 * memory stream and appending those bytes to the caller's vector. Unsealing runs the other way:
 * the block is read through a memory stream, and only its first area_size bytes are kept.
 */
#include "scenario/sealed_area.h"

#include "framework/component/ref_ptr.h"
#include "storage/mem_stream.h"
#include "storage/seal_stream.h"

bool SealStringArea(const std::vector<char>& area, std::vector<uint8_t>* out) {
  ref_ptr<VelaSealStream> sealed(new VelaSealStream());
  auto size = static_cast<uint32_t>(area.size());
  // An empty area skips the write entirely; a short write fails before anything is appended.
  if (size && sealed->Write(area.data(), size) != size) return false;
  ref_ptr<VelaMemStream> target(new VelaMemStream());
  uint32_t written = sealed->Seal(target.get());
  // A seal that yields no bytes counts as failure, and out has not been resized yet.
  if (written == 0) return false;
  // The block lands after out's existing bytes: with 10 bytes already there and written 32, it
  // fills out[10..41].
  size_t start = out->size();
  out->resize(start + written);
  target->Seek(0);
  return target->Read(out->data() + start, written) == written;
}

bool UnsealStringArea(const uint8_t* sealed, uint32_t size, uint32_t area_size, std::vector<char>* area) {
  area->clear();
  // An empty block matches only an empty area; any other area_size is treated as damage.
  if (size == 0) return area_size == 0;
  ref_ptr<VelaMemStream> source(new VelaMemStream(const_cast<uint8_t*>(sealed), size));
  ref_ptr<VelaSealStream> plain(new VelaSealStream());
  if (!plain->Unseal(source.get())) return false;
  // Extra unsealed bytes beyond area_size are ignored, but fewer bytes fail.
  if (plain->GetSize() < area_size) return false;
  area->resize(area_size);
  plain->Seek(0);
  return area_size == 0 || plain->Read(area->data(), area_size) == area_size;
}
