// Parts sprites: sprites that carry a set of state names ("on", "focus",
// "disable", ...), which the screens set as lists joined with "|".
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "presentation/sprite_base.h"

class IGSpriteParts : public IGSprite {
 public:
  // Lists of names separated by "|"; empty names are skipped.
  virtual void SetState(const char* names) = 0;
  virtual void AddState(const char* names) = 0;
  virtual void RemoveState(const char* names) = 0;
  // The index-th name in byte order, or null out of range.
  virtual const char* GetStateName(int32_t index) = 0;
  // Exact, case-sensitive.
  virtual bool HasState(const char* name) = 0;
  // The names of the parts a composite sprite is made of; up to capacity are
  // written to names. Returns how many there are.
  virtual int32_t GetPartNames(const char** names, int32_t capacity) = 0;
  // Whether the sprite is made of separately drawn parts.
  virtual bool HasParts() = 0;
};

class VelaSpriteParts : public VelaSpriteImpl<IGSpriteParts> {
 public:
  VelaSpriteParts() { base_.SetKind(kJobHasState); }

  void SetState(const char* names) override;
  void AddState(const char* names) override;
  void RemoveState(const char* names) override;
  const char* GetStateName(int32_t index) override;
  bool HasState(const char* name) override;
  // A plain parts sprite has no parts: no names, false.
  int32_t GetPartNames(const char**, int32_t) override { return 0; }
  bool HasParts() override { return false; }

 private:
  std::set<std::string> states_;
};
