// The interface manager, shared references, singletons and module loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/component/buffer.h"
#include "framework/component/guids.h"
#include "framework/component/if_debug.h"
#include "framework/component/if_singleton.h"
#include "framework/component/instance_mng.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/component/vela_data.h"
#include "framework/module_api/picture.h"
#include "platform/message_box.h"
#include "support/captured_output.h"

namespace {

// kTestClass is also the class the ok fake module registers, and the failing module's identifiers
// are repeated inside the tests that load it; kOtherClass is never registered by a module.
constexpr VelaGUID kTestClass{"{11111111-2222-3333-4444-555555555555}"};
constexpr VelaGUID kOtherClass{"{99999999-2222-3333-4444-555555555555}"};
constexpr VelaGUID kSingletonA{"{AAAAAAAA-0000-0000-0000-000000000001}"};
constexpr VelaGUID kSingletonB{"{BBBBBBBB-0000-0000-0000-000000000002}"};

// Counts its own destruction.
class Probe final : public VelaTracked<IGBuffer> {
 public:
  // A tracked buffer whose buffer methods do nothing. If destroyed is given, it counts each run of
  // the destructor.
  explicit Probe(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_) ++*destroyed_;
  }
  VelaResult Allocate(uint32_t) override { return S_OK; }
  VelaResult Resize(uint32_t) override { return S_OK; }
  VelaResult Free() override { return S_OK; }
  uint8_t* GetPointer() override { return nullptr; }
  uint32_t GetSize() override { return 0; }

 private:
  int* destroyed_;
};

// Its factory returns no object, to test what creation does with a null result.
class NullFactory final : public VelaPlainCounted<IGFactory> {
 public:
  IUnknown* Create() override { return nullptr; }
};

class ComponentModel : public ::testing::Test {
 protected:
  vela_test::CapturedOutput output;
  VelaInterfaceMngScope scope;
  // Initialised after scope, in declaration order, so it is the manager that scope has just
  // started.
  VelaInterfaceMngClass* manager = GetInterfaceMng();
};

TEST(RefPtr, OwnsOneCountOfAComponentAndReleasesItWithTheLastStrongReference) {
  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  {
    ref_ptr<IGBuffer> first(probe);
    EXPECT_EQ(probe->RefCount(), 1);
    ref_ptr<IGBuffer> second = first;
    // Copies share one holder. The object's own count stays 1 while the holder's strong count
    // reaches 2, and leaving the block drops both and destroys the probe once.
    EXPECT_EQ(probe->RefCount(), 1);  // copies share the holder's one count
    EXPECT_EQ(first.holder()->strong, 2);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, WeakCopyDoesNotKeepTheObjectAlive) {
  int destroyed = 0;
  ref_ptr<IGBuffer> strong(new Probe(&destroyed));
  // Weak shares the holder without adding a strong reference.
  ref_ptr<IGBuffer> weak = strong.Weak();
  ASSERT_TRUE(weak);
  strong = nullptr;
  EXPECT_EQ(destroyed, 1);
  // The last strong reference going destroys the object, and the weak reference then reads as
  // empty.
  EXPECT_FALSE(weak);
  EXPECT_EQ(weak.get(), nullptr);
  ref_ptr<IGBuffer> copy_of_gone = weak;
  EXPECT_FALSE(copy_of_gone);
  EXPECT_EQ(copy_of_gone.holder(), nullptr);  // copying a gone object yields an empty reference
  weak = nullptr;                             // deletes the holder (a leak would show under the sanitizer)
}

TEST(RefPtr, InvalidateDisposesForEverySharer) {
  int destroyed = 0;
  ref_ptr<IGBuffer> owner(new Probe(&destroyed));
  ref_ptr<IGBuffer> sharer = owner;
  // Invalidate destroys the object although sharer still holds a strong reference, and afterwards
  // both references read as empty.
  owner.Invalidate();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(sharer);
  EXPECT_FALSE(owner);
}

TEST(RefPtr, PlainObjectsAreDeletedAndCastsShareTheHolder) {
  struct Plain {
    int* destroyed;
    ~Plain() { ++*destroyed; }
  };
  int destroyed = 0;
  {
    ref_ptr<Plain> plain(new Plain{&destroyed});
    // A type that is not a component is deleted plainly when its last copy goes.
    ref_ptr<Plain> copy = plain;
  }
  EXPECT_EQ(destroyed, 1);

  ref_ptr<IGBuffer> buffer(new Probe(&destroyed));
  ref_ptr<IUnknown> base = buffer;
  // DynamicCast keeps the same holder, so the probe outlives buffer and back and goes only with
  // base. destroyed moves from 1, counting the Plain, to 2.
  ref_ptr<IGBuffer> back = base.DynamicCast<IGBuffer>();
  EXPECT_EQ(back.get(), buffer.get());
  EXPECT_FALSE(base.DynamicCast<IGBg>());
  buffer = nullptr;
  back = nullptr;
  EXPECT_EQ(destroyed, 1);
  base = nullptr;
  EXPECT_EQ(destroyed, 2);
}

// Creating into a holder: the reference is attached to an empty holder first
// and the object is created into the holder's slot afterwards.
TEST_F(ComponentModel, AnObjectCreatedIntoAnEmptyHolderIsTheReferencesObject) {
  int destroyed = 0;
  struct ProbeFactory final : VelaPlainCounted<IGFactory> {
    int* destroyed;
    explicit ProbeFactory(int* d) : destroyed(d) {}
    IUnknown* Create() override { return new Probe(destroyed); }
  };
  manager->RegisterFactory(kTestClass, new ProbeFactory(&destroyed));
  auto* holder = new com_ref_object();
  ref_ptr<IGBuffer> buffer;
  // The reference is tied to a holder whose slot is still empty, so it tests false.
  buffer.Attach(nullptr, true, holder);
  EXPECT_FALSE(buffer);
  // CreateInstance writes into the holder's slot, which the reference already reads through.
  ASSERT_EQ(manager->CreateInstance(kTestClass, holder->Slot()), S_OK);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer.get(), static_cast<IGBuffer*>(*holder->Slot()));
  EXPECT_EQ(static_cast<Probe*>(buffer.get())->RefCount(), 1);  // the holder owns the one reference
  ref_ptr<IGBuffer> copy = buffer;
  EXPECT_EQ(copy.get(), buffer.get());
  buffer = nullptr;
  // The copy keeps the holder's one count, so only the second release destroys the probe.
  EXPECT_EQ(destroyed, 0);
  copy = nullptr;
  EXPECT_EQ(destroyed, 1);
}

TEST(VelaStringTest, GrowsToThePowerOfTwoAboveLengthPlusOne) {
  VelaString text;
  text.Set("123456789");
  // Nine characters plus the terminator need 10 bytes, rounded up to 16. Fifteen need 16, and the
  // power of two strictly above that is 32.
  EXPECT_EQ(text.Capacity(), 16u);
  text.Set("123456789012345");
  EXPECT_EQ(text.Capacity(), 32u);
  EXPECT_STREQ(text.c_str(), "123456789012345");
  // The source is a view of the string's own buffer, which the append may have to grow.
  text.Append(text.view());  // appending itself
  EXPECT_EQ(text.str(), "123456789012345123456789012345");
  VelaData copy = text;
  EXPECT_EQ(copy.Length(), text.Length());
}

TEST_F(ComponentModel, StartupTwiceFailsAndChangesNothing) {
  // A second Startup while a manager exists returns E_FAIL and leaves the current manager and its
  // debugger in place.
  EXPECT_EQ(VelaInterfaceMngClass::Startup(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(GetInterfaceMng(), manager);
  EXPECT_NE(manager->GetDebug(), nullptr);
}

TEST_F(ComponentModel, FirstFactoryForAnIdentifierStays) {
  manager->RegisterFactory(kTestClass, new VelaFactory<VelaBuffer>());
  // A later registration for the same identifier still returns S_OK but is dropped, so creation
  // uses the buffer factory and succeeds.
  EXPECT_EQ(manager->RegisterFactory(kTestClass, new NullFactory()), S_OK);
  ref_ptr<IGBuffer> made = VelaCreate<IGBuffer>(kTestClass);
  EXPECT_TRUE(made);
}

TEST_F(ComponentModel, CreateInstanceFailures) {
  // A non-null sentinel shows whether a failing call writes the output.
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1234);
  EXPECT_EQ(manager->CreateInstance(kOtherClass, &out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<IUnknown*>(0x1234));  // output unchanged
  manager->RegisterFactory(kOtherClass, new NullFactory());
  // Here a factory exists but makes nothing, which gives a different code from the missing-factory
  // E_FAIL.
  EXPECT_EQ(manager->CreateInstance(kOtherClass, &out), E_VELA_NO_OBJECT);
}

TEST_F(ComponentModel, SingletonTable) {
  EXPECT_EQ(manager->SetSingleton(kSingletonA, nullptr), S_OK);  // absent: nothing changes
  IUnknown* out = nullptr;
  EXPECT_EQ(manager->GetSingleton(kSingletonA, &out), E_FAIL);

  int destroyed = 0;
  auto* probe = new Probe(&destroyed);
  // The table takes over the new object's reference and leaves its count at 1.
  manager->SetSingleton(kSingletonA, probe);
  EXPECT_EQ(probe->RefCount(), 1);
  ASSERT_EQ(manager->GetSingleton(kSingletonA, &out), S_OK);
  EXPECT_EQ(out, probe);
  EXPECT_EQ(probe->RefCount(), 2);  // the caller's reference
  { ref_ptr<IUnknown> held = ref_ptr<IUnknown>::Adopt(out); }
  EXPECT_EQ(probe->RefCount(), 1);
  // Setting null drops the table's reference, which is the last one, so the probe is destroyed.
  manager->SetSingleton(kSingletonA, nullptr);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ComponentModel, SingletonCacheIsPerTypeAndRebuiltAfterTerminate) {
  auto* a = new Probe();
  auto* b = new Probe();
  manager->SetSingleton(kSingletonA, a);
  manager->SetSingleton(kSingletonB, b);
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Get(kSingletonA), a);
  // The first Get for IGBuffer fills one cache for the type, so a lookup under kSingletonB still
  // returns a.
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Get(kSingletonB), a);  // per type, not per identifier

  ref_ptr<IGInstanceMng> instances = VelaGetSingleton<IGInstanceMng>(vela_id::kInstanceMng);
  // TerminateAll clears the cache, so the next Get reads the table again and finds b.
  instances->TerminateAll();
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Get(kSingletonB), b);  // looked up afresh

  manager->SetSingleton(kSingletonA, nullptr);
  manager->SetSingleton(kSingletonB, nullptr);
}

TEST_F(ComponentModel, SingletonSetReplacesTheCachedObject) {
  auto* a = new Probe();
  auto* b = new Probe();
  // Set returns the object it stores and replaces both the cached object and the table's entry, as
  // GetSingleton then shows.
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Set(kSingletonA, a), a);
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Set(kSingletonA, b), b);
  EXPECT_EQ(VelaIfSingleton<IGBuffer>::Get(kSingletonA), b);
  IUnknown* out = nullptr;
  ASSERT_EQ(manager->GetSingleton(kSingletonA, &out), S_OK);
  EXPECT_EQ(out, b);
  out->Release();
}

TEST_F(ComponentModel, InstanceManagerTerminatesLastAddedFirst) {
  std::vector<int> order;
  struct Instance final : VelaPlainCounted<IGInstance> {
    std::vector<int>* order;
    int id;
    Instance(std::vector<int>* o, int i) : order(o), id(i) {}
    VelaResult Terminate() override {
      order->push_back(id);
      return S_OK;
    }
  };
  VelaInstanceMng instances;
  instances.AddRef();  // on the stack: never let a count reach 0
  for (int id = 1; id <= 3; ++id) instances.Add(new Instance(&order, id));
  instances.TerminateAll();
  // Instances are terminated in the reverse of the order they were added, and the list is left
  // empty.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(instances.Count(), 0u);
}

TEST_F(ComponentModel, ErrorFunctionsShowWithTheirTitles) {
  ShowSystemError("a %d", 1);
  ShowError("b %s", "x");
  ASSERT_EQ(output.boxes.size(), 2u);
  // ShowSystemError uses the title [SystemError] and ShowError the title Error. The captured box
  // holds the title and message separated by |, and the system error also goes to the debugger
  // output.
  EXPECT_EQ(output.boxes[0], "[SystemError]|a 1");
  EXPECT_EQ(output.boxes[1], "Error|b x");
  EXPECT_NE(output.debug.find("[[SystemError]]:a 1\n"), std::string::npos);
}

TEST(ErrorFunctions, NothingIsShownWithoutAManager) {
  vela_test::CapturedOutput output;
  // Without an interface manager the error is dropped and no box appears.
  ShowError("nobody listens");
  EXPECT_TRUE(output.boxes.empty());
}

TEST(ErrorFunctionsDeathTest, FatalErrorEndsTheProcessWithMinusOne) {
  vela_test::CapturedOutput output;  // no box to click away
  // Exit code 255 is the low 8 bits of -1, and the process ends that way with or without a
  // manager.
  EXPECT_EXIT(ShowFatalError("stop"), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        VelaInterfaceMngScope scope;
        ShowFatalError("stop %d", 2);
      },
      ::testing::ExitedWithCode(255), "");
}

TEST_F(ComponentModel, TrackedCountsRegisterWithTheDebugger) {
  auto* debug = static_cast<VelaIfDebug*>(manager->GetDebug());
  // Each live tracked object counts once until its last reference goes.
  int32_t before = debug->LiveCount();
  {
    ref_ptr<IGBuffer> buffer(new Probe());
    EXPECT_EQ(debug->LiveCount(), before + 1);
  }
  EXPECT_EQ(debug->LiveCount(), before);

  int marker = 0;
  // A second Register of the same address shows one box, the creation error, and a second
  // Unregister after the address is gone shows another, the release error.
  debug->Register(&marker);
  debug->Register(&marker);
  debug->Unregister(&marker);
  debug->Unregister(&marker);
  ASSERT_EQ(output.boxes.size(), 2u);
  EXPECT_NE(output.boxes[0].find("リソース取り扱い異常（生成時）"), std::string::npos);
  EXPECT_NE(output.boxes[1].find("リソース取り扱い異常（開放時）"), std::string::npos);
}

// ---- leak report --------------------------------------------------------------

TEST(LeakReport, ListsTenAddressesALineThenTheCount) {
  vela_test::CapturedOutput output;
  std::vector<IGBuffer*> leaked;
  {
    VelaInterfaceMngScope scope;
    // Eleven probes get an extra reference that is not released before the manager ends, so they
    // are reported as left over.
    for (int i = 0; i < 11; ++i) {
      IGBuffer* buffer = new Probe();
      buffer->AddRef();
      leaked.push_back(buffer);
    }
  }
  const std::string& report = output.debug;
  ASSERT_EQ(report.rfind("DWORD breakpoint[]={\n", 0), 0u) << report;
  // 21 is the length of the header line, newline included.
  size_t first_line_end = report.find('\n', 21);
  std::string first_line = report.substr(21, first_line_end - 21);
  std::string rest = report.substr(first_line_end + 1);
  auto count_addresses = [](const std::string& line) {
    size_t n = 0;
    for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 1)) ++n;
    return n;
  };
  // Ten addresses fill the first line, the eleventh goes on the next, and the list ends with a 0
  // entry.
  EXPECT_EQ(count_addresses(first_line), 10u);
  EXPECT_EQ(count_addresses(rest), 1u);
  EXPECT_EQ(rest.substr(rest.size() - 5), "0 };\n");
  // Full pointer width: 16 hex digits on a 64-bit machine.
  EXPECT_EQ(first_line.find(','), 2 + 2 * sizeof(uintptr_t));
  ASSERT_EQ(output.boxes.size(), 1u);
  // The box gives the number left over, 11.
  EXPECT_EQ(output.boxes[0], "異常|InterfaceResource Left:( 11 )");
  for (IGBuffer* buffer : leaked) buffer->Release();  // the manager is gone: plain delete
}

TEST(LeakReport, CleanRunReportsNothing) {
  vela_test::CapturedOutput output;
  {
    VelaInterfaceMngScope scope;
    ref_ptr<IGBuffer> buffer = VelaCreate<IGBuffer>(vela_id::kBuffer);
    ASSERT_TRUE(buffer);
  }
  // An object released before the manager ends leaves neither a box nor debugger text.
  EXPECT_TRUE(output.boxes.empty());
  EXPECT_TRUE(output.debug.empty());
}

// ---- modules ----------------------------------------------------------------------

const std::string kModules = VELA_TEST_MODULE_DIR;

TEST_F(ComponentModel, LoadsARealModuleAndCreatesItsClass) {
  // This module registers kTestClass with a buffer factory, so creating that class succeeds once
  // it is loaded.
  ASSERT_EQ(manager->LoadModule((kModules + "/fake_module_ok.so").c_str()), S_OK);
  EXPECT_TRUE(VelaCreate<IGBuffer>(kTestClass));
  EXPECT_EQ(manager->ModuleCount(), 1u);
}

TEST_F(ComponentModel, TheSameModuleTwiceIsLoadedOnce) {
  std::string path = kModules + "/fake_module_ok.so";
  ASSERT_EQ(manager->LoadModule(path.c_str()), S_OK);
  // Loading the same path again returns S_VELA_MODULE_LOADED and does not add a module.
  EXPECT_EQ(manager->LoadModule(path.c_str()), S_VELA_MODULE_LOADED);
  EXPECT_EQ(manager->ModuleCount(), 1u);
}

TEST_F(ComponentModel, RefusesLibrariesThatAreNotModules) {
  struct Case {
    const char* file;
    VelaResult expected;
  };
  // A library without the entry point and a missing file both give E_VELA_MODULE. A module whose
  // entry point returns E_FAIL gives E_FAIL, and none of the three is counted.
  for (const Case& c : {Case{"fake_module_no_entry.so", E_VELA_MODULE}, Case{"no_such_module.so", E_VELA_MODULE},
                        Case{"fake_module_failing.so", E_FAIL}}) {
    EXPECT_EQ(manager->LoadModule((kModules + "/" + c.file).c_str()), c.expected) << c.file;
  }
  EXPECT_EQ(manager->ModuleCount(), 0u);
  // The failing module's factory went with its code.
  constexpr VelaGUID kHalfRegistered{"{22222222-2222-3333-4444-555555555555}"};
  // The factory that module registered before failing can no longer be found.
  EXPECT_EQ(manager->FindFactory(kHalfRegistered), nullptr);
}

// The failing module registered a singleton of its own class before it
// failed; its code is unloaded, so the singleton must go with it, and the
// singleton it replaced comes back.
TEST_F(ComponentModel, AFailingModuleLeavesNoSingletonBehind) {
  constexpr VelaGUID kModuleSingleton{"{33333333-2222-3333-4444-555555555555}"};
  constexpr VelaGUID kReplacedSingleton{"{44444444-2222-3333-4444-555555555555}"};
  // This is the program's own singleton, which the module replaces while it loads.
  auto* before = new Probe();
  manager->SetSingleton(kReplacedSingleton, before);
  ASSERT_EQ(manager->LoadModule((kModules + "/fake_module_failing.so").c_str()), E_FAIL);
  IUnknown* out = nullptr;
  EXPECT_EQ(manager->GetSingleton(kModuleSingleton, &out), E_FAIL);
  ASSERT_EQ(manager->GetSingleton(kReplacedSingleton, &out), S_OK);
  EXPECT_EQ(out, before);
  out->Release();
  manager->SetSingleton(kReplacedSingleton, nullptr);
}

TEST_F(ComponentModel, LoadModulesTakesWildcardsAndWindowsNames) {
  // The wildcard matches both graphics modules under their .dll names.
  EXPECT_EQ(manager->LoadModules((std::string(VELA_MODULE_DIR) + "/graph_*.dll").c_str()), S_OK);
  EXPECT_EQ(manager->ModuleCount(), 2u);  // graph_sse and graph_mmx
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Create(4, 3, kPixelAlpha), S_OK);
  // A 4×3 picture with alpha has a row pitch of 16 bytes, which is 4 pixels of 4 bytes.
  EXPECT_EQ(picture->GetPitch(), 16);
  // A pattern that matches nothing and a single library without an entry point both give E_FAIL.
  EXPECT_EQ(manager->LoadModules((kModules + "/nothing_*.dll").c_str()), E_FAIL);
  EXPECT_EQ(manager->LoadModules((kModules + "/fake_module_no_entry.dll").c_str()), E_FAIL);
}

}  // namespace
