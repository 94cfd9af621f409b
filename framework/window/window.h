// The application window and its message callbacks.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "framework/component/callback.h"
#include "framework/component/unknown.h"
#include "platform/window_system.h"

// Declared ahead for the window pointer in the callback info.
class VelaWindow;

// Handed to each message callback: set handled to end the walk.
struct VelaWindowCallbackInfo {
  // Set by a callback to stop WindowProc, which then returns that callback's result.
  bool handled = false;
  // The window whose WindowProc is running.
  VelaWindow* window = nullptr;
};

using IGWindowCallback =
    IGCallbackProc_r5<long, platform::NativeWindow, uint32_t, uintptr_t, intptr_t, VelaWindowCallbackInfo&>;

// Window style bits the program uses.
enum VelaWindowStyle : uint32_t {
  // The only bit CreateEx reads: it decides whether the native window is shown when made.
  kStyleVisible = 0x10000000,
  kStyleMaximizeBox = 0x00010000,
  kStyleMinimizeBox = 0x00020000,
  kStyleCaption = 0x00C00000,
  kStyleSysMenu = 0x00080000,
  kStyleClipChildren = 0x02000000,
  // Equals the bitwise OR of the six values above.
  kStyleGameWindow = 0x12CB0000,  // visible, clip children, caption, menus, boxes, fixed size
};

// The window interface, with VelaWindow as the implementation here; its methods act on the single
// native window the object holds.
class IGWindow : public IUnknown {
 public:
  // In VelaWindow this is CreateEx with an ex_style of 0.
  virtual VelaResult Create(const char* title, uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char* class_name) = 0;
  virtual VelaResult CreateEx(uint32_t ex_style, const char* title, uint32_t style, int32_t x, int32_t y, int32_t width,
                              int32_t height, const char* class_name) = 0;
  virtual void SetStyle(uint32_t style) = 0;
  virtual void SetStyles(uint32_t ex_style, uint32_t style) = 0;
  // Takes over a window made elsewhere.
  virtual VelaResult Attach(platform::NativeWindow window) = 0;
  // Destroys the native window only if this object created it rather than attached it.
  virtual void Detach() = 0;
  // Null while no window is held.
  virtual platform::NativeWindow GetHandle() = 0;
  virtual void Move(int32_t x, int32_t y) = 0;
  virtual void Resize(int32_t width, int32_t height) = 0;
  virtual void SetClientSize(int32_t width, int32_t height) = 0;
  virtual void SetTopmost(bool topmost) = 0;
  virtual void GetPos(int32_t* x, int32_t* y) = 0;
  // The outer size, which is the client size plus the borders; GetClientSize excludes them.
  virtual void GetSize(int32_t* width, int32_t* height) = 0;
  virtual void GetClientSize(int32_t* width, int32_t* height) = 0;
  virtual void SetTitle(const char* title) = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() = 0;
  virtual void ShowCursor(bool show) = 0;
  // Null is ignored, and adding a callback again moves it to the front.
  virtual void AddCallback(IGWindowCallback* callback) = 0;
  virtual void RemoveCallback(IGWindowCallback* callback) = 0;
  // Offers the message to the callbacks, newest first, until one sets handled.
  virtual long WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // A hook called once before the first window is made; true to go on.
  virtual bool PreRegisterClass() = 0;
};

class VelaWindow : public VelaTracked<IGWindow> {
 public:
  // Detaches, so a created window is destroyed and the callbacks are invalidated.
  ~VelaWindow() override;

  VelaResult Create(const char* title, uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                    const char* class_name) override;
  VelaResult CreateEx(uint32_t ex_style, const char* title, uint32_t style, int32_t x, int32_t y, int32_t width,
                      int32_t height, const char* class_name) override;
  // Stores only: neither this nor SetStyles changes the native window.
  void SetStyle(uint32_t style) override { style_ = style; }
  void SetStyles(uint32_t ex_style, uint32_t style) override;
  VelaResult Attach(platform::NativeWindow window) override;
  void Detach() override;
  platform::NativeWindow GetHandle() override { return handle_; }
  void Move(int32_t x, int32_t y) override;
  void Resize(int32_t width, int32_t height) override;
  void SetClientSize(int32_t width, int32_t height) override;
  void SetTopmost(bool topmost) override;
  void GetPos(int32_t* x, int32_t* y) override;
  void GetSize(int32_t* width, int32_t* height) override;
  void GetClientSize(int32_t* width, int32_t* height) override;
  void SetTitle(const char* title) override;
  void Show(bool show) override;
  bool IsVisible() override;
  void ShowCursor(bool show) override;
  void AddCallback(IGWindowCallback* callback) override;
  void RemoveCallback(IGWindowCallback* callback) override;
  long WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  // Lets creation always go on; since it is virtual, a subclass can return false to stop CreateEx.
  bool PreRegisterClass() override { return true; }

  // The window object of a native window, or null.
  static VelaWindow* FromHandle(platform::NativeWindow window);
  // Empty until a CreateEx with a non-empty class name.
  const std::string& ClassName() const { return class_name_; }

 private:
  // Null while no window is held; CreateEx and Attach fail while it is set.
  platform::NativeWindow handle_ = nullptr;
  bool created_ = false;  // made here (destroyed by Detach) rather than attached
  // Recorded by CreateEx and the setters; Attach leaves these unchanged.
  uint32_t style_ = 0;
  uint32_t ex_style_ = 0;
  std::string class_name_;
  // The last value given to ShowCursor.
  bool cursor_shown_ = true;
  std::list<ref_ptr<IGWindowCallback>> callbacks_;  // most recently added first
};
