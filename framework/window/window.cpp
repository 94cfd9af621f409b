/*
 * Wraps one native window, either made by CreateEx (and then destroyed by Detach) or taken over by
 * Attach (then only released). The object stores itself in the native window's user data so
 * FromHandle can find it, and clears that on Detach. Message callbacks are kept as counted
 * references, newest first. WindowProc offers each message to them in turn until one marks it
 * handled, and Detach invalidates them all.
 */
#include "framework/window/window.h"

VelaWindow::~VelaWindow() { Detach(); }

// Reads back the pointer that CreateEx or Attach stored; Detach sets it to null.
VelaWindow* VelaWindow::FromHandle(platform::NativeWindow window) {
  if (!window) return nullptr;
  return static_cast<VelaWindow*>(platform::GetWindowUserData(window));
}

VelaResult VelaWindow::Create(const char* title, uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                              const char* class_name) {
  return CreateEx(0, title, style, x, y, width, height, class_name);
}

VelaResult VelaWindow::CreateEx(uint32_t ex_style, const char* title, uint32_t style, int32_t x, int32_t y,
                                int32_t width, int32_t height, const char* class_name) {
  // Holds one native window per object: a second creation needs a Detach first.
  if (handle_) return E_FAIL;
  // The hook runs only while no class name is recorded. A null or empty class_name leaves it
  // empty, so the hook runs again on the next creation; the name is recorded before the window is
  // made, so a failed creation still counts.
  if (class_name_.empty()) {
    if (!PreRegisterClass()) return E_FAIL;
    class_name_ = class_name ? class_name : "";
  }
  // Of the style bits, only kStyleVisible reaches the platform; style and ex_style are just
  // stored.
  platform::NativeWindow window =
      platform::CreateNativeWindow(title ? title : "", x, y, width, height, (style & kStyleVisible) != 0);
  if (!window) return E_FAIL;
  handle_ = window;
  created_ = true;
  style_ = style;
  ex_style_ = ex_style;
  platform::SetWindowUserData(window, this);
  return S_OK;
}

void VelaWindow::SetStyles(uint32_t ex_style, uint32_t style) {
  ex_style_ = ex_style;
  style_ = style;
}

VelaResult VelaWindow::Attach(platform::NativeWindow window) {
  // created_ stays false so that Detach releases this window without destroying it.
  if (handle_ || !window) return E_FAIL;
  handle_ = window;
  created_ = false;
  platform::SetWindowUserData(window, this);
  return S_OK;
}

void VelaWindow::Detach() {
  // Whoever still shares a callback reference sees it gone.
  for (auto& callback : callbacks_) callback.Invalidate();
  // Callbacks are dropped even when no window is held.
  callbacks_.clear();
  if (!handle_) return;
  // Cleared before destroying, so FromHandle no longer finds this object.
  platform::SetWindowUserData(handle_, nullptr);
  if (created_) platform::DestroyNativeWindow(handle_);
  handle_ = nullptr;
  created_ = false;
}

void VelaWindow::Move(int32_t x, int32_t y) { platform::SetWindowPosition(handle_, x, y); }

void VelaWindow::Resize(int32_t width, int32_t height) { platform::SetWindowSize(handle_, width, height); }

// Sets the same platform size that GetClientSize reads back.
void VelaWindow::SetClientSize(int32_t width, int32_t height) { Resize(width, height); }

void VelaWindow::SetTopmost(bool topmost) { platform::SetWindowTopmost(handle_, topmost); }

void VelaWindow::GetPos(int32_t* x, int32_t* y) { platform::GetWindowPosition(handle_, x, y); }

void VelaWindow::GetSize(int32_t* width, int32_t* height) {
  // GetWindowSize gives the client area, and the borders are added to get the outer size: a client
  // of 800x600 with borders of 30 at the top and 8 elsewhere gives 816x638.
  int32_t w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  platform::GetWindowSize(handle_, &w, &h);
  platform::GetWindowBorders(handle_, &top, &left, &bottom, &right);
  if (width) *width = w + left + right;
  if (height) *height = h + top + bottom;
}

void VelaWindow::GetClientSize(int32_t* width, int32_t* height) { platform::GetWindowSize(handle_, width, height); }

void VelaWindow::SetTitle(const char* title) { platform::SetWindowTitle(handle_, title ? title : ""); }

void VelaWindow::Show(bool show) {
  // Does nothing without a window or when the visibility already matches.
  if (!handle_ || IsVisible() == show) return;
  platform::ShowNativeWindow(handle_, show);
}

bool VelaWindow::IsVisible() { return platform::IsWindowShown(handle_); }

void VelaWindow::ShowCursor(bool show) {
  cursor_shown_ = show;
  platform::ShowPointer(show);
}

void VelaWindow::AddCallback(IGWindowCallback* callback) {
  if (!callback) return;
  // Removing first keeps each callback in the list once and moves a re-added one to the front, so
  // it is offered messages first.
  RemoveCallback(callback);
  callbacks_.push_front(ref_ptr<IGWindowCallback>(callback));
}

void VelaWindow::RemoveCallback(IGWindowCallback* callback) {
  // Matches by pointer identity.
  callbacks_.remove_if([callback](const ref_ptr<IGWindowCallback>& held) { return held.get() == callback; });
}

long VelaWindow::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Hold ourselves and walk a copy: a callback may release the last outside
  // reference, or add and remove callbacks.
  ref_ptr<IGWindow> self(this);
  // References that have gone empty are pruned before the walk.
  callbacks_.remove_if([](const ref_ptr<IGWindowCallback>& held) { return !held; });
  auto snapshot = callbacks_;
  for (const auto& callback : snapshot) {
    if (!callback) continue;  // its object has gone meanwhile
    // A fresh info for each callback, so handled from one never carries over to the next.
    VelaWindowCallbackInfo info;
    info.window = this;
    long result = callback->Invoke(handle_, message, wparam, lparam, info);
    // The first callback to set handled ends the walk with its own result; with none, the result
    // is 0.
    if (info.handled) return result;
  }
  return 0;
}
