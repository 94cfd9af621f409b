// The save file format: the header and its check value, the parts written
// and read back, and sizes that a file cannot hold refused before use.
#include "storage/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/crc32.h"
#include "storage/archive_support.h"
#include "storage/cdb_node.h"

namespace {

using archive_test::Bytes;
using archive_test::MemoryOf;

// Written into every save by Build and required by Read, so both sides agree on the application.
constexpr char kApp[] = "TestGame";

class SaveFileTest : public archive_test::SecureFixture {
 protected:
  // A save with a small description, a 3 x 2 thumbnail and a state tree.
  Bytes Build(std::string_view kind = "SaveData", bool thumbnail = true) {
    // The save has a small description, a state tree saved to a buffer, and an optional 3 × 2
    // thumbnail.
    ref_ptr<VelaCDBNode> description(new VelaCDBNode());
    description->GetString("page/text/text")->Set("hello");
    ref_ptr<VelaCDBNode> state(new VelaCDBNode());
    state->GetLong("sequence/0/lineno")->Set(12);
    state->GetString("sequence/0/label")->Set("start");
    state->GetString("local/flags/name")->Set(std::string(300, 'a'));
    IGBuffer* form = nullptr;
    uint32_t size = state->SaveToBuffer(&form);
    // held keeps the buffer alive while parts.state_form points into it, until the file has been
    // built.
    ref_ptr<IGBuffer> held = ref_ptr<IGBuffer>::Adopt(form);
    VelaSaveThumbnail pixels{3, 2, Bytes(24)};
    for (size_t i = 0; i < pixels.pixels.size(); ++i) pixels.pixels[i] = static_cast<uint8_t>(i * 7);
    VelaSaveParts parts;
    parts.app_name = kApp;
    parts.kind = kind;
    parts.description = description.get();
    parts.state_form = held->GetPointer();
    parts.state_form_size = size;
    parts.thumbnail = thumbnail ? &pixels : nullptr;
    Bytes file;
    EXPECT_TRUE(VelaBuildSaveFile(parts, VelaGetSecureMng().get(), &file));
    return file;
  }

  static bool Read(const Bytes& file, uint32_t parts, VelaSaveContents* contents) {
    return VelaReadSaveFile(MemoryOf(file).get(), kApp, parts, VelaGetSecureMng().get(), contents);
  }

  // Writes a header field and mends the check values that cover it, so
  // that only the size checks can refuse the file.
  static Bytes WithField(Bytes file, uint32_t offset, uint32_t value) {
    // Writes the field, then recomputes the check value over the header, description and
    // thumbnail. The value goes into the four bytes 8 from the end, so only the size checks can
    // refuse the file.
    vela_bytes::WriteLE32(file.data() + offset, value);
    VelaSaveHeader header;
    // A header that no longer unpacks is returned as written, with no check value rewritten.
    if (!VelaUnpackSaveHeader(file.data(), &header)) return file;
    uint64_t info = uint64_t{kVelaSaveHeaderSize} + header.description_size + header.ThumbnailBytes();
    // The sum is done in 64 bits, so huge sizes cannot wrap. When the covered range would not fit
    // the file, the old check value is left in place.
    if (info + 8 <= file.size()) {
      uint32_t crc = vela_bytes::Crc32(file.data(), info);
      vela_bytes::WriteLE32(file.data() + file.size() - 8, crc);
    }
    return file;
  }
};

TEST_F(SaveFileTest, PartsComeBackAsWritten) {
  Bytes file = Build("history");
  VelaSaveContents contents;
  ASSERT_TRUE(Read(file, kVelaSaveReadDescription | kVelaSaveReadThumbnail | kVelaSaveReadState, &contents));
  // The file opens with this fixed 20-byte text.
  EXPECT_EQ(std::memcmp(file.data(), "SAVEDATA_Ver_2.00 \r\n", 20), 0);
  EXPECT_EQ(contents.header.app_name, kApp);
  EXPECT_EQ(contents.header.kind, "history");
  EXPECT_EQ(contents.header.FileSize(), file.size());
  EXPECT_STREQ(contents.description->GetString("page/text/text")->Get(), "hello");
  EXPECT_EQ(contents.thumbnail.width, 3u);
  EXPECT_EQ(contents.thumbnail.height, 2u);
  EXPECT_EQ(contents.thumbnail.pixels[23], 23 * 7);
  EXPECT_EQ(contents.state->GetLong("sequence/0/lineno")->Get(), 12);
  EXPECT_EQ(std::string(contents.state->GetString("local/flags/name")->Get()), std::string(300, 'a'));
  // The keys differ from save to save; the state block is enciphered.
  VelaSaveHeader other;
  ASSERT_TRUE(VelaUnpackSaveHeader(Build().data(), &other));
  // Two saves from the same input get different keys.
  EXPECT_NE(other.keys, contents.header.keys);
  const std::string name = "sequence";
  // "sequence" is a key in the state tree, but it must not appear anywhere in the file's bytes.
  EXPECT_EQ(std::search(file.begin(), file.end(), name.begin(), name.end()), file.end());
}

// Flipping one bit at any of these offsets from 0 to 531 makes the header fail to unpack; the
// check value itself sits at offset 532.
TEST_F(SaveFileTest, TheCheckValueCoversTheFirst532Bytes) {
  Bytes file = Build();
  for (uint32_t at : {0u, 19u, 20u, 275u, 276u, 300u, 531u}) {
    Bytes edited = file;
    edited[at] ^= 0x01;
    VelaSaveHeader header;
    EXPECT_FALSE(VelaUnpackSaveHeader(edited.data(), &header)) << at;
  }
  // Two bytes that trade places change the sum too.
  Bytes swapped = file;
  // Two distinct bytes make the swap a real change; a check value is then computed for swapped.
  swapped[280] = 'X';
  swapped[281] = 'Y';
  Bytes traded = swapped;
  std::swap(traded[280], traded[281]);
  vela_bytes::WriteLE32(swapped.data() + 532, VelaSaveCheckValue(swapped.data()));
  // traded gets swapped's check value. Its failure shows the check value depends on where each
  // byte sits, not only on which bytes occur.
  vela_bytes::WriteLE32(traded.data() + 532, VelaSaveCheckValue(swapped.data()));
  VelaSaveHeader header;
  EXPECT_TRUE(VelaUnpackSaveHeader(swapped.data(), &header));
  EXPECT_FALSE(VelaUnpackSaveHeader(traded.data(), &header));
}

TEST_F(SaveFileTest, AnotherApplicationsSaveIsRefused) {
  Bytes file = Build();
  VelaSaveHeader header;
  EXPECT_TRUE(VelaReadSaveHeader(MemoryOf(file).get(), kApp, &header));
  // The application name must match in full: a longer name and a shorter prefix of it are both
  // refused.
  EXPECT_FALSE(VelaReadSaveHeader(MemoryOf(file).get(), "TestGame2", &header));
  EXPECT_FALSE(VelaReadSaveHeader(MemoryOf(file).get(), "TestGam", &header));
  VelaSaveContents contents;
  EXPECT_FALSE(
      VelaReadSaveFile(MemoryOf(file).get(), "Other", kVelaSaveReadState, VelaGetSecureMng().get(), &contents));
}

// Sizes are checked against the file in 64-bit arithmetic before anything
// is allocated or read; a thumbnail of 65536 x 16384 pixels would need
// 2^32 bytes, which 32-bit arithmetic takes for 0.
TEST_F(SaveFileTest, SizesTheFileCannotHoldAreRefused) {
  // Built without a thumbnail, so the thumbnail cases control its size entirely.
  const Bytes file = Build("SaveData", false);
  VelaSaveHeader header;
  ASSERT_TRUE(VelaUnpackSaveHeader(file.data(), &header));
  const struct Case {
    const char* what;
    uint32_t offset;
    uint32_t value;
  } cases[] = {
      {"a thumbnail of 2^32 bytes", 612, 65536},
      {"a width without a height", 612, 4},
      {"a description beyond the file", 608, header.description_size + 1000},
      {"a huge description", 608, 0xFFFFFFF0u},
      {"a state block beyond the file", 540, header.stored_size + 1},
      {"an empty state block", 540, 0},
      {"a state larger than its block could decode to", 536, header.stored_size * 9},
      {"an empty state", 536, 0},
      {"a state one byte off", 536, header.state_size + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes edited = WithField(file, c.offset, c.value);
    // For the thumbnail cases the height at 616 is written too. 65536 × 16384 pixels at 4 bytes
    // each is 2^32 bytes, and a width of 4 with height 0 makes the other case.
    if (c.offset == 612) edited = WithField(edited, 616, c.value == 65536 ? 16384 : 0);
    VelaSaveContents contents;
    EXPECT_FALSE(Read(edited, kVelaSaveReadDescription | kVelaSaveReadThumbnail | kVelaSaveReadState, &contents));
  }
}

// Every proper prefix of a valid file, down to 0 bytes, must be refused even when only the state
// is asked for.
TEST_F(SaveFileTest, EveryShorterFileIsRefused) {
  const Bytes file = Build();
  for (size_t size = 0; size < file.size(); ++size) {
    VelaSaveContents contents;
    ASSERT_FALSE(
        Read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)), kVelaSaveReadState, &contents))
        << size;
  }
}

// The 400- and 300-character texts are cut to 255 characters when the header is packed. A read
// that expects the full 400-character name is still accepted.
TEST_F(SaveFileTest, TextsLongerThanTheirFieldsAreCut) {
  VelaSaveHeader header;
  header.app_name = std::string(400, 'n');
  header.kind = std::string(300, 'k');
  Bytes bytes(kVelaSaveHeaderSize);
  VelaPackSaveHeader(header, bytes.data());
  VelaSaveHeader read;
  ASSERT_TRUE(VelaUnpackSaveHeader(bytes.data(), &read));
  EXPECT_EQ(read.app_name, std::string(255, 'n'));
  EXPECT_EQ(read.kind, std::string(255, 'k'));
  EXPECT_TRUE(VelaReadSaveHeader(MemoryOf(bytes).get(), std::string(400, 'n'), &read));
}

}  // namespace
