/*
 * Loads PGX pictures: CanLoad peeks at four bytes for the magic, and Load reads the header, the
 * pixels straight into a picture of the header's size and format, then the info node. Any failure
 * returns E_FAIL with *out left null.
 */
#include "modules/loader/loaders.h"
#include "storage/pgx_format.h"

VelaResult VelaPgxLoader::CanLoad(IGStream* stream) {
  uint8_t magic[4];
  return vela_loader::PeekBytes(stream, magic, sizeof magic) && VelaPgxHasMagic(magic, sizeof magic) ? S_OK : E_FAIL;
}

VelaResult VelaPgxLoader::Load(IGStream* stream, IGBg** out, int32_t) {
  if (!out) return E_FAIL;
  *out = nullptr;
  VelaPgxHeader header;
  if (!stream || !VelaPgxReadHeader(*stream, &header)) return E_FAIL;
  ref_ptr<IGBg> picture = vela_loader::NewPicture(header.width, header.height, static_cast<int32_t>(header.format));
  if (!picture) return E_FAIL;
  if (!VelaPgxReadPixels(*stream, header, reinterpret_cast<uint8_t*>(picture->GetPixels()))) return E_FAIL;
  bool ok = false;
  // Success of reading the info comes through ok, apart from the node returned; a false ok refuses
  // the picture even though its pixels were read.
  ref_ptr<IGCDBNode> info = VelaPgxReadInfo(*stream, header, &ok);
  if (!ok) return E_FAIL;
  picture->SetInfo(info.get());
  return vela_loader::HandOut(picture, out);
}
