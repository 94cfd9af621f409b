// Per-interface-type cache of one singleton.
//
// The cache is per type T, not per identifier: once a container exists for T,
// Get answers its object whatever identifier is passed. The container is
// listed with the instance manager, which drops it before the manager goes.
#pragma once

#include "framework/component/guids.h"
#include "framework/component/instance_mng.h"
#include "framework/component/interface_mng.h"

template <class T>
class VelaIfSingleton {
 public:
  class SingletonContainer final : public VelaPlainCounted<IGInstance> {
   public:
    explicit SingletonContainer(ref_ptr<IUnknown> object) : object_(std::move(object)) {}
    VelaResult Terminate() override {
      object_ = nullptr;
      if (container_.get() == this) {
        cached_ = nullptr;
        container_ = nullptr;  // may delete this object: touch nothing after
      }
      return S_OK;
    }
    T* Object() const { return dynamic_cast<T*>(object_.get()); }

   private:
    ref_ptr<IUnknown> object_;
  };

  static T* Get(const VelaGUID& iid) {
    if (!container_) {
      ref_ptr<IUnknown> object = VelaGetSingleton<IUnknown>(iid);
      if (!object) return nullptr;
      Install(new SingletonContainer(object));
    }
    return cached_;
  }

  static T* GetOrCreate(const VelaGUID& iid, const VelaGUID& clsid) {
    if (!container_) {
      ref_ptr<IUnknown> object = VelaGetSingleton<IUnknown>(iid);
      if (!object) {
        object = VelaCreate<IUnknown>(clsid);
        if (!object) return nullptr;
        GetInterfaceMng()->SetSingleton(iid, object.get());
      }
      Install(new SingletonContainer(object));
    }
    return cached_;
  }

  static T* Set(const VelaGUID& iid, T* object) {
    if (container_) {
      ref_ptr<IGInstanceMng> instances = VelaGetSingleton<IGInstanceMng>(vela_id::kInstanceMng);
      ref_ptr<SingletonContainer> old = container_;
      if (instances) instances->Remove(old.get());
      if (container_ == old) {  // no instance manager: drop it ourselves
        old->Terminate();
      }
    }
    if (VelaInterfaceMngClass* manager = GetInterfaceMng()) manager->SetSingleton(iid, object);
    Install(new SingletonContainer(ref_ptr<IUnknown>(object)));
    return cached_;
  }

 private:
  static void Install(SingletonContainer* container) {
    container_ = container;
    cached_ = container->Object();
    ref_ptr<IGInstanceMng> instances = VelaGetSingleton<IGInstanceMng>(vela_id::kInstanceMng);
    if (instances) instances->Add(container);
  }

  static inline ref_ptr<SingletonContainer> container_;
  static inline T* cached_ = nullptr;
};
