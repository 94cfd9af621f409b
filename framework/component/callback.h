// Callback objects: counted objects that carry a member-function call.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/component/unknown.h"

// The callback interface with no arguments and no result; the forms below take one argument, or
// two or five arguments and return R.
class IGCallbackProc_v0 : public IUnknown {
 public:
  virtual void Invoke() = 0;
};

template <class A>
class IGCallbackProc_v1 : public IUnknown {
 public:
  virtual void Invoke(A a) = 0;
};

template <class R, class A1, class A2>
class IGCallbackProc_r2 : public IUnknown {
 public:
  virtual R Invoke(A1 a1, A2 a2) = 0;
};

template <class R, class A1, class A2, class A3, class A4, class A5>
class IGCallbackProc_r5 : public IUnknown {
 public:
  virtual R Invoke(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) = 0;
};

// Binds a raw object pointer to a member-function pointer, and Invoke calls that method on that
// object. The object is neither counted nor owned here, so it must outlive every call of Invoke.
template <class T>
class VelaClassCallBackProc_mv0 final : public VelaTracked<IGCallbackProc_v0> {
 public:
  using Method = void (T::*)();
  VelaClassCallBackProc_mv0(T* object, Method method) : object_(object), method_(method) {}
  void Invoke() override { (object_->*method_)(); }

 private:
  T* object_;
  Method method_;
};

// The same binding for a one-argument method; because A is passed exactly as declared, a reference
// type for A passes by reference.
template <class T, class A>
class VelaClassCallBackProc_mv1 final : public VelaTracked<IGCallbackProc_v1<A>> {
 public:
  using Method = void (T::*)(A);
  VelaClassCallBackProc_mv1(T* object, Method method) : object_(object), method_(method) {}
  void Invoke(A a) override { (object_->*method_)(a); }

 private:
  T* object_;
  Method method_;
};

// The five-argument form; Invoke returns whatever the method returns, so R may also be void.
template <class T, class R, class A1, class A2, class A3, class A4, class A5>
class VelaClassCallBackProc_mr5 final : public VelaTracked<IGCallbackProc_r5<R, A1, A2, A3, A4, A5>> {
 public:
  using Method = R (T::*)(A1, A2, A3, A4, A5);
  VelaClassCallBackProc_mr5(T* object, Method method) : object_(object), method_(method) {}
  R Invoke(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) override { return (object_->*method_)(a1, a2, a3, a4, a5); }

 private:
  T* object_;
  Method method_;
};
