/*
 * Packs a folder into a VelaArchive2, prints an archive's entries, and extracts them into a
 * folder. Each step reports failures on stderr through Fail and returns false. System paths arrive
 * as UTF-8, but the archive and its file stream take CP932 text. ToProgramText therefore refuses
 * any path that does not convert to CP932 and back unchanged. Listing and extraction both read
 * entry names and sizes by walking the archive's index tree in ListEntries, so an entry is
 * extracted exactly when it is listed. OpenArchiveFile sets the header key before Open, and
 * PackFolder sets the header key and format before Create.
 */
#include "tools/archive_tool/archive_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "storage/archive.h"
#include "storage/file_stream.h"
#include "storage/logical_path.h"

namespace fs = std::filesystem;

namespace {

// The size comes from the unpacked index record; ExtractEntry compares it with the bytes it
// actually copied.
struct EntryInfo {
  std::string name;  // CP932, components joined by "/"
  uint32_t size = 0;
};

// Every message goes to stderr with the tool's name in front, leaving stdout for the listing
// alone.
void Fail(const std::string& message) { std::fprintf(stderr, "vela-archive: %s\n", message.c_str()); }

// The program's (CP932) spelling of a system path; none when a character has
// no CP932 form.
std::optional<std::string> ToProgramText(const std::string& utf8) {
  // The text is converted to CP932 and back. If the result differs, some character had no CP932
  // form, and the path is refused rather than opened under a wrong name.
  std::string text = platform::Utf8ToCp932(utf8);
  if (platform::Cp932ToUtf8(text) != utf8) return std::nullopt;
  return text;
}

ref_ptr<VelaArchive2> OpenArchiveFile(const std::string& path, const ArchiveToolOptions& options) {
  std::optional<std::string> program_path = ToProgramText(path);
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  if (!program_path || !file->Open(program_path->c_str(), "rb")) {
    Fail("cannot open " + path);
    return nullptr;
  }
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  // The key must be set before Open. A wrong key makes Open fail, which is why the message names
  // the header key as one possible cause.
  archive->SetHeaderKey(options.header_key);
  if (Failed(archive->Open(file.get()))) {
    Fail(path + " is not an archive, is damaged, or was made with another header key");
    return nullptr;
  }
  return archive;
}

// Only binary data at least kVelaArchiveRecordSize long count as entries; anything else in the
// tree is skipped. Child nodes add their name and "/" to the prefix, so a datum "b" under node "a"
// becomes the entry "a/b".
void CollectEntries(IGCDBNode* node, const std::string& prefix, std::vector<EntryInfo>* entries) {
  VelaCDBDataEnum* values = node->BeginData();
  while (IGCDBData* value = node->NextData(values)) {
    auto* binary = dynamic_cast<IGCDBDataBinary*>(value);
    if (!binary || binary->GetSize() < kVelaArchiveRecordSize) continue;
    entries->push_back({prefix + value->GetName(), VelaUnpackArchiveRecord(binary->GetPointer()).size});
  }
  node->EndData(values);
  VelaCDBChildEnum* children = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(children)) CollectEntries(child, prefix + child->GetName() + "/", entries);
  node->EndChildren(children);
}

std::vector<EntryInfo> ListEntries(VelaArchive2* archive) {
  std::vector<EntryInfo> entries;
  IGCDBNode* index = nullptr;
  if (Failed(archive->GetIndex(&index))) return entries;
  // The node returned by GetIndex is held by ref_ptr through Adopt for the rest of the function.
  ref_ptr<IGCDBNode> held = ref_ptr<IGCDBNode>::Adopt(index);
  CollectEntries(held.get(), "", &entries);
  // Names are compared as CP932 bytes, so the listing and extraction order is byte order, not the
  // terminal's order.
  std::sort(entries.begin(), entries.end(), [](const EntryInfo& a, const EntryInfo& b) { return a.name < b.name; });
  return entries;
}

// Every regular file under the folder, as paths relative to it, sorted.
std::vector<fs::path> FilesUnder(const fs::path& folder, const fs::path& skip, std::error_code* error) {
  std::vector<fs::path> files;
  // The loop stops at the first iteration error, and the caller reports it. Any files already
  // collected are then discarded.
  for (fs::recursive_directory_iterator it(folder, *error), end; !*error && it != end; it.increment(*error)) {
    if (!it->is_regular_file()) continue;
    std::error_code ignored;
    // A path equivalent to the archive being written is skipped even when spelled differently. If
    // equivalent itself fails, for example because the archive does not exist yet, the file is
    // kept.
    if (fs::equivalent(it->path(), skip, ignored)) continue;  // the archive being written
    files.push_back(it->path().lexically_relative(folder));
  }
  // Sorting fixes the order in which files are added, whatever order the directory iteration
  // produced.
  std::sort(files.begin(), files.end());
  return files;
}

bool AddFile(VelaArchive2* archive, const fs::path& folder, const fs::path& relative) {
  // The entry name uses generic_string, so it always has "/" separators; the source path keeps
  // native separators for opening.
  std::optional<std::string> name = ToProgramText(relative.generic_string());
  std::optional<std::string> source_path = ToProgramText((folder / relative).string());
  if (!name || !source_path) {
    Fail("cannot store " + relative.string() + ": the name has characters without a CP932 form");
    return false;
  }
  ref_ptr<VelaFileStream> source(new VelaFileStream());
  if (!source->Open(source_path->c_str(), "rb")) {
    Fail("cannot read " + (folder / relative).string());
    return false;
  }
  if (Failed(archive->AddStream(*name, source.get(), 0))) {
    Fail("cannot add " + relative.string() + " (read or write error, or the archive would pass 4 GiB)");
    return false;
  }
  return true;
}

// True for an entry name that names a file inside the extraction folder.
bool IsSafeEntryName(std::string_view name) {
  // Empty names, names starting with "/" or "\", and names with any "." or ".." component are
  // refused. For example, "a/../b" fails, while "a/b" passes.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  for (std::string_view component : VelaPathComponents(name))
    if (component == "." || component == "..") return false;
  return true;
}

bool ExtractEntry(VelaArchive2* archive, const EntryInfo& entry, const fs::path& folder) {
  std::string shown = platform::Cp932ToTerminal(entry.name);
  if (!IsSafeEntryName(entry.name)) {
    Fail("refusing the entry name " + shown + ": it leaves the output folder");
    return false;
  }
  IGStream* raw = nullptr;
  if (Failed(archive->OpenEntry(entry.name, &raw))) {
    Fail("the entry " + shown + " is damaged");
    return false;
  }
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
  // The target is always built under the output folder, which is why IsSafeEntryName must pass
  // first.
  fs::path target = folder / fs::path(VelaDiskPath(entry.name));
  std::error_code error;
  // A failure here is ignored; the fopen that follows reports it as "cannot write".
  fs::create_directories(target.parent_path(), error);
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) {
    Fail("cannot write " + target.string());
    return false;
  }
  // The entry is copied in 1 MiB pieces until Read returns 0.
  std::vector<uint8_t> piece(1 << 20);
  uint64_t copied = 0;
  bool written = true;
  while (uint32_t got = stream->Read(piece.data(), static_cast<uint32_t>(piece.size()))) {
    // After the first failed fwrite, the && skips further writes. Reading still goes on, so copied
    // keeps counting the entry's bytes.
    written = written && std::fwrite(piece.data(), 1, got, out) == got;
    copied += got;
  }
  // fclose is always called, and a failure to close counts as a write failure.
  written = std::fclose(out) == 0 && written;
  if (!written)
    Fail("cannot write " + target.string());
  else if (copied != entry.size)
    Fail("the entry " + shown + " is cut short");
  // Success needs every byte written and the copied count equal to the recorded size. Only one of
  // the two messages is printed, with the write error taking priority.
  return written && copied == entry.size;
}

}  // namespace

bool PackFolder(const std::string& folder, const std::string& archive_path, const ArchiveToolOptions& options) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    Fail(folder + " is not a folder");
    return false;
  }
  // The archive path is passed as the file to skip, so an archive created inside the folder being
  // packed is not packed into itself.
  std::vector<fs::path> files = FilesUnder(folder, archive_path, &error);
  if (error) {
    Fail("cannot read the folder " + folder + ": " + error.message());
    return false;
  }
  std::optional<std::string> output = ToProgramText(archive_path);
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  archive->SetHeaderKey(options.header_key);
  // The header key and format apply to Create, so they are set before it.
  archive->SetCreateFormat(options.format);
  if (!output || Failed(archive->Create(output->c_str()))) {
    Fail("cannot create " + archive_path + " (or the secure module is missing)");
    return false;
  }
  // all_of stops at the first file AddFile cannot store, and the remaining files are not tried.
  bool packed = std::all_of(files.begin(), files.end(),
                            [&](const fs::path& file) { return AddFile(archive.get(), folder, file); });
  // Finish runs even after a failed add. Its own failure is reported only when nothing failed
  // before, so at most one message explains a failed pack.
  if (Failed(archive->Finish()) && packed) {
    Fail("cannot finish " + archive_path);
    packed = false;
  }
  // Any failure removes the partly written archive; an error from the removal is ignored.
  if (!packed) fs::remove(archive_path, error);
  return packed;
}

bool ListArchive(const std::string& archive_path, const ArchiveToolOptions& options) {
  ref_ptr<VelaArchive2> archive = OpenArchiveFile(archive_path, options);
  if (!archive) return false;
  for (const EntryInfo& entry : ListEntries(archive.get()))
    std::printf("%10u  %s\n", entry.size, platform::Cp932ToTerminal(entry.name).c_str());
  return true;
}

bool ExtractArchive(const std::string& archive_path, const std::string& folder, const ArchiveToolOptions& options) {
  ref_ptr<VelaArchive2> archive = OpenArchiveFile(archive_path, options);
  if (!archive) return false;
  bool extracted = true;
  for (const EntryInfo& entry : ListEntries(archive.get()))
    extracted = ExtractEntry(archive.get(), entry, folder) && extracted;
  return extracted;
}
