#pragma once
// A class-wide reference (`instance`): the long-lived component of a class publishes itself
// here. Every reference is reset when an app starts, never by a scene change, so a restarted
// app never sees a component of the app before it.
#include <functional>
#include <vector>

namespace bl {

namespace detail {
inline std::vector<std::function<void()>>& instance_resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace detail

// Resets every class-wide reference (the app calls it when it starts).
inline void reset_class_instances() {
  for (auto& reset : detail::instance_resets()) reset();
}

template <class T>
class ClassInstance {
 public:
  ClassInstance() {
    detail::instance_resets().push_back([this] { ptr_ = nullptr; });
  }
  ClassInstance(const ClassInstance&) = delete;
  ClassInstance& operator=(const ClassInstance&) = delete;
  ClassInstance& operator=(T* p) {
    ptr_ = p;
    return *this;
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const T* p) const { return ptr_ == p; }
  // Clears the reference if it still names `p` (its component is ending).
  void release(const T* p) {
    if (ptr_ == p) ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
};

// A class-wide value that lasts for one run of the app, as `instance` does: back to its initial
// value whenever an app starts, kept across scene changes.
template <class T>
class ClassValue {
 public:
  explicit ClassValue(T initial = T{}) : initial_(initial), value_(initial) {
    detail::instance_resets().push_back([this] { value_ = initial_; });
  }
  ClassValue(const ClassValue&) = delete;
  ClassValue& operator=(const ClassValue&) = delete;
  ClassValue& operator=(T v) {
    value_ = v;
    return *this;
  }
  const T& get() const { return value_; }

 private:
  T initial_;
  T value_;
};

}  // namespace bl
