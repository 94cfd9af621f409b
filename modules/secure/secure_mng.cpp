/*
 * Implements the secure module: VelaSecureMng fills keys from OpenSSL's random generator and
 * builds ciphers. Each cipher keeps its own copy of the key and runs AES-128 in counter mode over
 * a whole buffer per call, returning a new buffer of the same size. The key copy is wiped when the
 * cipher is destroyed.
 */
#include "modules/secure/secure_mng.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// EVP counts in int: long buffers go through in pieces of this size, which
// keeps the counter running across them.
constexpr uint32_t kPiece = 1u << 30;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

// Reads exactly kVelaSecureKeySize bytes, so key must point to at least that many.
VelaAesCtrCipher::VelaAesCtrCipher(const uint8_t* key) { std::memcpy(key_, key, kVelaSecureKeySize); }

VelaAesCtrCipher::~VelaAesCtrCipher() { OPENSSL_cleanse(key_, sizeof(key_)); }

VelaResult VelaAesCtrCipher::Encrypt(IGBuffer* input, IGBuffer** output) { return Apply(input, output); }

VelaResult VelaAesCtrCipher::Decrypt(IGBuffer* input, IGBuffer** output) { return Apply(input, output); }

VelaResult VelaAesCtrCipher::Apply(IGBuffer* input, IGBuffer** output) {
  if (!output) return E_FAIL;
  *output = nullptr;
  if (!input) return E_FAIL;
  ref_ptr<IGBuffer> result = VelaCreate<IGBuffer>(vela_id::kBuffer);
  uint32_t size = input->GetSize();
  if (!result || Failed(result->Allocate(size))) return E_FAIL;
  // An empty input gives an allocated empty buffer without touching OpenSSL.
  if (size > 0) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    const uint8_t counter[16] = {0};
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_ctr(), nullptr, key_, counter) != 1) return E_FAIL;
    const uint8_t* in = input->GetPointer();
    uint8_t* out = result->GetPointer();
    for (uint32_t done = 0; done < size;) {
      // With kPiece at 2^30, a 3 GiB buffer goes through as three pieces; the one context carries
      // the counter from piece to piece.
      int piece = static_cast<int>(std::min(size - done, kPiece));
      int written = 0;
      // Counter mode turns each input byte into one output byte, so any other count is treated as
      // failure.
      if (EVP_EncryptUpdate(context.get(), out + done, &written, in + done, piece) != 1 || written != piece)
        return E_FAIL;
      done += static_cast<uint32_t>(piece);
    }
  }
  // The extra reference is the caller's; result drops its own on return.
  result->AddRef();
  *output = result.get();
  return S_OK;
}

VelaResult VelaSecureMng::CreateKey(uint8_t* key) {
  if (!key) return E_FAIL;
  // RAND_bytes returns 1 only when all the bytes were filled.
  return RAND_bytes(key, static_cast<int>(kVelaSecureKeySize)) == 1 ? S_OK : E_FAIL;
}

VelaResult VelaSecureMng::CreateCipher(const uint8_t* key, IGSecure** cipher) {
  if (!cipher) return E_FAIL;
  *cipher = nullptr;
  if (!key) return E_FAIL;
  IGSecure* made = new VelaAesCtrCipher(key);
  made->AddRef();
  *cipher = made;
  return S_OK;
}
