#include "framework/component/interface_mng.h"

#include <algorithm>
#include <cstdlib>

#include "framework/component/guids.h"
#include "framework/component/if_debug.h"
#include "framework/component/if_singleton.h"
#include "framework/component/instance_mng.h"
#include "framework/component/output.h"
#include "platform/library.h"

namespace {
VelaInterfaceMngClass* g_manager = nullptr;
}

VelaInterfaceMngClass* GetInterfaceMng() { return g_manager; }

void VelaTrackRegister(const void* record) {
  if (g_manager)
    if (IGIfDebug* debug = g_manager->GetDebug()) debug->Register(record);
}

void VelaTrackUnregister(const void* record) {
  if (g_manager)
    if (IGIfDebug* debug = g_manager->GetDebug()) debug->Unregister(record);
}

// ---- modules -------------------------------------------------------------

VelaInterfaceMngClass::VelaModule::~VelaModule() {
  while (loads_ > 0) Unload();
}

bool VelaInterfaceMngClass::VelaModule::Load(const std::string& path) {
  if (loads_ != 0) return true;
  handle_ = platform::OpenLibrary(path);
  if (!handle_) return false;
  path_ = path;
  loads_ = 1;
  return true;
}

void VelaInterfaceMngClass::VelaModule::Unload() {
  if (loads_ <= 0) return;
  if (--loads_ == 0) {
    platform::CloseLibrary(handle_);
    handle_ = nullptr;
  }
}

VelaResult VelaInterfaceMngClass::LoadModule(const char* path) {
  ref_ptr<VelaModule> module(new VelaModule());
  if (!path || !module->Load(path)) return E_VELA_MODULE;
  for (const auto& loaded : modules_) {
    // The library was loaded twice: releasing the new record balances that.
    if (loaded->GetHandle() == module->GetHandle()) return S_VELA_MODULE_LOADED;
  }
  auto init = reinterpret_cast<VelaInterfaceInitProcType>(platform::FindSymbol(module->GetHandle(), kVelaModuleEntry));
  if (!init) return E_VELA_MODULE;
  std::vector<VelaGUID> known;
  for (const auto& entry : factories_) known.push_back(entry.first);
  auto singletons_before = singletons_;
  VelaResult result = init(this);
  if (Failed(result)) {
    // The library is unloaded again (when `module` goes, after this):
    // factories and singletons it registered before failing would point
    // into unloaded code. The singleton table is put back as it was, which
    // also brings back the entries the module replaced.
    std::erase_if(factories_, [&known](const auto& entry) {
      return std::find(known.begin(), known.end(), entry.first) == known.end();
    });
    auto registered = std::move(singletons_);
    singletons_ = std::move(singletons_before);
    registered.clear();  // the module's objects are released while its code is loaded
    return result;
  }
  modules_.push_back(module);
  return S_OK;
}

VelaResult VelaInterfaceMngClass::LoadModules(const char* pattern) {
  bool any = false;
  for (const std::string& path : platform::FindModuleFiles(pattern ? pattern : "")) {
    if (Succeeded(LoadModule(path.c_str()))) any = true;
  }
  return any ? S_OK : E_FAIL;
}

// ---- tables --------------------------------------------------------------

VelaResult VelaInterfaceMngClass::RegisterFactory(const VelaGUID& clsid, IGFactory* factory) {
  ref_ptr<IGFactory> held(factory);  // a factory not kept is released here
  if (factory && factories_.count(clsid) == 0) factories_.emplace(clsid, held);
  return S_OK;
}

VelaResult VelaInterfaceMngClass::CreateInstance(const VelaGUID& clsid, IUnknown** out) {
  auto it = factories_.find(clsid);
  if (it == factories_.end() || !out) return E_FAIL;
  IUnknown* object = it->second->Create();
  if (!object) return E_VELA_NO_OBJECT;
  object->AddRef();
  *out = object;
  return S_OK;
}

IGFactory* VelaInterfaceMngClass::FindFactory(const VelaGUID& clsid) {
  auto it = factories_.find(clsid);
  return it == factories_.end() ? nullptr : it->second.get();
}

VelaResult VelaInterfaceMngClass::SetSingleton(const VelaGUID& iid, IUnknown* object) {
  if (object) {
    singletons_[iid] = ref_ptr<IUnknown>(object);
  } else {
    auto it = singletons_.find(iid);
    if (it != singletons_.end()) {
      ref_ptr<IUnknown> dropped = std::move(it->second);  // released after the erase
      singletons_.erase(it);
    }
  }
  return S_OK;
}

VelaResult VelaInterfaceMngClass::GetSingleton(const VelaGUID& iid, IUnknown** out) {
  auto it = singletons_.find(iid);
  if (it == singletons_.end() || !it->second || !out) return E_FAIL;
  IUnknown* object = it->second.get();
  object->AddRef();
  *out = object;
  return S_OK;
}

void* VelaInterfaceMngClass::Alloc(size_t size) { return std::malloc(size); }
void VelaInterfaceMngClass::Free(void* block) { std::free(block); }
IGIfDebug* VelaInterfaceMngClass::GetDebug() { return debug_.get(); }

// ---- start-up and shutdown -------------------------------------------------

VelaResult VelaInterfaceMngClass::Startup(VelaClassRegistration framework, VelaClassRegistration registration) {
  if (g_manager) return E_FAIL;
  auto* manager = new VelaInterfaceMngClass();
  manager->AddRef();
  g_manager = manager;

  manager->RegisterFactory(vela_id::kIfDebug, new VelaFactory<VelaIfDebug>());
  manager->RegisterFactory(vela_id::kInstanceMng, new VelaFactory<VelaInstanceMng>());
  if (framework) framework(*manager);
  if (registration) registration(*manager);

  manager->SetSingleton(vela_id::kInstanceMng, new VelaInstanceMng());

  IUnknown* debug = nullptr;
  if (Succeeded(manager->CreateInstance(vela_id::kIfDebug, &debug))) {
    manager->debug_ = ref_ptr<IUnknown>::Adopt(debug).DynamicCast<IGIfDebug>();
    manager->SetSingleton(vela_id::kIfDebug, debug);
  }
  manager->SetSingleton(vela_id::kOutputHandler, new inner::VelaDefOutputMng());
  // The debugger's container becomes the first entry of the instance manager.
  VelaIfSingleton<IGIfDebug>::Get(vela_id::kIfDebug);
  return S_OK;
}

VelaInterfaceMngClass::~VelaInterfaceMngClass() {
  ref_ptr<IGInstanceMng> instances = VelaGetSingleton<IGInstanceMng>(vela_id::kInstanceMng);
  factories_.clear();
  if (instances) instances->TerminateAll();
  // Objects may release other singletons while being destroyed: take the
  // table out before releasing it.
  auto singletons = std::move(singletons_);
  singletons_.clear();
  singletons.clear();
  debug_ = nullptr;  // destroys the debugger: the leak report
  modules_.clear();  // objects made by a module are gone before its code
  instances = nullptr;
}

// The scope's constructor is defined with the framework's classes
// (framework/classes.cpp), which it registers first.

VelaInterfaceMngScope::~VelaInterfaceMngScope() {
  if (!started_ || !g_manager) return;
  VelaInterfaceMngClass* manager = g_manager;
  manager->Release();
  g_manager = nullptr;
}
