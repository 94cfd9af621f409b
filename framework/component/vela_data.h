// Owned byte buffer and zero-terminated string of the framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class VelaData {
 public:
  VelaData() = default;
  VelaData(const VelaData& other) { Assign(other); }
  VelaData& operator=(const VelaData& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  virtual ~VelaData() { Clear(); }

  // Makes room for n bytes, discarding the contents.
  virtual void Reallocate(size_t n);
  // Makes room for n bytes, keeping the first min(old, n).
  virtual void Resize(size_t n);
  // Frees the bytes and zeroes every member.
  virtual void Clear();
  virtual void Assign(const VelaData& other);

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Capacity() const { return capacity_; }
  size_t Length() const { return length_; }
  void SetLength(size_t n) { length_ = n; }
  uint32_t Extra() const { return extra_; }
  void SetExtra(uint32_t value) { extra_ = value; }

 protected:
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
  uint32_t extra_ = 0;
};

// A zero-terminated string in the program's code page. Growing it to n
// characters reserves the power of two above n + 1.
class VelaString : public VelaData {
 public:
  VelaString() = default;
  VelaString(std::string_view text) { Set(text); }
  VelaString(const char* text) { Set(text ? std::string_view(text) : std::string_view()); }
  VelaString(const std::string& text) { Set(text); }

  void Set(std::string_view text);
  void SetStringLength(size_t n);
  void Append(std::string_view text);

  const char* c_str() const { return data_ ? reinterpret_cast<const char*>(data_) : ""; }
  std::string_view view() const { return std::string_view(c_str(), length_); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return length_ == 0; }
  size_t size() const { return length_; }
  bool operator==(std::string_view other) const { return view() == other; }
};
