// Sealed streams: the sealed form, damaged and cut blocks, and sealed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/lzss.h"
#include "storage/mem_stream.h"
#include "storage/seal_stream.h"
#include "storage/stream_support.h"

namespace {

using stream_test::RandomBytes;
using stream_test::ReadAll;
using stream_test::ReadFileBytes;
using stream_test::TempDir;
using stream_test::TextLikeBytes;
using stream_test::WriteFileBytes;

using Bytes = std::vector<uint8_t>;

// "abc" sealed as docs/sealed-format.md lays it out, with a random word of 0.
// Check value (0x61+1)*1 + (0x62+1)*2 + (0x63+1)*3 = 596 = 0x254; size 3; the
// permutation swaps header bytes 4<->13, 5<->10, 6<->15, 7<->8, 9<->12 and
// 11<->14; "abc" substituted is 8F BF AF, three literals under flag 0x07.
const Bytes kSealedAbc = {'V',  'S',  'E',  'L',  0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                          0x02, 0x00, 0x00, 0x54, 0x00, 0x00, 0x07, 0x8F, 0xBF, 0xAF};
// Header bytes that hold the random word once permuted.
constexpr size_t kRandomAt[] = {5, 7, 12, 14};

// New streams are held by ref_ptr, so they go when the last reference does; the file tests rely on
// that to trigger write-back.
ref_ptr<VelaSealStream> NewSealed() { return ref_ptr<VelaSealStream>(new VelaSealStream()); }
ref_ptr<VelaMemStream> NewMemory(const Bytes& bytes = {}) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  // The stream is rewound after writing so that a reader starts at the first byte.
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Seek(0);
  return stream;
}

// A sealed stream holding exactly these bytes.
ref_ptr<VelaSealStream> SealedHolding(const Bytes& content) {
  // A new sealed stream starts as one hundred zeros, so Clear is needed first for it to hold
  // exactly the given content.
  ref_ptr<VelaSealStream> stream = NewSealed();
  stream->Clear();
  stream->Write(content.data(), static_cast<uint32_t>(content.size()));
  return stream;
}

Bytes SealToBytes(const Bytes& content) {
  ref_ptr<VelaMemStream> target = NewMemory();
  uint32_t written = SealedHolding(content)->Seal(target.get());
  Bytes sealed = ReadAll(target.get());
  EXPECT_EQ(written, sealed.size());
  return sealed;
}

// The content a sealed block unseals to, padded as unsealing pads it.
Bytes Padded(Bytes content) {
  // Content shorter than kMinimumSize is extended with zeros; five bytes come back as one hundred.
  if (content.size() < VelaSealStream::kMinimumSize) content.resize(VelaSealStream::kMinimumSize, 0);
  return content;
}

// Unseals bytes into a fresh sealed stream; the stream is returned in *into.
bool UnsealBytes(const Bytes& sealed, ref_ptr<VelaSealStream>* into = nullptr) {
  ref_ptr<VelaSealStream> stream = NewSealed();
  ref_ptr<VelaMemStream> source = NewMemory(sealed);
  // The position is checked for 0 whether Unseal succeeds or fails.
  bool result = stream->Unseal(source.get());
  EXPECT_EQ(stream->Tell(), 0u);
  if (into) *into = stream;
  return result;
}

// ---- the sealed form -------------------------------------------------------

TEST(SealStream, StartsAsOneHundredZeros) {
  // Before any content is written, a sealed stream is one hundred zero bytes at position 0.
  ref_ptr<VelaSealStream> stream = NewSealed();
  EXPECT_EQ(stream->GetSize(), 100u);
  EXPECT_EQ(stream->Tell(), 0u);
  EXPECT_EQ(ReadAll(stream.get()), Bytes(100, 0));
}

TEST(SealStream, FiveBytesComeBackAsOneHundred) {
  ref_ptr<VelaSealStream> unsealed;
  ASSERT_TRUE(UnsealBytes(SealToBytes({1, 2, 3, 4, 5}), &unsealed));
  EXPECT_EQ(ReadAll(unsealed.get()), Padded({1, 2, 3, 4, 5}));
}

// Contents around the stream's block size and large ones, built once; the
// tests are parameterised by index so that their names stay short.
const std::vector<Bytes>& SealContents() {
  // The static vector builds these large inputs once; the sizes straddle 10240 and reach 300000.
  static const std::vector<Bytes> contents = {Bytes{0x42},           Bytes(100, 0),        TextLikeBytes(10239),
                                              RandomBytes(10240),    TextLikeBytes(10241), TextLikeBytes(300000),
                                              RandomBytes(200000, 5)};
  return contents;
}

class SealRoundTrip : public testing::TestWithParam<size_t> {};

TEST_P(SealRoundTrip, UnsealsToTheContent) {
  const Bytes& content = SealContents()[GetParam()];
  ref_ptr<VelaSealStream> unsealed;
  ASSERT_TRUE(UnsealBytes(SealToBytes(content), &unsealed));
  EXPECT_EQ(ReadAll(unsealed.get()), Padded(content));
}

// The range 0 to 7 must match the seven entries of SealContents; adding an entry means widening
// it.
INSTANTIATE_TEST_SUITE_P(Contents, SealRoundTrip, testing::Range<size_t>(0, 7),
                         [](const testing::TestParamInfo<size_t>& info) {
                           // Names read like case3_10240_bytes: the index followed by the content
                           // size.
                           return "case" + std::to_string(info.index) + "_" +
                                  std::to_string(SealContents()[info.param].size()) + "_bytes";
                         });

TEST(SealStream, UnsealsTheDocumentedForm) {
  ref_ptr<VelaSealStream> unsealed;
  ASSERT_TRUE(UnsealBytes(kSealedAbc, &unsealed));
  EXPECT_EQ(ReadAll(unsealed.get()), Padded({'a', 'b', 'c'}));
}

TEST(SealStream, SealsTheDocumentedForm) {
  Bytes sealed = SealToBytes({'a', 'b', 'c'});
  ASSERT_EQ(sealed.size(), kSealedAbc.size());
  // Sealing picks a new random word each time, so those four header bytes are zeroed before
  // comparing with the form built using 0.
  for (size_t at : kRandomAt) sealed[at] = 0;
  EXPECT_EQ(sealed, kSealedAbc);
}

TEST(SealStream, SealingLeavesThePositionAndEmptyContentSealsToNothing) {
  ref_ptr<VelaSealStream> stream = SealedHolding(TextLikeBytes(500));
  stream->Seek(123);
  ref_ptr<VelaMemStream> target = NewMemory();
  EXPECT_GT(stream->Seal(target.get()), 0u);
  EXPECT_EQ(stream->Tell(), 123u);

  stream->Clear();
  ref_ptr<VelaMemStream> nothing = NewMemory();
  EXPECT_EQ(stream->Seal(nothing.get()), 0u);
  EXPECT_EQ(nothing->GetSize(), 0u);
}

TEST(SealStream, LeavesTheSourceJustAfterTheBlock) {
  // The sealed block is framed by four bytes on each side, and unsealing starts at offset 4.
  Bytes sealed = SealToBytes(TextLikeBytes(5000));
  Bytes around = {'H', 'E', 'A', 'D'};
  around.insert(around.end(), sealed.begin(), sealed.end());
  around.insert(around.end(), {'T', 'A', 'I', 'L'});
  ref_ptr<VelaMemStream> source = NewMemory(around);
  source->Seek(4);
  ref_ptr<VelaSealStream> stream = NewSealed();
  // Trailing bytes are not part of the block: decoding stops at its size.
  ASSERT_TRUE(stream->Unseal(source.get()));
  // The source is left just past the block, with "TAIL" still unread.
  EXPECT_EQ(source->Tell(), 4 + sealed.size());
  EXPECT_EQ(ReadAll(stream.get()), TextLikeBytes(5000));
}

// ---- damaged blocks -----------------------------------------------------------

// A failed unseal leaves one hundred zeros at position 0.
void ExpectRejected(const Bytes& sealed, const std::string& what) {
  // A rejected unseal must leave one hundred zeros, not partly decoded content.
  ref_ptr<VelaSealStream> stream;
  EXPECT_FALSE(UnsealBytes(sealed, &stream)) << what;
  EXPECT_EQ(ReadAll(stream.get()), Bytes(100, 0)) << what;
}

TEST(SealStreamDamage, CheckValueMismatchIsRejected) {
  Bytes sealed = kSealedAbc;
  sealed[13] ^= 0x01;  // the check value's low byte
  ExpectRejected(sealed, "check value");
}

TEST(SealStreamDamage, ChangedDataNeverUnsealsToOtherContent) {
  const Bytes content = TextLikeBytes(300);
  const Bytes good = SealToBytes(content);
  int rejected = 0;
  // Each byte after the header has bit 0x20 flipped in turn. Every result is either rejected and
  // reset to zeros, or decodes to the original content.
  for (size_t at = VelaSealStream::kHeaderSize; at < good.size(); ++at) {
    Bytes bad = good;
    bad[at] ^= 0x20;
    ref_ptr<VelaSealStream> stream;
    // A changed match position may point at equal text and decode the same.
    if (UnsealBytes(bad, &stream)) {
      EXPECT_EQ(ReadAll(stream.get()), Padded(content)) << "byte " << at;
    } else {
      EXPECT_EQ(ReadAll(stream.get()), Bytes(100, 0)) << "byte " << at;
      ++rejected;
    }
  }
  // More than half of the flipped bytes must be rejected outright.
  EXPECT_GT(rejected, static_cast<int>(good.size() - VelaSealStream::kHeaderSize) / 2);
}

TEST(SealStreamDamage, CutBlocksAreRejected) {
  const Bytes good = SealToBytes(TextLikeBytes(3000));
  // The kept lengths lie around the 16-byte header: none of it, part of it, all of it, one data
  // byte, and all but the last byte.
  for (size_t keep : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, good.size() - 1})
    ExpectRejected(Bytes(good.begin(), good.begin() + keep), "kept " + std::to_string(keep));
}

TEST(SealStreamDamage, SizesTheDataCannotHoldAreRejected) {
  Bytes sealed = kSealedAbc;  // four encoded bytes hold at most 33 decoded ones
  for (uint32_t size : {34u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    // The size's bytes 0 to 3 sit at 9, 4, 11 and 6 once permuted.
    sealed[9] = static_cast<uint8_t>(size);
    sealed[4] = static_cast<uint8_t>(size >> 8);
    sealed[11] = static_cast<uint8_t>(size >> 16);
    sealed[6] = static_cast<uint8_t>(size >> 24);
    ExpectRejected(sealed, "size " + std::to_string(size));
  }
}

TEST(SealStreamDamage, NoSourceIsRejected) {
  ref_ptr<VelaSealStream> stream = NewSealed();
  // A null source gives false.
  EXPECT_FALSE(stream->Unseal(nullptr));
}

// ---- sealed files ---------------------------------------------------------------

class SealFile : public testing::Test {
 protected:
  // The files in the folder, by name.
  std::vector<std::string> Listing() const {
    // Lists the temporary folder, so a test can check that no extra or temporary file was left
    // behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  Bytes ContentOf(const std::string& path) {
    // Opens read-only, so reading the content cannot write the file back.
    ref_ptr<VelaSealStream> stream = NewSealed();
    EXPECT_TRUE(stream->OpenSealed(path.c_str(), true)) << path;
    return ReadAll(stream.get());
  }

  TempDir dir_;
  // Declared after dir_ so that dir_ exists when this path is built from it.
  const std::string path_ = dir_.File("data0000.sav");
};

TEST_F(SealFile, SealsToAFileAndOpensItAgain) {
  Bytes content = TextLikeBytes(20000);
  // The returned count must equal the file's length on disk.
  uint32_t written = SealedHolding(content)->SealToFile(path_.c_str());
  EXPECT_EQ(written, ReadFileBytes(path_).size());
  EXPECT_EQ(ContentOf(path_), content);
  EXPECT_EQ(Listing(), std::vector<std::string>{"data0000.sav"});  // no temporary file left
}

TEST_F(SealFile, ReplacesAnExistingFileWhole) {
  // The file starts with 100000 random bytes and must be replaced whole by the much shorter sealed
  // form.
  WriteFileBytes(path_, RandomBytes(100000));
  ASSERT_GT(SealedHolding({1, 2, 3})->SealToFile(path_.c_str()), 0u);
  EXPECT_EQ(ContentOf(path_), Padded({1, 2, 3}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"data0000.sav"});
}

TEST_F(SealFile, FailingToWriteReportsZero) {
  const std::string nowhere = dir_.File("missing/data.sav");
  // A missing folder and an empty path both give 0.
  EXPECT_EQ(SealedHolding({1})->SealToFile(nowhere.c_str()), 0u);
  EXPECT_EQ(SealedHolding({1})->SealToFile(""), 0u);
  // Neither failed write leaves any file in the folder.
  EXPECT_TRUE(Listing().empty());
}

// Nothing to seal (an emptied stream) writes nothing: the file there stays.
TEST_F(SealFile, AnEmptyResultIsNeverWritten) {
  // The existing file must keep these exact bytes.
  Bytes before = RandomBytes(500);
  WriteFileBytes(path_, before);
  ref_ptr<VelaSealStream> empty = NewSealed();
  empty->Clear();
  EXPECT_EQ(empty->SealToFile(path_.c_str()), 0u);
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"data0000.sav"});
}

TEST_F(SealFile, MissingFileFailsOnlyWhenReadOnlyAndBindsNothing) {
  {
    ref_ptr<VelaSealStream> stream = NewSealed();
    // A missing file fails to open read-only but opens for writing; the writable stream writes
    // nothing when it goes, so no file appears.
    EXPECT_FALSE(stream->OpenSealed(path_.c_str(), true));
    EXPECT_TRUE(stream->OpenSealed(path_.c_str(), false));
  }
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SealFile, BoundStreamWritesItselfBackWhenItGoes) {
  // Gives the file the sealed content {1, 2, 3} first.
  SealedHolding({1, 2, 3})->SealToFile(path_.c_str());
  {
    ref_ptr<VelaSealStream> stream = NewSealed();
    ASSERT_TRUE(stream->OpenSealed(path_.c_str(), false));
    stream->Seek(0);
    const uint8_t changed = 9;
    // Only the in-memory content changes here; the write-back happens when the stream goes at the
    // closing brace.
    stream->Write(&changed, 1);
  }
  EXPECT_EQ(ContentOf(path_), Padded({9, 2, 3}));
}

TEST_F(SealFile, ReadOnlyStreamDoesNotWriteBack) {
  SealedHolding({1, 2, 3})->SealToFile(path_.c_str());
  const Bytes before = ReadFileBytes(path_);
  {
    ref_ptr<VelaSealStream> stream = NewSealed();
    ASSERT_TRUE(stream->OpenSealed(path_.c_str(), true));
    const uint8_t changed = 9;
    // The change stays in memory because the stream was opened read-only.
    stream->Write(&changed, 1);
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(SealFile, DamagedFileIsNotBoundSoItIsNeverOverwritten) {
  SealedHolding(TextLikeBytes(400))->SealToFile(path_.c_str());
  Bytes damaged = ReadFileBytes(path_);
  damaged.back() ^= 0xFF;
  WriteFileBytes(path_, damaged);
  {
    ref_ptr<VelaSealStream> stream = NewSealed();
    // A damaged file does not open, so the stream is not bound to it. The write below therefore
    // never reaches the file.
    EXPECT_FALSE(stream->OpenSealed(path_.c_str(), false));
    const uint8_t changed = 9;
    stream->Write(&changed, 1);
  }
  EXPECT_EQ(ReadFileBytes(path_), damaged);
}

TEST_F(SealFile, OpeningAnotherFileSealsTheBoundOneFirst) {
  const std::string other = dir_.File("other.sav");
  SealedHolding({1})->SealToFile(path_.c_str());
  SealedHolding({2})->SealToFile(other.c_str());
  ref_ptr<VelaSealStream> stream = NewSealed();
  ASSERT_TRUE(stream->OpenSealed(path_.c_str(), false));
  const uint8_t changed = 5;
  stream->Write(&changed, 1);
  // Opening other first seals the changed content back to path_, then loads other's content.
  ASSERT_TRUE(stream->OpenSealed(other.c_str(), true));
  EXPECT_EQ(ContentOf(path_), Padded({5}));
  EXPECT_EQ(ReadAll(stream.get()), Padded({2}));
}

}  // namespace
