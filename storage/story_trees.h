// The CDB trees of a running story, as the parts that show it read them:
// the global data (the player's settings under "config"), the system tree
// and the local tree of the current game. The scenario engine implements
// it; the layers below the engine read the story through it.
#pragma once

#include "storage/cdb.h"

class IGStoryTrees {
 public:
  virtual ~IGStoryTrees() = default;
  virtual IGCDBNode* GetSystemCDB() const = 0;
  virtual IGCDBNode* GetLocalCDB() const = 0;
  virtual IGCDBNode* GetGlobalCDB() const = 0;
};
