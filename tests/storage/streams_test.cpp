// Memory streams (growable and fixed) and file streams.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/file_stream.h"
#include "storage/mem_stream.h"
#include "storage/stream_support.h"

namespace {

using stream_test::RandomBytes;
using stream_test::ReadAll;
using stream_test::ReadFileBytes;
using stream_test::TempDir;
using stream_test::WriteFileBytes;

// Test sizes sit around the block size so that writes and reads cross block boundaries.
constexpr uint32_t kBlock = VelaMemStream::kBlockSize;

// A default-constructed stream is growable and starts empty.
ref_ptr<VelaMemStream> NewGrowable() { return ref_ptr<VelaMemStream>(new VelaMemStream()); }

// ---- growable memory streams ----------------------------------------------

class MemStreamRoundTrip : public testing::TestWithParam<uint32_t> {};

TEST_P(MemStreamRoundTrip, ReadsBackWhatWasWrittenInOddPieces) {
  const uint32_t size = GetParam();
  std::vector<uint8_t> bytes = RandomBytes(size);
  ref_ptr<VelaMemStream> stream = NewGrowable();
  // Pieces that do not line up with the blocks.
  for (uint32_t done = 0; done < size;) {
    uint32_t piece = std::min<uint32_t>(size - done, 7777);
    ASSERT_EQ(stream->Write(bytes.data() + done, piece), piece);
    done += piece;
  }
  EXPECT_EQ(stream->GetSize(), size);
  // After writing, the position sits at the end of the data.
  EXPECT_EQ(stream->Tell(), size);

  stream->Seek(0);
  std::vector<uint8_t> back(size);
  for (uint32_t done = 0; done < size;) {
    // Read pieces differ from the 7777-byte write pieces, so reads split at other offsets than the
    // writes did.
    uint32_t piece = std::min<uint32_t>(size - done, 4099);
    ASSERT_EQ(stream->Read(back.data() + done, piece), piece);
    done += piece;
  }
  EXPECT_EQ(back, bytes);
  uint8_t extra = 0;
  // At the end a read transfers nothing rather than failing.
  EXPECT_EQ(stream->Read(&extra, 1), 0u);
}

// Sizes cover empty, one byte, one short of a block, exactly a block, one over, several blocks
// plus a tail, and 1u << 20 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, MemStreamRoundTrip,
                         testing::Values(0u, 1u, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7, 1u << 20));

TEST(MemStream, WritingPastTheEndFillsTheGapWithZeros) {
  ref_ptr<VelaMemStream> stream = NewGrowable();
  EXPECT_EQ(stream->Seek(30000), 0u);
  const uint8_t one = 0xAB;
  EXPECT_EQ(stream->Write(&one, 1), 1u);
  // Writing at position 30000 grows the size to 30001; the skipped bytes read back as zeros.
  EXPECT_EQ(stream->GetSize(), 30001u);
  std::vector<uint8_t> bytes = ReadAll(stream.get());
  ASSERT_EQ(bytes.size(), 30001u);
  EXPECT_EQ(bytes.back(), 0xAB);
  bytes.pop_back();
  EXPECT_EQ(bytes, std::vector<uint8_t>(30000, 0));
}

TEST(MemStream, OverwritingInsideKeepsTheSize) {
  ref_ptr<VelaMemStream> stream = NewGrowable();
  std::vector<uint8_t> bytes = RandomBytes(2 * kBlock);
  stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const uint8_t patch[4] = {1, 2, 3, 4};
  stream->Seek(kBlock - 2);  // across the block boundary
  EXPECT_EQ(stream->Write(patch, 4), 4u);
  // The patch lies inside existing data, so the size stays at two blocks.
  EXPECT_EQ(stream->GetSize(), 2 * kBlock);
  std::memcpy(bytes.data() + kBlock - 2, patch, 4);
  EXPECT_EQ(ReadAll(stream.get()), bytes);
}

TEST(MemStream, ReadsAtOrPastTheEndTransferNothing) {
  ref_ptr<VelaMemStream> stream = NewGrowable();
  std::vector<uint8_t> bytes = RandomBytes(100);
  stream->Write(bytes.data(), 100);
  uint8_t buffer[200];
  stream->Seek(90);
  // Only 10 bytes remain after position 90, so the read is short and leaves the position at the
  // end.
  EXPECT_EQ(stream->Read(buffer, 200), 10u);
  EXPECT_EQ(stream->Tell(), 100u);
  // A position at or past the end is kept as set, even far beyond, and reads there return nothing.
  for (uint32_t position : {100u, 101u, 5000000u}) {
    stream->Seek(position);
    EXPECT_EQ(stream->Read(buffer, 200), 0u) << position;
    EXPECT_EQ(stream->Tell(), position);
  }
}

TEST(MemStream, ClearEmptiesTheStream) {
  ref_ptr<VelaMemStream> stream = NewGrowable();
  std::vector<uint8_t> bytes = RandomBytes(kBlock + 5);
  stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Clear();
  EXPECT_EQ(stream->GetSize(), 0u);
  EXPECT_EQ(stream->Tell(), 0u);
  stream->Seek(kBlock);  // bytes written before must not come back
  const uint8_t one = 1;
  stream->Write(&one, 1);
  // The whole first block must read as zeros after Clear.
  std::vector<uint8_t> expected(kBlock + 1, 0);
  expected.back() = 1;
  EXPECT_EQ(ReadAll(stream.get()), expected);
}

// ---- fixed memory streams ---------------------------------------------------

TEST(FixedMemStream, ReadsTheCallersMemoryInPlace) {
  std::vector<uint8_t> memory = RandomBytes(2 * kBlock + 1);
  // Built from a pointer and a size, the stream is fixed over that memory.
  ref_ptr<VelaMemStream> stream(new VelaMemStream(memory.data(), static_cast<uint32_t>(memory.size())));
  EXPECT_TRUE(stream->IsFixed());
  EXPECT_EQ(stream->GetSize(), memory.size());
  memory[kBlock + 3] ^= 0xFF;  // not a copy: a later change is seen
  EXPECT_EQ(ReadAll(stream.get()), memory);
}

TEST(FixedMemStream, WritesAreCutAtTheSize) {
  std::vector<uint8_t> memory(10, 0);
  ref_ptr<VelaMemStream> stream(new VelaMemStream(memory.data(), 10));
  std::vector<uint8_t> source(20, 0x5A);
  stream->Seek(5);
  // Only 5 bytes fit between position 5 and the size of 10, and they go straight into the caller's
  // vector.
  EXPECT_EQ(stream->Write(source.data(), 20), 5u);
  EXPECT_EQ(stream->GetSize(), 10u);
  EXPECT_EQ(stream->Tell(), 10u);
  EXPECT_EQ(memory, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
  stream->Seek(12);
  // Past the end of a fixed stream nothing is written and the size does not grow.
  EXPECT_EQ(stream->Write(source.data(), 1), 0u);
  EXPECT_EQ(stream->GetSize(), 10u);
}

TEST(FixedMemStream, ClearMakesItGrowable) {
  std::vector<uint8_t> memory(10, 7);
  ref_ptr<VelaMemStream> stream(new VelaMemStream(memory.data(), 10));
  // Clear lets go of the caller's memory and turns the stream growable.
  stream->Clear();
  EXPECT_FALSE(stream->IsFixed());
  std::vector<uint8_t> bytes = RandomBytes(50);
  EXPECT_EQ(stream->Write(bytes.data(), 50), 50u);
  EXPECT_EQ(ReadAll(stream.get()), bytes);
  EXPECT_EQ(memory, std::vector<uint8_t>(10, 7));  // the caller's memory is left alone
}

TEST(FixedMemStream, EmptyMemoryHoldsNothing) {
  // A null pointer with size 0 gives a stream that holds no byte at all.
  ref_ptr<VelaMemStream> stream(new VelaMemStream(nullptr, 0));
  uint8_t byte = 1;
  EXPECT_EQ(stream->Write(&byte, 1), 0u);
  EXPECT_EQ(stream->Read(&byte, 1), 0u);
  EXPECT_EQ(stream->GetSize(), 0u);
}

// ---- file streams -------------------------------------------------------------

class FileStreamTest : public testing::Test {
 protected:
  // Each test gets a fresh file stream and a temporary folder of its own.
  ref_ptr<VelaFileStream> stream_{new VelaFileStream()};
  TempDir dir_;
};

TEST_F(FileStreamTest, WritesAndReadsAFile) {
  std::vector<uint8_t> bytes = RandomBytes(3 * kBlock);
  const std::string path = dir_.File("data.bin");
  ASSERT_TRUE(stream_->Open(path.c_str(), "wb"));
  // While open, GetPath returns the path as passed; after Close it returns "".
  EXPECT_STREQ(stream_->GetPath(), path.c_str());
  EXPECT_EQ(stream_->Write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  stream_->Close();
  EXPECT_STREQ(stream_->GetPath(), "");
  EXPECT_EQ(ReadFileBytes(path), bytes);

  ASSERT_TRUE(stream_->Open(path.c_str(), "rb"));
  EXPECT_EQ(stream_->Seek(1000), 1000u);
  EXPECT_EQ(stream_->GetSize(), bytes.size());
  EXPECT_EQ(stream_->Tell(), 1000u);  // measuring the size keeps the position
  uint8_t piece[16];
  EXPECT_EQ(stream_->Read(piece, 16), 16u);
  EXPECT_EQ(std::vector<uint8_t>(piece, piece + 16), std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 1016));
  stream_->Seek(static_cast<uint32_t>(bytes.size()) - 4);
  // Only 4 bytes remain before the end, so the read is short.
  EXPECT_EQ(stream_->Read(piece, 16), 4u);
}

TEST_F(FileStreamTest, FailsWithoutAFile) {
  // An empty name, a null name and a missing file all fail, and afterwards every operation returns
  // 0.
  EXPECT_FALSE(stream_->Open("", "rb"));
  EXPECT_FALSE(stream_->Open(nullptr, "rb"));
  EXPECT_FALSE(stream_->Open(dir_.File("missing.bin").c_str(), "rb"));
  EXPECT_STREQ(stream_->GetPath(), "");
  uint8_t byte = 0;
  EXPECT_EQ(stream_->Read(&byte, 1), 0u);
  EXPECT_EQ(stream_->Write(&byte, 1), 0u);
  EXPECT_EQ(stream_->Seek(5), 0u);
  EXPECT_EQ(stream_->GetSize(), 0u);
  EXPECT_EQ(stream_->Tell(), 0u);
}

TEST_F(FileStreamTest, OpeningAgainClosesTheFirstFile) {
  const std::string first = dir_.File("first.bin");
  const std::string second = dir_.File("second.bin");
  WriteFileBytes(second, {9, 8, 7});
  ASSERT_TRUE(stream_->Open(first.c_str(), "wb"));
  const uint8_t byte = 1;
  stream_->Write(&byte, 1);
  // Opening again closes the first file, which flushes the byte written to it.
  ASSERT_TRUE(stream_->Open(second.c_str(), "rb"));
  EXPECT_STREQ(stream_->GetPath(), second.c_str());
  EXPECT_EQ(ReadFileBytes(first), std::vector<uint8_t>{1});  // flushed by the close
  EXPECT_EQ(ReadAll(stream_.get()), (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(FileStreamTest, ProgramPathsBecomeDiskPaths) {
  std::filesystem::create_directory(dir_.Path() / "sub");
  // "\" separates folders; the CP932 name "表示.bin" (whose first character
  // ends in the byte 0x5C) is the UTF-8 name on the disk.
  const std::string program_path = dir_.Path().string() + "\\sub\\" + "表示.bin";
  ASSERT_TRUE(stream_->Open(program_path.c_str(), "wb"));
  // GetPath keeps the program form of the path, backslashes included.
  EXPECT_STREQ(stream_->GetPath(), program_path.c_str());
  stream_->Close();
  // On the disk the backslashes became folders and the name became UTF-8.
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "sub" / "\xE8\xA1\xA8\xE7\xA4\xBA.bin"));
  // VelaDiskPath turns both separators into "/" and converts the name, without taking the 0x5C
  // second byte of the two-byte character for a separator.
  EXPECT_EQ(VelaDiskPath("a\\b/\x95\x5C.txt"), "a/b/\xE8\xA1\xA8.txt");
}

}  // namespace
