// The cipher service of the secure module: key making and a length-keeping
// cipher whose calls are independent of one another, so that data enciphered
// in chunks can be deciphered chunk by chunk in any order.
#pragma once

#include <cstdint>

#include "framework/component/buffer.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

inline constexpr uint32_t kVelaSecureKeySize = 16;

class IGSecure : public IUnknown {
 public:
  // Enciphers input into a new buffer of the same length, returned in *output
  // with a reference for the caller.
  virtual VelaResult Encrypt(IGBuffer* input, IGBuffer** output) = 0;
  // Undoes Encrypt made with the same key; negative on failure.
  virtual VelaResult Decrypt(IGBuffer* input, IGBuffer** output) = 0;
};

// Made through the interface manager with vela_id::kSecureMng, which the
// secure module registers.
class IGSecureMng : public IUnknown {
 public:
  // Fills key with kVelaSecureKeySize fresh random bytes.
  virtual VelaResult CreateKey(uint8_t* key) = 0;
  // A cipher for the kVelaSecureKeySize bytes at key, returned in *cipher with
  // a reference for the caller.
  virtual VelaResult CreateCipher(const uint8_t* key, IGSecure** cipher) = 0;
};

// The secure manager: the registered singleton if there is one, else a new
// one from the module's factory; null without the secure module.
inline ref_ptr<IGSecureMng> VelaGetSecureMng() {
  if (ref_ptr<IGSecureMng> manager = VelaGetSingleton<IGSecureMng>(vela_id::kSecureMng)) return manager;
  return VelaCreate<IGSecureMng>(vela_id::kSecureMng);
}
