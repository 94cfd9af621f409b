// Archives written and read back: entry sizes around the chunk size, random
// seeks, the chunk cache, both formats, the file layout and the header key.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/component/guids.h"
#include "storage/archive_stream.h"
#include "storage/archive_support.h"
#include "storage/classes.h"
#include "storage/file_stream.h"

namespace {

using archive_test::BuildArchive;
using archive_test::Bytes;
using archive_test::OpenBytes;
using archive_test::OpenEntry;
using archive_test::TextBytes;

// Entries are split and enciphered in pieces of this size; sizes and seek positions below are
// picked around its multiples.
constexpr uint32_t kChunk = kVelaArchiveChunkSize;

// Each test here runs with the secure module loaded by the fixture, because opening and creating
// archives fail without it, as the last test shows.
class ArchiveTest : public archive_test::SecureFixture {
 protected:
  // Opens the named entry and reads it to the end; a missing entry fails the expectation and
  // yields empty bytes, so a comparison with the expected content fails too.
  static Bytes ReadEntry(IGArchive* archive, const std::string& name) {
    ref_ptr<IGStream> stream = OpenEntry(archive, name);
    EXPECT_TRUE(stream) << name;
    return stream ? stream_test::ReadAll(stream.get()) : Bytes();
  }
  // Finds the stored name in the archive's CDB index, where each entry is a binary value of
  // exactly kVelaArchiveRecordSize bytes, and unpacks it into offset, size and keys. The name must
  // be given as stored, which in format 21 is upper case ("FIRST" for "first"); a missing name
  // gives a default record after the expectation fails.
  static VelaArchiveRecord Record(IGArchive* archive, const std::string& stored_name) {
    IGCDBNode* raw = nullptr;
    EXPECT_EQ(archive->GetIndex(&raw), S_OK);
    ref_ptr<IGCDBNode> index = ref_ptr<IGCDBNode>::Adopt(raw);
    auto* value = dynamic_cast<IGCDBDataBinary*>(index->FindData(stored_name));
    EXPECT_TRUE(value && value->GetSize() == kVelaArchiveRecordSize) << stored_name;
    return value ? VelaUnpackArchiveRecord(value->GetPointer()) : VelaArchiveRecord();
  }
  // Builds a cipher from the key through the secure manager and runs it over a buffer copy of the
  // bytes with false as the direction, which the chunk test relies on to turn stored bytes back
  // into plain ones.
  static Bytes Decipher(const VelaArchiveKey& key, const Bytes& bytes) {
    ref_ptr<IGSecure> cipher = VelaArchiveMakeCipher(VelaGetSecureMng().get(), key);
    ref_ptr<IGBuffer> buffer(new VelaBuffer());
    buffer->Allocate(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer->GetPointer());
    EXPECT_TRUE(VelaArchiveApplyCipher(cipher.get(), false, &buffer));
    return Bytes(buffer->GetPointer(), buffer->GetPointer() + buffer->GetSize());
  }
};

TEST_F(ArchiveTest, EntriesAroundTheChunkSizeComeBackWhole) {
  // The empty entry, one byte, one short of a chunk, exactly one chunk, one past it, and a third
  // chunk holding a single byte.
  const uint32_t sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 1};
  archive_test::Entries entries;
  for (uint32_t size : sizes)
    entries.push_back({"data/e" + std::to_string(size) + ".bin", stream_test::RandomBytes(size, size + 1)});
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive(entries));
  ASSERT_TRUE(archive);
  for (const auto& [name, bytes] : entries) {
    SCOPED_TRACE(name);
    ref_ptr<IGStream> stream = OpenEntry(archive.get(), name);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), bytes.size());
    EXPECT_EQ(stream_test::ReadAll(stream.get()), bytes);
    uint8_t byte = 0;
    // After ReadAll the position sits at the entry's size, so a further read must return nothing
    // rather than bytes of the next entry.
    EXPECT_EQ(stream->Read(&byte, 1), 0u);  // at the end
  }
}

TEST_F(ArchiveTest, RandomSeeksAcrossChunkBordersReadTheRightBytes) {
  // Two full chunks plus one byte, so positions land in chunk 0, chunk 1 or the one-byte chunk 2.
  const Bytes content = stream_test::RandomBytes(2 * kChunk + 1, 5);
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"big", content}}));
  ref_ptr<IGStream> stream = OpenEntry(archive.get(), "big");
  ASSERT_TRUE(stream);
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    // Positions cluster around the borders, where off-by-one faults live.
    uint32_t border = kChunk * static_cast<uint32_t>(random() % 3);
    // The position runs from 32 before to 31 after the border; at border 0 nothing is subtracted,
    // giving 0..63. The outer min clamps to the size: at border 2 * kChunk, a result up to 2 *
    // kChunk + 31 becomes 2 * kChunk + 1.
    uint32_t position = std::min<uint32_t>(content.size(), border + random() % 64 - std::min<uint32_t>(border, 32));
    // Every fourth round takes a uniform position over 0..size, the end itself included.
    if (i % 4 == 0) position = random() % (content.size() + 1);
    // Every tenth round may ask for up to kChunk + 9 bytes, so one read can span a whole chunk and
    // cross two borders; the others stay under 300.
    uint32_t count = random() % (i % 10 == 0 ? kChunk + 10 : 300);
    EXPECT_EQ(stream->Seek(position), position);
    Bytes got(count);
    got.resize(stream->Read(got.data(), count));
    // Reads stop at the end: at position size - 5 a request for 100 bytes returns 5.
    uint32_t expected = std::min<uint32_t>(count, content.size() - position);
    ASSERT_EQ(got.size(), expected) << "at " << position;
    ASSERT_TRUE(std::equal(got.begin(), got.end(), content.begin() + position)) << "at " << position;
    EXPECT_EQ(stream->Tell(), position + expected);
  }
}

// The first entry's data starts right after the header and the second right after its 3 bytes;
// chunk i of an entry is stored enciphered with key i % 4 of its record, so chunk 4 reuses key 0.
TEST_F(ArchiveTest, ChunksAreEncipheredWithKeyIModFourAtTheRecordedOffset) {
  // Four chunks plus 100 bytes make five chunks, the last short, so the loop covers the key cycle
  // wrapping and a partial chunk.
  const Bytes content = stream_test::RandomBytes(4 * kChunk + 100, 3);
  const Bytes file = BuildArchive({{"first", TextBytes("abc")}, {"bg/many.bin", content}});
  ref_ptr<VelaArchive2> archive = OpenBytes(file);
  ASSERT_TRUE(archive);
  VelaArchiveRecord first = Record(archive.get(), "FIRST");
  EXPECT_EQ(first.offset, kVelaArchiveHeaderSize);
  EXPECT_EQ(first.size, 3u);
  VelaArchiveRecord record = Record(archive.get(), "BG/MANY.BIN");
  EXPECT_EQ(record.offset, kVelaArchiveHeaderSize + 3);
  ASSERT_EQ(record.size, content.size());
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    uint32_t begin = i * kChunk;
    // The last chunk is clamped: begin is 4 * kChunk and end is 4 * kChunk + 100.
    uint32_t end = std::min<uint32_t>(begin + kChunk, content.size());
    Bytes stored(file.begin() + record.offset + begin, file.begin() + record.offset + end);
    // Stored bytes differing from the plain ones shows the chunk is enciphered, not copied.
    EXPECT_NE(stored, Bytes(content.begin() + begin, content.begin() + end));
    EXPECT_EQ(Decipher(record.keys[i % 4], stored), Bytes(content.begin() + begin, content.begin() + end));
  }
}

TEST_F(ArchiveTest, OnlyTouchedChunksAreDecipheredAndAtMostThreeAreKept) {
  const Bytes content = stream_test::RandomBytes(5 * kChunk, 9);
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"e", content}}));
  ref_ptr<IGStream> stream = OpenEntry(archive.get(), "e");
  auto* entry = dynamic_cast<VelaArchiveStream2*>(stream.get());
  ASSERT_TRUE(entry);
  // Opening an entry deciphers nothing yet.
  EXPECT_TRUE(entry->CachedChunks().empty());

  uint8_t byte = 0;
  entry->Seek(3 * kChunk - 1);  // the last byte of chunk 2
  ASSERT_EQ(entry->Read(&byte, 1), 1u);
  EXPECT_EQ(byte, content[3 * kChunk - 1]);
  // A one-byte read deciphers only the chunk holding it.
  EXPECT_EQ(entry->CachedChunks(), std::vector<uint32_t>({2}));

  // CachedChunks lists the most recently used first, with room for three; reading 4, 3, 2, 1, 0 in
  // turn leaves 0, 1, 2.
  for (int chunk = 4; chunk >= 0; --chunk) {  // backwards, chunk by chunk
    Bytes got(kChunk);
    entry->Seek(chunk * kChunk);
    ASSERT_EQ(entry->Read(got.data(), kChunk), kChunk);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin() + chunk * kChunk));
  }
  EXPECT_EQ(entry->CachedChunks(), std::vector<uint32_t>({0, 1, 2}));
  // Chunk 2 is already kept, so nothing is dropped and only the order changes.
  entry->Seek(2 * kChunk);  // a kept chunk moves to the front
  ASSERT_EQ(entry->Read(&byte, 1), 1u);
  EXPECT_EQ(entry->CachedChunks(), std::vector<uint32_t>({2, 0, 1}));
}

// Releasing the archive must leave open entries readable, and interleaved reads of two entries
// over the one memory stream must not disturb each other's positions.
TEST_F(ArchiveTest, EntryStreamsShareTheArchiveStreamAndOutliveTheArchive) {
  const Bytes a = stream_test::RandomBytes(kChunk + 7, 1);
  const Bytes b = stream_test::RandomBytes(3 * kChunk, 2);
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"a", a}, {"b", b}}));
  ref_ptr<IGStream> first = OpenEntry(archive.get(), "a");
  ref_ptr<IGStream> second = OpenEntry(archive.get(), "b");
  archive = nullptr;
  Bytes got_a;
  Bytes got_b;
  // Only the count each Read returns is appended, so reads past an entry's end add nothing.
  for (uint32_t piece = 0; piece < 8; ++piece) {  // interleaved reads
    Bytes part(50000);
    got_a.insert(got_a.end(), part.begin(), part.begin() + first->Read(part.data(), 50000));
    got_b.insert(got_b.end(), part.begin(), part.begin() + second->Read(part.data(), 50000));
  }
  EXPECT_EQ(got_a, a);
  EXPECT_EQ(got_b, b);
}

TEST_F(ArchiveTest, SeekPastTheEndStopsAtTheSizeAndWritesAreRefused) {
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"e", TextBytes("0123456789")}, {"zero", {}}}));
  ref_ptr<IGStream> stream = OpenEntry(archive.get(), "e");
  // Seeking to 1000 clamps to the size 10, and the position follows.
  EXPECT_EQ(stream->Seek(1000), 10u);
  EXPECT_EQ(stream->Tell(), 10u);
  // Entry streams are read-only: a write reports zero bytes.
  EXPECT_EQ(stream->Write("x", 1), 0u);
  ref_ptr<IGStream> zero = OpenEntry(archive.get(), "zero");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->GetSize(), 0u);
  uint8_t byte = 0;
  EXPECT_EQ(zero->Read(&byte, 1), 0u);
}

// In format 21 lookups ignore letter case and take a backslash as a separator.
TEST_F(ArchiveTest, Format21FindsNamesWhateverTheirCase) {
  const std::string kana = "\x83\x61.txt";  // a double-byte character whose trail byte is "a"
  ref_ptr<VelaArchive2> archive =
      OpenBytes(BuildArchive({{"bg/bg01.pgx", TextBytes("bg")}, {"sys/" + kana, TextBytes("kana")}}));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->GetFormat(), VelaArchiveFormat::k21);
  EXPECT_EQ(ReadEntry(archive.get(), "Bg/Bg01.pgx"), TextBytes("bg"));
  // A backslash separator finds the same entry as a slash.
  EXPECT_EQ(ReadEntry(archive.get(), "BG\\BG01.PGX"), TextBytes("bg"));
  // Format 21 stores the name upper-cased.
  EXPECT_EQ(Record(archive.get(), "BG/BG01.PGX").size, 2u);
  // The trail byte keeps its case; the ASCII letters after it do not.
  EXPECT_EQ(Record(archive.get(), "SYS/\x83\x61.TXT").size, 4u);
  EXPECT_EQ(ReadEntry(archive.get(), "sys/" + kana), TextBytes("kana"));
}

// Format 20 stores and finds names exactly as written, so a different case finds nothing.
TEST_F(ArchiveTest, Format20KeepsNamesAsWritten) {
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"bg/bg01.pgx", TextBytes("bg")}}, VelaArchiveFormat::k20));
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->GetFormat(), VelaArchiveFormat::k20);
  EXPECT_EQ(ReadEntry(archive.get(), "bg/bg01.pgx"), TextBytes("bg"));
  EXPECT_FALSE(OpenEntry(archive.get(), "Bg/Bg01.pgx"));
  EXPECT_EQ(Record(archive.get(), "bg/bg01.pgx").size, 2u);
}

// Each folder of a path becomes a node of the index and each file a binary record value under it.
TEST_F(ArchiveTest, TheDirectoryIsACDBTreeOfRecords) {
  ref_ptr<VelaArchive2> archive = OpenBytes(BuildArchive({{"a/b/c.txt", TextBytes("c")}, {"d.txt", {}}}));
  IGCDBNode* raw = nullptr;
  ASSERT_EQ(archive->GetIndex(&raw), S_OK);
  ref_ptr<IGCDBNode> index = ref_ptr<IGCDBNode>::Adopt(raw);
  ASSERT_TRUE(index->FindNode("A/B"));
  EXPECT_EQ(index->FindData("A/B/C.TXT")->GetType(), kCDBTypeBinary);
  EXPECT_EQ(Record(archive.get(), "D.TXT").size, 0u);
  EXPECT_FALSE(OpenEntry(archive.get(), "a/b"));  // a folder is not an entry
  EXPECT_FALSE(OpenEntry(archive.get(), "missing"));
  // An empty name opens nothing.
  EXPECT_FALSE(OpenEntry(archive.get(), ""));
}

// An archive written with another header key opens only for a reader holding that key.
TEST_F(ArchiveTest, TheHeaderKeyMustMatch) {
  VelaArchiveKey other = kVelaArchiveDefaultHeaderKey;
  // Flipping one bit of the first key byte is enough for a different key.
  other[0] ^= 1;
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ref_ptr<VelaArchive2> writer(new VelaArchive2());
  writer->SetHeaderKey(other);
  ASSERT_EQ(writer->CreateOnStream(out.get()), S_OK);
  ASSERT_EQ(writer->AddMemory("x", "x", 1), S_OK);
  ASSERT_EQ(writer->Finish(), S_OK);
  const Bytes file = stream_test::ReadAll(out.get());

  EXPECT_FALSE(OpenBytes(file));  // the built-in key
  ref_ptr<VelaArchive2> reader(new VelaArchive2());
  reader->SetHeaderKey(other);
  EXPECT_EQ(reader->Open(archive_test::MemoryOf(file).get()), S_OK);

  // The process-wide key is what new archive objects start with.
  VelaSetArchiveHeaderKey(other);
  // OpenBytes builds a fresh VelaArchive2, so it picks up the process-wide key just set.
  EXPECT_TRUE(OpenBytes(file));
  // The process-wide key outlives this test, so it is restored for the tests that follow.
  VelaSetArchiveHeaderKey(kVelaArchiveDefaultHeaderKey);
  EXPECT_FALSE(OpenBytes(file));
}

TEST_F(ArchiveTest, AnArchiveCanStartInsideALargerStream) {
  const Bytes archive_bytes = BuildArchive({{"e", TextBytes("inside")}});
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  out->Write("prefix", 6);
  ref_ptr<VelaArchive2> writer(new VelaArchive2());
  ASSERT_EQ(writer->CreateOnStream(out.get()), S_OK);
  ASSERT_EQ(writer->AddMemory("e", "inside", 6), S_OK);
  ASSERT_EQ(writer->Finish(), S_OK);
  // Writing after a 6-byte prefix ends at 6 plus the size of the same archive built alone, so the
  // archive's stored offsets are relative to its own start.
  EXPECT_EQ(out->Tell(), 6 + archive_bytes.size());
  // The reader must be opened at the archive's first byte, not at position 0.
  out->Seek(6);
  ref_ptr<VelaArchive2> reader(new VelaArchive2());
  ASSERT_EQ(reader->Open(out.get()), S_OK);
  EXPECT_EQ(ReadEntry(reader.get(), "e"), TextBytes("inside"));
}

TEST_F(ArchiveTest, CreateWritesAFileThatOpensAgain) {
  stream_test::TempDir dir;
  const Bytes content = stream_test::RandomBytes(kChunk + 3, 4);
  // Built through the class id registered with the interface manager rather than constructed
  // directly.
  ref_ptr<IGArchive> writer = VelaCreate<IGArchive>(vela_id::kArchive2Class);
  ASSERT_TRUE(writer);
  ASSERT_EQ(writer->Create(dir.File("made.arc").c_str()), S_OK);
  ref_ptr<IGStream> source = archive_test::MemoryOf(content);
  source->Seek(3);  // only the rest of the stream is stored
  ASSERT_EQ(writer->AddStream("part", source.get(), 0), S_OK);
  // AddStream leaves the source's position where it was.
  EXPECT_EQ(source->Tell(), 3u);
  ASSERT_EQ(writer->Finish(), S_OK);
  // After Finish the archive is no longer being written, so a second Finish fails.
  EXPECT_EQ(writer->Finish(), E_FAIL);

  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ASSERT_TRUE(file->Open(dir.File("made.arc").c_str(), "rb"));
  ref_ptr<VelaArchive2> reader(new VelaArchive2());
  ASSERT_EQ(reader->Open(file.get()), S_OK);
  EXPECT_EQ(ReadEntry(reader.get(), "part"), Bytes(content.begin() + 3, content.end()));
}

// Before CreateOnStream the writing calls and GetIndex fail, as does Create with an empty path;
// once writing, an empty name, a name of only separators and null data are refused, and Open is
// refused until Finish.
TEST_F(ArchiveTest, WritingOperationsNeedACreatedArchive) {
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  EXPECT_EQ(archive->AddMemory("x", "x", 1), E_FAIL);
  EXPECT_EQ(archive->Finish(), E_FAIL);
  IGCDBNode* index = nullptr;
  EXPECT_EQ(archive->GetIndex(&index), E_FAIL);
  EXPECT_EQ(archive->Create(""), E_FAIL);
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ASSERT_EQ(archive->CreateOnStream(out.get()), S_OK);
  EXPECT_EQ(archive->AddMemory("", "x", 1), E_FAIL);
  EXPECT_EQ(archive->AddMemory("//", "x", 1), E_FAIL);
  EXPECT_EQ(archive->AddMemory("x", nullptr, 1), E_FAIL);
  EXPECT_EQ(archive->Open(out.get()), E_FAIL);  // still writing
  EXPECT_EQ(archive->Finish(), S_OK);
}

// Without the secure module, opening fails with E_FAIL even on arbitrary bytes, and creating fails
// too.
TEST(ArchiveWithoutSecureModule, FailsToOpenAndToCreate) {
  // The scope registers the storage classes but loads no module.
  VelaInterfaceMngScope scope(VelaRegisterStorageClasses);
  Bytes garbage(200, 7);
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  EXPECT_EQ(archive->Open(archive_test::MemoryOf(garbage).get()), E_FAIL);
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  EXPECT_EQ(archive->CreateOnStream(out.get()), E_FAIL);
}

}  // namespace
