// Damaged archives: every count, offset and size read from the file is
// checked before use, so a bad archive fails to open (or an entry fails to
// open, or reads short) and never crashes or hangs. Also a secure module that
// misbehaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "framework/component/guids.h"
#include "storage/archive_support.h"
#include "storage/cdb_node.h"
#include "storage/classes.h"
#include "storage/file_stream.h"

namespace {

using archive_test::Bytes;
using archive_test::OpenBytes;
using archive_test::OpenEntry;
using archive_test::TextBytes;

// Deciphered parts of a built archive, to be damaged and put back together.
class MalformedArchiveTest : public archive_test::SecureFixture {
 protected:
  // Runs the base fixture's set-up first and stops if it skipped the test, so file_ and header_
  // stay empty only in tests that are skipped.
  void SetUp() override {
    archive_test::SecureFixture::SetUp();
    if (IsSkipped()) return;
    // The first entry is one chunk plus 5 bytes, so its data spans two chunks; the cut-file test
    // relies on this to shrink the file inside the second chunk.
    file_ = archive_test::BuildArchive(
        {{"bg/a.bin", stream_test::RandomBytes(kVelaArchiveChunkSize + 5, 1)}, {"b.txt", TextBytes("bee")}});
    header_ = Header(file_);
  }

  // Makes a cipher for the key, copies the bytes into a fresh buffer and runs the cipher in either
  // direction. The buffer goes in by address, so the cipher may hand back another buffer, and the
  // result's length follows that buffer rather than the input.
  static Bytes Apply(const VelaArchiveKey& key, Bytes bytes, bool encrypt) {
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(VelaGetSecureMng().get(), key);
    ref_ptr<IGBuffer> buffer(new VelaBuffer());
    buffer->Allocate(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer->GetPointer());
    EXPECT_TRUE(VelaArchiveApplyCipher(cipher.get(), encrypt, &buffer));
    return Bytes(buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize());
  }
  // Only the first kVelaArchiveHeaderSize bytes are deciphered, with the default header key rather
  // than the archive's own keys, then unpacked into a header.
  static VelaArchiveHeader Header(const Bytes& file) {
    Bytes plain =
        Apply(kVelaArchiveDefaultHeaderKey, Bytes(file.begin(), file.begin() + kVelaArchiveHeaderSize), false);
    VelaArchiveHeader header;
    EXPECT_TRUE(VelaUnpackArchiveHeader(plain.data(), &header));
    return header;
  }
  // The file is taken by value, so the caller's copy is untouched; the packed header is enciphered
  // and overwrites only the first kVelaArchiveHeaderSize bytes.
  static Bytes WithHeader(Bytes file, const VelaArchiveHeader& header) {
    Bytes plain(kVelaArchiveHeaderSize);
    VelaPackArchiveHeader(header, plain.data());
    Bytes enciphered = Apply(kVelaArchiveDefaultHeaderKey, plain, true);
    std::copy(enciphered.begin(), enciphered.end(), file.begin());
    return file;
  }
  // The file with its directory replaced by the tree (enciphered with the
  // header's keys, written where the old one began).
  Bytes WithDirectory(IGCDBNode* directory) {
    IGBuffer* raw = nullptr;
    EXPECT_GT(directory->SaveToBuffer(&raw), 0u);
    // Adopt takes over the reference that SaveToBuffer handed back, without adding another, so the
    // buffer is freed once.
    ref_ptr<IGBuffer> saved = ref_ptr<IGBuffer>::Adopt(raw);
    Bytes bytes(saved->GetPointer(), saved->GetPointer() + saved->GetSize());
    // Enciphers with each header key in turn, in the header's order, building the same layers a
    // reader has to peel off.
    for (const VelaArchiveKey& key : header_.keys) bytes = Apply(key, bytes, true);
    // Everything from directory_offset onward is dropped, old directory included, and the new one
    // is appended there. The offset in the header stays as it was, and only directory_size changes
    // to the new length.
    Bytes file(file_.begin(), file_.begin() + header_.directory_offset);
    file.insert(file.end(), bytes.begin(), bytes.end());
    VelaArchiveHeader header = header_;
    header.directory_size = static_cast<uint32_t>(bytes.size());
    return WithHeader(file, header);
  }
  // The deciphered directory, to be changed and passed to WithDirectory.
  ref_ptr<IGCDBNode> Directory() {
    // Opens the undamaged file_ each time, so every call starts from the original directory.
    ref_ptr<VelaArchive2> archive = OpenBytes(file_);
    IGCDBNode* raw = nullptr;
    EXPECT_EQ(archive->GetIndex(&raw), S_OK);
    // GetIndex hands out a counted reference to the archive's own tree. The tree is copied into a
    // new node and the reference released, so later edits change only the copy.
    ref_ptr<IGCDBNode> copy(new VelaCDBNode());
    copy->CopyFrom(raw);
    raw->Release();
    return copy;
  }
  // Rewrites the record of "BG/A.BIN".
  Bytes WithRecord(const std::function<void(VelaArchiveRecord*)>& change) {
    ref_ptr<IGCDBNode> directory = Directory();
    // The record is looked up in capitals, as the directory stores names, while OpenEntry is asked
    // for "bg/a.bin".
    IGCDBDataBinary* value = directory->GetBinary("BG/A.BIN");
    VelaArchiveRecord record = VelaUnpackArchiveRecord(value->GetPointer());
    change(&record);
    uint8_t bytes[kVelaArchiveRecordSize];
    // Packs into a buffer of exactly kVelaArchiveRecordSize bytes, so the rewritten value keeps
    // the record's fixed length.
    VelaPackArchiveRecord(record, bytes);
    value->SetData(bytes, sizeof(bytes));
    return WithDirectory(directory.get());
  }

  Bytes file_;
  VelaArchiveHeader header_;
};

TEST_F(MalformedArchiveTest, TheUndamagedArchiveOpens) {
  ref_ptr<VelaArchive2> archive = OpenBytes(WithHeader(file_, header_));
  ASSERT_TRUE(archive);
  EXPECT_TRUE(OpenEntry(archive.get(), "bg/a.bin"));
  EXPECT_TRUE(OpenBytes(WithDirectory(Directory().get())));
}

TEST_F(MalformedArchiveTest, BadHeadersAndDirectoriesFailToOpen) {
  auto with = [&](const std::function<void(VelaArchiveHeader*)>& change) {
    VelaArchiveHeader header = header_;
    change(&header);
    return WithHeader(file_, header);
  };
  const uint32_t size = static_cast<uint32_t>(file_.size());
  Bytes garbage_directory = file_;
  // XOR-ing every byte from directory_offset onward garbles the directory alone and leaves the
  // header valid, so only the directory check can reject this case.
  for (size_t i = header_.directory_offset; i < garbage_directory.size(); ++i) garbage_directory[i] ^= 0x5a;
  Bytes bad_magic = file_;
  bad_magic[0] ^= 1;  // deciphers to another first byte
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"shorter than a header", Bytes(file_.begin(), file_.begin() + kVelaArchiveHeaderSize - 1)},
      {"header only", Bytes(file_.begin(), file_.begin() + kVelaArchiveHeaderSize)},
      {"cut in the directory", Bytes(file_.begin(), file_.end() - 1)},
      {"cut in the entries", Bytes(file_.begin(), file_.begin() + size / 2)},
      {"not an archive", stream_test::RandomBytes(500, 3)},
      {"bad magic", bad_magic},
      {"directory past the end", with([&](VelaArchiveHeader* h) { h->directory_offset = size; })},
      {"directory size past the end", with([&](VelaArchiveHeader* h) { h->directory_size += 1; })},
      {"offset + size wrap 32 bits", with([](VelaArchiveHeader* h) {
         // 0xFFFFFF00 + 0x200 is 0x1_0000_0100, which wraps to 0x100 in 32 bits and lands inside
         // the file; a bounds check that added in 32 bits would let this pass.
         h->directory_offset = 0xFFFFFF00u;
         h->directory_size = 0x200;
       })},
      {"huge size", with([](VelaArchiveHeader* h) { h->directory_size = 0xFFFFFFFFu; })},
      {"directory in the header", with([](VelaArchiveHeader* h) { h->directory_offset = 0; })},
      {"empty directory", with([](VelaArchiveHeader* h) { h->directory_size = 0; })},
      {"directory cut short", with([](VelaArchiveHeader* h) { h->directory_size -= 1; })},
      {"directory garbage", garbage_directory},
  };
  // For each damaged file, Open must return E_FAIL and leave the archive closed, and a later entry
  // lookup on it must fail rather than use stale state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref_ptr<VelaArchive2> archive(new VelaArchive2());
    EXPECT_EQ(archive->Open(archive_test::MemoryOf(c.file).get()), E_FAIL);
    EXPECT_FALSE(archive->IsOpen());
    EXPECT_FALSE(OpenEntry(archive.get(), "b.txt"));
  }
}

TEST_F(MalformedArchiveTest, TheOlderMagicIsAccepted) {
  VelaArchiveHeader header = header_;
  // Only the header's format changes, so the directory and entries are the same as in the
  // undamaged file.
  header.format = VelaArchiveFormat::k20;
  ref_ptr<VelaArchive2> archive = OpenBytes(WithHeader(file_, header));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->GetFormat(), VelaArchiveFormat::k20);
  EXPECT_TRUE(OpenEntry(archive.get(), "B.TXT"));  // names are then taken as written
  EXPECT_FALSE(OpenEntry(archive.get(), "b.txt"));
}

TEST_F(MalformedArchiveTest, BadRecordsFailToOpenTheirEntry) {
  const uint32_t size = static_cast<uint32_t>(file_.size());
  struct Case {
    const char* name;
    Bytes file;
  };
  ref_ptr<IGCDBNode> wrong_type = Directory();
  // Replaces the record's binary value with a number, so the entry's value has the wrong type.
  wrong_type->GetLong("BG/A.BIN")->Set(1);
  ref_ptr<IGCDBNode> short_record = Directory();
  short_record->GetBinary("BG/A.BIN")->SetData("0123456789", 10);
  const Case cases[] = {
      {"size past the end", WithRecord([&](VelaArchiveRecord* r) { r->size = size; })},
      {"offset past the end", WithRecord([&](VelaArchiveRecord* r) { r->offset = size; })},
      {"offset + size wrap 32 bits", WithRecord([](VelaArchiveRecord* r) {
         // 0xFFFFFFF0 + 0x20 is 0x1_0000_0010, which wraps to 0x10, inside the file, if added in
         // 32 bits.
         r->offset = 0xFFFFFFF0u;
         r->size = 0x20;
       })},
      {"huge size", WithRecord([](VelaArchiveRecord* r) { r->size = 0xFFFFFFFFu; })},
      {"not a binary value", WithDirectory(wrong_type.get())},
      {"record too short", WithDirectory(short_record.get())},
  };
  // Each damaged record must still let the archive open. Only the entry it describes is refused,
  // so the checks happen when an entry is opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref_ptr<VelaArchive2> archive = OpenBytes(c.file);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(OpenEntry(archive.get(), "bg/a.bin"));
    EXPECT_TRUE(OpenEntry(archive.get(), "b.txt"));  // the other entry is fine
  }
}

TEST_F(MalformedArchiveTest, ACutFileReadsShortWithoutOverrunning) {
  stream_test::TempDir dir;
  std::filesystem::path path = dir.Path() / "cut.arc";
  // The archive reads from a real file here, because the file must shrink on disk after the
  // archive has opened it.
  stream_test::WriteFileBytes(path, file_);
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ASSERT_TRUE(file->Open(path.c_str(), "rb"));
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  ASSERT_EQ(archive->Open(file.get()), S_OK);
  // The file shrinks after the archive was opened: in the second chunk.
  std::filesystem::resize_file(path, kVelaArchiveHeaderSize + kVelaArchiveChunkSize + 2);
  ref_ptr<IGStream> entry = OpenEntry(archive.get(), "bg/a.bin");
  ASSERT_TRUE(entry);
  Bytes got(entry->GetSize());
  // The read stops at the file's new end and returns the bytes that remain; the next read gives
  // nothing and does not run past the end.
  EXPECT_EQ(entry->Read(got.data(), entry->GetSize()), kVelaArchiveChunkSize + 2);
  EXPECT_EQ(entry->Read(got.data(), entry->GetSize()), 0u);
}

// A secure module that misbehaves on demand: a length-keeping XOR cipher
// whose Decrypt can cut its output short or fail, and whose key maker or
// Encrypt can fail.
enum class FakeMode { kGood, kShortDecrypt, kFailDecrypt, kFailEncrypt, kFailKeys };
// Read by the fake cipher and key maker at each call, so a test can change how a cipher already in
// use behaves halfway through. SetUp and TearDown put it back to kGood so that no mode carries
// into the next test.
FakeMode g_mode = FakeMode::kGood;

class FakeCipher final : public VelaTracked<IGSecure> {
 public:
  explicit FakeCipher(uint8_t mask) : mask_(mask) {}
  VelaResult Encrypt(IGBuffer* input, IGBuffer** output) override {
    return g_mode == FakeMode::kFailEncrypt ? E_FAIL : Xor(input, output, input->GetSize());
  }
  VelaResult Decrypt(IGBuffer* input, IGBuffer** output) override {
    if (g_mode == FakeMode::kFailDecrypt) return E_FAIL;
    // In kShortDecrypt the output is half the input, rounded down, while the input itself is left
    // whole.
    return Xor(input, output, g_mode == FakeMode::kShortDecrypt ? input->GetSize() / 2 : input->GetSize());
  }

 private:
  // XOR with one mask byte keeps the length and undoes itself, so Encrypt and Decrypt are
  // inverses. The new buffer gets one reference and is handed to the caller through output.
  VelaResult Xor(IGBuffer* input, IGBuffer** output, uint32_t size) {
    auto* made = new VelaBuffer();
    made->AddRef();
    made->Allocate(size);
    for (uint32_t i = 0; i < size; ++i) made->GetPointer()[i] = input->GetPointer()[i] ^ mask_;
    *output = made;
    return S_OK;
  }
  uint8_t mask_;
};

class FakeSecureMng final : public VelaTracked<IGSecureMng> {
 public:
  VelaResult CreateKey(uint8_t* key) override {
    if (g_mode == FakeMode::kFailKeys) return E_FAIL;
    // Every byte of the key is the running count, so the first key is all 1s and the second all
    // 2s; the cipher's mask comes from key[0].
    std::fill(key, key + kVelaSecureKeySize, static_cast<uint8_t>(++made_));
    return S_OK;
  }
  VelaResult CreateCipher(const uint8_t* key, IGSecure** cipher) override {
    *cipher = new FakeCipher(key[0]);
    (*cipher)->AddRef();
    return S_OK;
  }

 private:
  int made_ = 0;
};

class BadSecureModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    g_mode = FakeMode::kGood;
    GetInterfaceMng()->SetSingleton(vela_id::kSecureMng, new FakeSecureMng());
  }
  void TearDown() override { g_mode = FakeMode::kGood; }

  // As a member, the scope is built before SetUp runs, so the storage classes are registered
  // before the fake secure manager is installed.
  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
};

TEST_F(BadSecureModuleTest, CipherOutputCutShortOrFailingNeverOverrunsAReader) {
  const Bytes content = stream_test::RandomBytes(kVelaArchiveChunkSize * 2, 8);
  ref_ptr<VelaArchive2> archive = OpenBytes(archive_test::BuildArchive({{"e", content}}));
  ASSERT_TRUE(archive);  // the archive works with any length-keeping cipher
  ref_ptr<IGStream> entry = OpenEntry(archive.get(), "e");
  ASSERT_TRUE(entry);
  Bytes got(content.size());

  g_mode = FakeMode::kShortDecrypt;  // half of each chunk comes back
  // Read stops at the first chunk that deciphers short and returns only its bytes: half a chunk,
  // out of the two chunks asked for.
  EXPECT_EQ(entry->Read(got.data(), static_cast<uint32_t>(got.size())), kVelaArchiveChunkSize / 2);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + kVelaArchiveChunkSize / 2, content.begin()));

  g_mode = FakeMode::kFailDecrypt;
  // After a failed decipher, seeking back to the second chunk and reading again with kGood
  // succeeds, so a failure does not leave the entry stuck.
  entry->Seek(kVelaArchiveChunkSize);
  EXPECT_EQ(entry->Read(got.data(), 10), 0u);

  g_mode = FakeMode::kGood;
  entry->Seek(kVelaArchiveChunkSize);
  EXPECT_EQ(entry->Read(got.data(), 10), 10u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, content.begin() + kVelaArchiveChunkSize));

  // A fresh archive is built here, and with half the header coming back from the cipher, the
  // unpacked header is refused.
  g_mode = FakeMode::kShortDecrypt;  // the header deciphers short: refused
  EXPECT_FALSE(OpenBytes(archive_test::BuildArchive({{"e", content}})));
}

TEST_F(BadSecureModuleTest, WritingReportsFailuresOfTheModule) {
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  g_mode = FakeMode::kFailKeys;
  // No keys can be made, so creating the archive fails before anything is written.
  EXPECT_EQ(archive->CreateOnStream(out.get()), E_FAIL);

  g_mode = FakeMode::kGood;
  ASSERT_EQ(archive->CreateOnStream(out.get()), S_OK);
  g_mode = FakeMode::kFailEncrypt;
  // With Encrypt failing, an entry with bytes cannot be stored, while an empty one needs no
  // enciphering; Finish fails because it must encipher too.
  EXPECT_EQ(archive->AddMemory("x", "xyz", 3), E_FAIL);
  EXPECT_EQ(archive->AddMemory("empty", "", 0), S_OK);  // nothing to encipher
  EXPECT_EQ(archive->Finish(), E_FAIL);
}

// A source whose size promises two chunks but that gives out after the first.
class ShortSource final : public VelaTracked<IGStream> {
 public:
  uint32_t Read(void* destination, uint32_t count) override {
    // Hands out at most one chunk plus 10 bytes in all, each set to 1, while GetSize claims two
    // chunks, so the writer runs short partway through the second chunk.
    uint32_t got = std::min(count, kVelaArchiveChunkSize + 10 - given_);
    std::fill_n(static_cast<uint8_t*>(destination), got, 1);
    given_ += got;
    return got;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t Seek(uint32_t) override { return 0; }
  uint32_t GetSize() override { return 2 * kVelaArchiveChunkSize; }
  uint32_t Tell() override { return 0; }

 private:
  uint32_t given_ = 0;
};

TEST_F(BadSecureModuleTest, ASourceThatComesUpShortIsNotStored) {
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  ASSERT_EQ(archive->CreateOnStream(out.get()), S_OK);
  ref_ptr<ShortSource> source(new ShortSource());
  // The short source is refused, but the archive stays usable: the next entry and Finish still
  // succeed, and the refused entry leaves no record behind.
  EXPECT_EQ(archive->AddStream("short", source.get(), 0), E_FAIL);
  EXPECT_EQ(archive->AddMemory("ok", "ok", 2), S_OK);
  ASSERT_EQ(archive->Finish(), S_OK);
  out->Seek(0);
  ref_ptr<VelaArchive2> reader(new VelaArchive2());
  ASSERT_EQ(reader->Open(out.get()), S_OK);
  EXPECT_FALSE(OpenEntry(reader.get(), "short"));
  ref_ptr<IGStream> ok = OpenEntry(reader.get(), "ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(stream_test::ReadAll(ok.get()), TextBytes("ok"));
}

}  // namespace
