// The page history (backlog): copies of performed pages, newest first.
#pragma once

#include <deque>

#include "framework/component/ref_ptr.h"
#include "storage/cdb.h"

class VelaPageHistory {
 public:
  // Stores both limits and empties the history. 0 pages means no limit.
  void SetLimits(int max_pages, int max_snapshot_pages);
  void Clear();
  // Adds a copy of the page; a page after one that did not end its message
  // joins that entry (latest name, voice and pictures, texts joined).
  void Add(IGCDBNode* page, bool ends_message);
  // An entry of a loaded save: the node itself (no copy) becomes the
  // newest entry, never joined to the one before it; it ends its message.
  void AddRestored(ref_ptr<IGCDBNode> page);
  int Count() const { return static_cast<int>(pages_.size()); }
  // Entry index (0 = newest), or null.
  IGCDBNode* Page(int index) const;
  // A new history node: info/max, info/num and history/%d copies.
  ref_ptr<IGCDBNode> BuildNode() const;
  int MaxSnapshotPages() const { return max_snapshot_pages_; }

 private:
  // Drops the oldest entries beyond the limit.
  void Trim();

  std::deque<ref_ptr<IGCDBNode>> pages_;
  int max_pages_ = 200;
  int max_snapshot_pages_ = 10;
  bool merge_ = false;
};
