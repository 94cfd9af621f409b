// The secure module, loaded from the built module folder: keys, the cipher
// and its chunk independence.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/secure.h"
#include "game/program_classes.h"
#include "storage/stream_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Key = std::array<uint8_t, kVelaSecureKeySize>;

// Loads the secure module from the build's module folder and checks what its manager and ciphers
// do: keys come out random, a known key enciphers as AES in counter mode from a zero counter,
// decryption restores input of any length, and chunks sealed separately decipher in any order. The
// SecureModule fixture loads the module in SetUp and then creates the manager from its id. Cipher
// and NewKey go through that manager. Apply moves bytes into a buffer, makes one Encrypt or
// Decrypt call and copies the result back out. Fixture tests skip when the module file is absent.
constexpr const char kModulePath[] = VELA_MODULE_DIR "/secure.so";

class SecureModule : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp ends the test before its body runs, so a build without the module
    // reports skips, not failures.
    if (!std::filesystem::exists(kModulePath)) GTEST_SKIP() << "the secure module was not built";
    ASSERT_TRUE(Succeeded(GetInterfaceMng()->LoadModule(kModulePath)));
    manager_ = VelaCreate<IGSecureMng>(vela_id::kSecureMng);
    ASSERT_TRUE(manager_);
  }

  ref_ptr<IGSecure> Cipher(const Key& key) {
    // The pointer starts null, so a failing CreateCipher that writes nothing yields an empty
    // wrapper, and the EXPECT records the failure.
    IGSecure* cipher = nullptr;
    EXPECT_TRUE(Succeeded(manager_->CreateCipher(key.data(), &cipher)));
    return ref_ptr<IGSecure>::Adopt(cipher);
  }
  Key NewKey() {
    Key key{};
    EXPECT_TRUE(Succeeded(manager_->CreateKey(key.data())));
    return key;
  }
  static ref_ptr<IGBuffer> ToBuffer(const Bytes& bytes) {
    ref_ptr<IGBuffer> buffer = VelaCreate<IGBuffer>(vela_id::kBuffer);
    // The size is narrowed to uint32_t for Allocate; the largest input here, 5 * 131072 + 1234
    // bytes, fits easily.
    buffer->Allocate(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer->GetPointer());
    return buffer;
  }
  static Bytes ToBytes(IGBuffer* buffer) {
    return Bytes(buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize());
  }
  // Runs Encrypt (or Decrypt) and returns the bytes made.
  static Bytes Apply(IGSecure* cipher, const Bytes& input, bool encrypt) {
    ref_ptr<IGBuffer> in = ToBuffer(input);
    IGBuffer* out = nullptr;
    VelaResult result = encrypt ? cipher->Encrypt(in.get(), &out) : cipher->Decrypt(in.get(), &out);
    EXPECT_TRUE(Succeeded(result));
    // When the call leaves no output an empty vector comes back, so the caller's comparison fails
    // along with the EXPECT above.
    if (!out) return {};
    ref_ptr<IGBuffer> held = ref_ptr<IGBuffer>::Adopt(out);
    return ToBytes(held.get());
  }

  // Being a member, it is built before SetUp runs; declared before manager_, it is destroyed after
  // it, by C++ member destruction order.
  VelaInterfaceMngScope scope_{VelaRegisterProgramClasses};
  ref_ptr<IGSecureMng> manager_;
};

// A plain TEST without the fixture, so no module is loaded in this scope, and neither creation by
// id nor the global getter yields a manager.
TEST(SecureModuleMissing, LeavesTheClassUnregistered) {
  VelaInterfaceMngScope scope(VelaRegisterProgramClasses);
  EXPECT_FALSE(VelaCreate<IGSecureMng>(vela_id::kSecureMng));
  EXPECT_FALSE(VelaGetSecureMng());
}

TEST_F(SecureModule, KeysAreFreshRandomBytes) {
  Key first = NewKey();
  Key second = NewKey();
  EXPECT_NE(first, second);
  EXPECT_NE(first, Key{});
  EXPECT_TRUE(Failed(manager_->CreateKey(nullptr)));
  // Once the fixture has loaded the module, the global getter finds a manager, unlike in
  // SecureModuleMissing.
  EXPECT_TRUE(VelaGetSecureMng());
}

TEST_F(SecureModule, EnciphersWithAesCounterModeFromZero) {
  // FIPS-197's key: the first block of key stream is AES of the zero block.
  Key key;
  // Fills the key with 0, 1, 2 and so on.
  std::iota(key.begin(), key.end(), 0);
  // Twenty zero bytes span one full 16-byte block and four bytes of the next; with zero plaintext,
  // the output is the key stream itself.
  Bytes sealed = Apply(Cipher(key).get(), Bytes(20, 0), true);
  EXPECT_EQ(sealed, (Bytes{0xc6, 0xa1, 0x3b, 0x37, 0x87, 0x8f, 0x5b, 0x82, 0x6f, 0x4f,
                           0x81, 0x62, 0xa1, 0xc8, 0xd8, 0x79, 0x73, 0x46, 0x13, 0x95}));
}

TEST_F(SecureModule, DecryptUndoesEncryptAndKeepsTheLength) {
  ref_ptr<IGSecure> cipher = Cipher(NewKey());
  // Empty input, sizes around the 16-byte AES block, and one just past 131072 check that the
  // output length always equals the input length.
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{131072 + 3}}) {
    // The size doubles as the random seed, so each case's bytes are the same on every run.
    Bytes plain = stream_test::RandomBytes(size, static_cast<uint32_t>(size));
    Bytes sealed = Apply(cipher.get(), plain, true);
    ASSERT_EQ(sealed.size(), size);
    // Empty input always seals to itself and very short input can match by chance, so inequality
    // is only checked from one block up.
    if (size >= 16) {
      EXPECT_NE(sealed, plain);
    }
    EXPECT_EQ(Apply(cipher.get(), sealed, false), plain) << size;
  }
}

TEST_F(SecureModule, DifferentKeysGiveDifferentBytes) {
  Bytes plain = stream_test::TextLikeBytes(64);
  EXPECT_NE(Apply(Cipher(NewKey()).get(), plain, true), Apply(Cipher(NewKey()).get(), plain, true));
}

TEST_F(SecureModule, ChunksDecipherInAnyOrder) {
  // Chunks as archives and save files make them: chunk i with key i mod 4.
  constexpr size_t kChunk = 131072;
  const Bytes plain = stream_test::TextLikeBytes(5 * kChunk + 1234);
  std::vector<ref_ptr<IGSecure>> ciphers;
  // Four keys for six chunks: chunks 4 and 5 reuse the ciphers of chunks 0 and 1, so a cipher must
  // carry no position from one call to the next.
  for (int i = 0; i < 4; ++i) ciphers.push_back(Cipher(NewKey()));
  // Rounds up: 5 full chunks plus 1234 bytes give 6 chunks, the last one 1234 bytes long.
  const size_t chunks = (plain.size() + kChunk - 1) / kChunk;
  std::vector<Bytes> sealed;
  for (size_t i = 0; i < chunks; ++i) {
    Bytes chunk(plain.begin() + i * kChunk, plain.begin() + std::min(plain.size(), (i + 1) * kChunk));
    sealed.push_back(Apply(ciphers[i % 4].get(), chunk, true));
  }
  std::vector<size_t> order(chunks);
  std::iota(order.begin(), order.end(), 0);
  // A fixed seed keeps the shuffled order the same on every run.
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  Bytes rebuilt(plain.size());
  for (size_t i : order) {
    Bytes chunk = Apply(ciphers[i % 4].get(), sealed[i], false);
    std::copy(chunk.begin(), chunk.end(), rebuilt.begin() + i * kChunk);
  }
  EXPECT_EQ(rebuilt, plain);
}

TEST_F(SecureModule, RefusesMissingBuffers) {
  ref_ptr<IGSecure> cipher = Cipher(NewKey());
  // A non-null value that is never dereferenced, so the test can see Decrypt reset the output to
  // null when it fails.
  IGBuffer* out = reinterpret_cast<IGBuffer*>(1);
  EXPECT_TRUE(Failed(cipher->Decrypt(nullptr, &out)));
  EXPECT_EQ(out, nullptr);
  ref_ptr<IGBuffer> in = ToBuffer({1, 2, 3});
  EXPECT_TRUE(Failed(cipher->Encrypt(in.get(), nullptr)));
  IGSecure* none = nullptr;
  EXPECT_TRUE(Failed(manager_->CreateCipher(nullptr, &none)));
}

}  // namespace
