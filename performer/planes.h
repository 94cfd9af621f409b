// The display planes of a page: named sprites in the performer's plane
// container, each holding one sprite at a time (the background, an event
// picture, a standing character, the overlay) and changing it at once or
// with a short cross-fade of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "presentation/sprite_base.h"

// The standard planes and their priorities in the container.
inline constexpr struct {
  const char* name;
  int32_t priority;
} kVelaStandardPlanes[] = {{"bg", 0}, {"st0", 1}, {"st1", 2}, {"st2", 3}, {"cg", 12}, {"ov", 15}};

// The cross-fade of a plane over t ms, at e ms: the incoming sprite rises
// quickly, the outgoing one holds until 0.3 t and is gone at 0.8 t, both
// bounded by their own alpha. The fractions of t are whole milliseconds.
uint8_t VelaPlaneIncomingAlpha(int32_t t, int32_t e, uint8_t own);
uint8_t VelaPlaneOutgoingAlpha(int32_t t, int32_t e, uint8_t own);

class VelaPlane final : public VelaSpriteImpl<IGSprite> {
 public:
  VelaPlane();

  // Shows sprite (or nothing): at once for ms 0 (a running cross-fade is
  // finished first), else by a cross-fade of ms from what the plane shows.
  // A sprite's own alpha is its alpha when it is given. Nothing happens when
  // the plane shows that sprite already, whatever the time.
  void SetContent(IGSprite* sprite, int32_t ms);
  // Ends a running cross-fade at once: the incoming sprite is shown.
  void Finish();

  IGSprite* Current() const { return current_.get(); }
  IGSprite* Incoming() const { return incoming_.get(); }
  bool IsRunning() const { return running_; }

  // Sets this frame's alphas of a running cross-fade and finishes it when
  // its time has passed; the root job calls it every frame (OnFrame).
  void Update();
  void OnFrame() override { Update(); }

 private:
  void Drop(ref_ptr<IGSprite>* sprite);

  ref_ptr<IGSprite> current_;
  uint8_t current_alpha_ = 255;
  ref_ptr<IGSprite> incoming_;
  uint8_t incoming_alpha_ = 255;
  int32_t time_ = 0;
  bool running_ = false;
  VelaTimeCounter counter_;
};

// The plane container and the registry of planes by name.
class VelaPlanes {
 public:
  VelaPlanes();
  ~VelaPlanes();
  VelaPlanes(const VelaPlanes&) = delete;
  VelaPlanes& operator=(const VelaPlanes&) = delete;

  // The sprite the planes are children of (the performer adds it to its
  // root sprite at priority 0).
  IGSprite* Container() const { return container_.get(); }

  // A new plane in the container at the priority, registered under the name
  // (replacing a former plane of that name in the registry).
  VelaPlane* CreatePlane(std::string_view name, int32_t priority);
  // Takes the plane of that name out of the container and the registry.
  void RemovePlane(std::string_view name);
  VelaPlane* FindPlane(std::string_view name) const;
  // The registry in name order.
  int32_t PlaneCount() const { return static_cast<int32_t>(planes_.size()); }
  const char* PlaneName(int32_t index) const;
  VelaPlane* PlaneAt(int32_t index) const;

  // The six standard planes, and their removal.
  void CreatePlanes();
  void DestroyPlanes();

 private:
  ref_ptr<IGSprite> container_;
  std::map<std::string, ref_ptr<VelaPlane>, std::less<>> planes_;
};
