/*
 * Keeps the backlog as a deque of page copies with the newest at the front. Add either pushes a
 * fresh copy or swaps the front for a joined copy, and merge_ remembers whether the last page left
 * its message open. Trim runs after every insertion, and BuildNode writes the entries out by index
 * for a save.
 */
#include "scenario/page_history.h"

#include <string>

#include "base/string_format.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

void VelaPageHistory::SetLimits(int max_pages, int max_snapshot_pages) {
  max_pages_ = max_pages;
  max_snapshot_pages_ = max_snapshot_pages;
  Clear();
}

void VelaPageHistory::Clear() {
  pages_.clear();
  merge_ = false;
}

void VelaPageHistory::Add(IGCDBNode* page, bool ends_message) {
  // The copy of the new page is the base of a joined entry, so its name, voice and pictures win
  // and only the text is taken from the front entry.
  ref_ptr<IGCDBNode> entry = vela_cdb::CopyTree(page);
  if (!pages_.empty() && merge_) {
    // The merged entry is a new node, so that copies handed out earlier (the
    // save-point snapshot) keep the text they had.
    std::string text = vela_cdb::ReadString(pages_.front().get(), vela_page_key::kText);
    text += vela_cdb::ReadString(page, vela_page_key::kText);
    vela_cdb::WriteString(entry.get(), vela_page_key::kText, text);
    pages_.front() = entry;
  } else {
    pages_.push_front(entry);
  }
  // A page that does not end its message leaves merge_ set, so the next Add joins onto this entry.
  merge_ = !ends_message;
  Trim();
}

void VelaPageHistory::Trim() {
  while (max_pages_ != 0 && static_cast<int>(pages_.size()) > max_pages_) pages_.pop_back();
}

void VelaPageHistory::AddRestored(ref_ptr<IGCDBNode> page) {
  if (!page) return;
  pages_.push_front(std::move(page));
  merge_ = false;
  Trim();
}

IGCDBNode* VelaPageHistory::Page(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return pages_[static_cast<size_t>(index)].get();
}

ref_ptr<IGCDBNode> VelaPageHistory::BuildNode() const {
  ref_ptr<IGCDBNode> node = vela_cdb::NewTree();
  int n = Count();
  vela_cdb::WriteLong(node.get(), "info/max", n);
  vela_cdb::WriteLong(node.get(), "info/num", n);
  // history/0 here is the newest entry, since Page(0) is the deque's front.
  for (int i = 0; i < n; ++i) node->GetNode(VelaFormat("history/%d", i))->CopyFrom(Page(i));
  return node;
}
