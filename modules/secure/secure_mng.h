// The secure module's key maker and its AES-128 cipher in counter mode.
#pragma once

#include <cstdint>

#include "framework/module_api/secure.h"

// The counter starts from zero on every call, so each call enciphers as if it
// were the first: chunks are independent and deciphered in any order.
// Deciphering is the same operation as enciphering.
class VelaAesCtrCipher final : public VelaTracked<IGSecure> {
 public:
  explicit VelaAesCtrCipher(const uint8_t* key);
  ~VelaAesCtrCipher() override;
  VelaResult Encrypt(IGBuffer* input, IGBuffer** output) override;
  VelaResult Decrypt(IGBuffer* input, IGBuffer** output) override;

 private:
  VelaResult Apply(IGBuffer* input, IGBuffer** output);
  uint8_t key_[kVelaSecureKeySize];
};

// Keys come from the system's random source.
class VelaSecureMng final : public VelaTracked<IGSecureMng> {
 public:
  VelaResult CreateKey(uint8_t* key) override;
  VelaResult CreateCipher(const uint8_t* key, IGSecure** cipher) override;
};
