#pragma once
// The named-operation table: each component class lists its public fields and operations by
// name. It serves delayed calls by name, button wiring, the script runner and debug dumps.
#include <concepts>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/value.h"

namespace bl {

class Component;
class GameObject;
class ObjectRef;
struct Template;

enum class ArgKind { None, Bool, Int, Float, Text };

struct FieldInfo {
  std::string name;
  std::function<Value(const Component&)> get;
  // Sets a scalar field from a script or scene value; false when the value does not fit.
  std::function<bool(Component&, const Value&)> set;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

struct ClassInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OpInfo* op(std::string_view n) const {
    for (auto& o : ops)
      if (o.name == n) return &o;
    return nullptr;
  }
};

// An operation's name as the code writes it, with the place it is written: a name the class does
// not list is reported at that place. Helpers that pass a name on take an OpName, so the place
// stays the one of their caller.
struct OpName {
  template <class S>
    requires std::is_convertible_v<const S&, std::string_view>
  OpName(const S& name, std::source_location where = std::source_location::current())
      : text(name), where(where) {}
  std::string_view text;
  std::source_location where;
};

// True when the class lists the operation; else a failed check at the name's place.
bool check_op(const ClassInfo& info, const OpName& op);

namespace detail {
GameObject* object_of(const Component* c);
std::string template_name(const Template* t);

template <class T>
Value to_value(const T& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
                std::is_same_v<D, std::string> || std::is_same_v<D, std::vector<std::string>> ||
                std::is_same_v<D, std::vector<int>>) {
    return Value(v);
  } else if constexpr (std::is_same_v<D, double>) {
    return Value(static_cast<float>(v));
  } else if constexpr (std::is_enum_v<D>) {
    return Value(static_cast<int>(v));
  } else if constexpr (std::is_same_v<D, GameObject*>) {
    return Value(v);
  } else if constexpr (std::is_same_v<D, ObjectRef>) {
    return Value(v.get());
  } else if constexpr (std::is_same_v<D, const Template*> || std::is_same_v<D, Template*>) {
    return Value(template_name(v));
  } else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
    return Value(object_of(v));
  } else if constexpr (requires { { v.get() } -> std::convertible_to<const Component*>; }) {
    return Value(object_of(v.get()));  // a ComponentRef
  } else if constexpr (requires { v.size(); v[0]; }) {
    ObjectList out;
    for (const auto& e : v) {
      Value ev = to_value(e);
      auto* o = std::get_if<GameObject*>(&ev);
      out.push_back(o ? *o : nullptr);
    }
    return Value(out);
  } else {
    static_assert(sizeof(T) == 0, "field type not supported by the operation table");
  }
}

template <class T>
bool from_value(const Value& v, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
    if (auto* i = std::get_if<int>(&v)) return out = *i != 0, true;
  } else if constexpr (std::is_same_v<T, int>) {
    if (auto* i = std::get_if<int>(&v)) return out = *i, true;
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (auto* f = std::get_if<float>(&v)) return out = static_cast<T>(*f), true;
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<T>(*i), true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
  } else if constexpr (std::is_enum_v<T>) {
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<T>(*i), true;
  } else if constexpr (std::is_same_v<T, GameObject*> || std::is_same_v<T, ObjectRef>) {
    // Scene set-up hands objects to fields it knows only by name.
    if (auto* o = std::get_if<GameObject*>(&v)) return out = *o, true;
  }
  return false;
}

template <class A>
constexpr ArgKind arg_kind() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else return ArgKind::Text;
}
}  // namespace detail

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name) { info_.name = std::move(name); }

  template <class F>
  ClassBuilder& field(std::string name, F C::*member) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](const Component& c) { return detail::to_value(static_cast<const C&>(c).*member); },
        [member](Component& c, const Value& v) {
          if constexpr (requires(F f) { detail::from_value(v, f); }) {
            return detail::from_value(v, static_cast<C&>(c).*member);
          }
          return false;
        }});
    return *this;
  }

  // A read-only field computed by a getter.
  template <class F>
  ClassBuilder& property(std::string name, F (C::*getter)() const) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [getter](const Component& c) { return detail::to_value((static_cast<const C&>(c).*getter)()); },
        [](Component&, const Value&) { return false; }});
    return *this;
  }

  // A field read and set through a getter and a setter, for a class that must hear of changes.
  template <class F>
  ClassBuilder& property(std::string name, F (C::*getter)() const, void (C::*setter)(F)) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [getter](const Component& c) { return detail::to_value((static_cast<const C&>(c).*getter)()); },
        [setter](Component& c, const Value& v) {
          F f{};
          if (!detail::from_value(v, f)) return false;
          (static_cast<C&>(c).*setter)(f);
          return true;
        }});
    return *this;
  }

  ClassBuilder& op(std::string name, void (C::*fn)()) {
    info_.ops.push_back(OpInfo{std::move(name), ArgKind::None,
                               [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }

  template <class A>
  ClassBuilder& op(std::string name, void (C::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    info_.ops.push_back(OpInfo{std::move(name), detail::arg_kind<A>(), [fn](Component& c, const Value& v) {
                                 D arg{};
                                 detail::from_value(v, arg);
                                 (static_cast<C&>(c).*fn)(arg);
                               }});
    return *this;
  }

  // Inherits the fields and operations of a base class.
  ClassBuilder& base(const ClassInfo& base_info) {
    info_.fields.insert(info_.fields.end(), base_info.fields.begin(), base_info.fields.end());
    info_.ops.insert(info_.ops.end(), base_info.ops.begin(), base_info.ops.end());
    return *this;
  }

  ClassInfo take() { return std::move(info_); }

 private:
  ClassInfo info_;
};

}  // namespace bl

// Inside a component class: declares its operation table, filled by the class's own static
// `reflect`, so private fields and operations can be listed too.
#define BL_COMPONENT(Name)                                             \
 public:                                                               \
  static const ::bl::ClassInfo& static_class_info();                   \
  const ::bl::ClassInfo& class_info() const override { return static_class_info(); } \
                                                                       \
 private:                                                              \
  static void reflect(::bl::ClassBuilder<Name>& b);                    \
                                                                       \
 public:

// In the class's source file: defines the table; the body fills `b`.
#define BL_REFLECT(Name)                                                          \
  const ::bl::ClassInfo& Name::static_class_info() {                              \
    static const ::bl::ClassInfo info = [] {                                      \
      ::bl::ClassBuilder<Name> builder(#Name);                                    \
      reflect(builder);                                                           \
      return builder.take();                                                      \
    }();                                                                          \
    return info;                                                                  \
  }                                                                               \
  void Name::reflect(::bl::ClassBuilder<Name>& b)
