// A running continual effect: a job in the display's tree that does the
// effect's work each frame, told by the performer about its node on every
// page (Update with the node), and that it has ended (Update with none).
#pragma once

#include "framework/jobs/job_base.h"
#include "storage/cdb.h"

class VelaEffectObject : public VelaJobImpl<IGJob> {
 public:
  // node: the continual effect's node, or null when the effect is no
  // longer in the page (the object then ends, a sound fading out first).
  virtual void Update(IGCDBNode* node, IGCDBNode* page) = 0;
  // Ends at once.
  virtual void Finish() = 0;
  // Still owes the page time of its own (a shake that ends by itself).
  virtual bool IsBusy() const { return false; }
  bool IsFinished() const { return finished_; }

  void OnFrame() override {
    if (!finished_) Tick();
  }

 protected:
  // The per-frame work, while the object runs.
  virtual void Tick() {}
  void MarkFinished() { finished_ = true; }

 private:
  bool finished_ = false;
};
