// The engine's job in the root job: its work of every frame.
#pragma once

#include <functional>
#include <utility>

#include "framework/jobs/job_base.h"

class VelaEngineJob final : public VelaJob {
 public:
  explicit VelaEngineJob(std::function<void()> frame) : frame_(std::move(frame)) {}
  void OnFrame() override {
    if (frame_) frame_();
  }

 private:
  std::function<void()> frame_;
};
