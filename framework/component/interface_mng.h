// The interface manager: class factories, singletons and loaded engine modules.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/component/unknown.h"
#include "framework/component/vela_guid.h"

class IGIfDebug;

class IGFactory : public IUnknown {
 public:
  // A new object with a count of 0, or null.
  virtual IUnknown* Create() = 0;
};

template <class T>
class VelaFactory final : public VelaPlainCounted<IGFactory> {
 public:
  IUnknown* Create() override { return new T(); }
};

class IGInterfaceMng : public IUnknown {
 public:
  // Keeps the first factory registered for an identifier; always 0.
  virtual VelaResult RegisterFactory(const VelaGUID& clsid, IGFactory* factory) = 0;
  // The new object, with one reference added, in *out.
  virtual VelaResult CreateInstance(const VelaGUID& clsid, IUnknown** out) = 0;
  virtual IGFactory* FindFactory(const VelaGUID& clsid) = 0;
  virtual VelaResult LoadModule(const char* path) = 0;
  // A non-null object replaces any previous entry; null removes it.
  virtual VelaResult SetSingleton(const VelaGUID& iid, IUnknown* object) = 0;
  // The object with one reference added in *out, or E_FAIL.
  virtual VelaResult GetSingleton(const VelaGUID& iid, IUnknown** out) = 0;
  virtual void* Alloc(size_t size) = 0;
  virtual void Free(void* block) = 0;
  virtual IGIfDebug* GetDebug() = 0;
};

// Registers the factories of one part of the program with the manager.
using VelaClassRegistration = void (*)(IGInterfaceMng& manager);

// The signature of a module's one exported entry point.
extern "C" {
typedef VelaResult (*VelaInterfaceInitProcType)(IGInterfaceMng* manager);
}
inline constexpr const char kVelaModuleEntry[] = "VelaInterfaceInitProc";

class VelaInterfaceMngClass final : public VelaPlainCounted<IGInterfaceMng> {
 public:
  // One loaded library.
  class VelaModule final : public VelaPlainCounted<IUnknown> {
   public:
    ~VelaModule() override;
    bool Load(const std::string& path);
    void Unload();
    void* GetHandle() const { return handle_; }
    const std::string& Path() const { return path_; }

   private:
    std::string path_;
    int32_t loads_ = 0;
    void* handle_ = nullptr;
  };

  VelaResult RegisterFactory(const VelaGUID& clsid, IGFactory* factory) override;
  VelaResult CreateInstance(const VelaGUID& clsid, IUnknown** out) override;
  IGFactory* FindFactory(const VelaGUID& clsid) override;
  VelaResult LoadModule(const char* path) override;
  VelaResult SetSingleton(const VelaGUID& iid, IUnknown* object) override;
  VelaResult GetSingleton(const VelaGUID& iid, IUnknown** out) override;
  void* Alloc(size_t size) override;
  void Free(void* block) override;
  IGIfDebug* GetDebug() override;

  // Loads every library matching a path whose file part may hold wildcards.
  VelaResult LoadModules(const char* pattern);
  size_t ModuleCount() const { return modules_.size(); }

  // Start-up of the one manager of the process; E_FAIL if one exists.
  // Registers the framework's classes, then calls registration if given.
  // Starts the one manager with the framework's classes, then the
  // registration's (each may be null).
  static VelaResult Startup(VelaClassRegistration framework, VelaClassRegistration registration);

 private:
  friend class VelaPlainCounted<IGInterfaceMng>;
  VelaInterfaceMngClass() = default;
  ~VelaInterfaceMngClass() override;

  std::unordered_map<VelaGUID, ref_ptr<IGFactory>, VelaGUIDHash> factories_;
  std::unordered_map<VelaGUID, ref_ptr<IUnknown>, VelaGUIDHash> singletons_;
  std::vector<ref_ptr<VelaModule>> modules_;
  ref_ptr<IGIfDebug> debug_;
};

// The manager of the process, without a reference added; null outside its life.
VelaInterfaceMngClass* GetInterfaceMng();

// Starts the manager for the scope of the object and shuts it down (with the
// leak report) when the object goes. The manager registers the framework's
// own classes; registration adds those of the layers above (the program
// passes its composition root).
class VelaInterfaceMngScope {
 public:
  explicit VelaInterfaceMngScope(VelaClassRegistration registration = nullptr);
  ~VelaInterfaceMngScope();
  VelaInterfaceMngScope(const VelaInterfaceMngScope&) = delete;
  VelaInterfaceMngScope& operator=(const VelaInterfaceMngScope&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// Typed helpers over CreateInstance and GetSingleton.
template <class T>
ref_ptr<T> VelaCreate(const VelaGUID& clsid) {
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  IUnknown* object = nullptr;
  if (!manager || Failed(manager->CreateInstance(clsid, &object)) || !object) return nullptr;
  ref_ptr<IUnknown> held = ref_ptr<IUnknown>::Adopt(object);
  return held.template DynamicCast<T>();
}

template <class T>
ref_ptr<T> VelaGetSingleton(const VelaGUID& iid) {
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  IUnknown* object = nullptr;
  if (!manager || Failed(manager->GetSingleton(iid, &object)) || !object) return nullptr;
  ref_ptr<IUnknown> held = ref_ptr<IUnknown>::Adopt(object);
  return held.template DynamicCast<T>();
}
