/*
 * Collects a class's runtime information. The constructor records name, parent and type, and a
 * factory when T can be built from an owner or a collection. Build runs the declaring lambda
 * against the builder and moves out the finished TClassInfo. Each Property overload wraps a getter
 * and setter, or a field, into typed closures, and Add picks the TTypeKind and matching accessor
 * closures from the value type at compile time. Event, Field and Method register what a stored
 * form's reader uses to bind handler names and fill component fields. Every closure casts its
 * object to T statically, so it must only receive objects of T or a class derived from it.
 */
#pragma once
// Builds a class's information: factory, published properties and methods.
// Used by VANTIR_DEFINE_CLASS in source files only.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <vantir/framework/Collections.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Objects.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>
#include <vantir/platform/base/Colors.h>

namespace class_builder_detail {
// Recognises TSet<E> and exposes E, so that a set property can find its element type's names.
template <typename T>
struct IsSet : std::false_type {};
template <typename E>
struct IsSet<TSet<E>> : std::true_type {
  using Element = E;
};
// Recognises std::function members, so the plain-data Property can send event fields to Event.
template <typename T>
struct IsFunction : std::false_type {};
template <typename Sig>
struct IsFunction<std::function<Sig>> : std::true_type {};

// &T::Notification has the type of a member of the class that declares the
// override T inherits; TComponent's own means no class in between reacts.
template <typename Member>
inline constexpr bool OverridesNotification =
    !std::is_same_v<Member, void (TComponent::*)(TComponent*, TOperation)>;
}  // namespace class_builder_detail

// True when Self's objects react to notices (see TClassInfo::HandlesNotices). Written
// out where it is used, in a member function of Self, which may name the protected
// Notification; a component class whose Notification cannot be named so (an overload
// set) counts as reacting.
#define VANTIR_HANDLES_NOTICES(Self)                                                 \
  [](auto* self) {                                                                   \
    using T = std::remove_pointer_t<decltype(self)>;                                 \
    if constexpr (requires { &T::Notification; })                                    \
      return class_builder_detail::OverridesNotification<decltype(&T::Notification)>; \
    else                                                                             \
      return std::is_base_of_v<TComponent, T>;                                       \
  }(static_cast<Self*>(nullptr))

template <typename T>
class TClassBuilder {
 public:
  // Factories are assigned only when T is concrete, derives from TComponent or TCollectionItem,
  // and has the matching one-argument constructor; otherwise they are not assigned here.
  TClassBuilder(const char* name, const TClassInfo& parent) {
    info_.Name = name;
    info_.Parent = &parent;
    info_.Type = &typeid(T);
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*> &&
                  !std::is_abstract_v<T>)
      info_.CreateComponent = [](TComponent* owner) -> TComponent* { return new T(owner); };
    if constexpr (std::is_base_of_v<TCollectionItem, T> &&
                  std::is_constructible_v<T, TCollection*> && !std::is_abstract_v<T>)
      info_.CreateItem = [](TCollection* c) -> TObject* { return new T(c); };
  }

  // Returns the builder so that calls can be chained inside the declaring lambda.
  TClassBuilder& HandlesNotices(bool value) {
    info_.HandlesNotices = value;
    return *this;
  }

  // Moves info_ out, so Build is meant to run only once per builder.
  template <typename F>
  TClassInfo Build(F&& declare) {
    declare(*this);
    return std::move(info_);
  }

  // A property read and written through a getter and a setter.
  template <typename C, typename V, typename S>
  TPropInfo& Property(const std::string& name, V (C::*get)() const, void (C::*set)(S)) {
    using Value = std::remove_cvref_t<V>;
    // The getter's result is published with const and reference removed, so a getter returning
    // const std::string& becomes a std::string property. The value is converted to the setter's
    // parameter type at each call.
    return Add<Value>(name, [get](T& o) -> Value { return (o.*get)(); },
                      [set](T& o, const Value& v) { (o.*set)(v); });
  }
  // A read-only property; only sub-objects (Font, Items) are stored this way.
  template <typename C, typename V>
  TPropInfo& Property(const std::string& name, V (C::*get)() const) {
    using Value = std::remove_cvref_t<V>;
    // Passing nullptr as the setter makes Add register no setter closure.
    return Add<Value>(name, [get](T& o) -> Value { return (o.*get)(); }, nullptr);
  }
  // A property that is plain data.
  template <typename C, typename V>
    requires(!std::is_function_v<V>)
  TPropInfo& Property(const std::string& name, V C::*field) {
    // std::function fields become tkMethod events instead of copied values. The requires clause
    // keeps member-function pointers out of this overload, so they reach the getter forms.
    if constexpr (class_builder_detail::IsFunction<V>::value) {
      return Event(name, field);
    } else {
      return Add<V>(name, [field](T& o) -> V { return o.*field; },
                    [field](T& o, const V& v) { o.*field = v; });
    }
  }
  // A colour: an integer that stored forms may spell as clWhite, clBtnFace, ...
  template <typename C, typename S>
  TPropInfo& Color(const std::string& name, TColor (C::*get)() const, void (C::*set)(S)) {
    // Registers the property as usual, then attaches conversions between colour values and their
    // identifiers.
    TPropInfo& p = Property(name, get, set);
    return WithColorNames(p);
  }
  template <typename C>
  TPropInfo& Color(const std::string& name, TColor C::*field) {
    TPropInfo& p = Property(name, field);
    return WithColorNames(p);
  }
  // An event: std::function member bound by a stored form to a method of its root.
  template <typename C, typename Sig>
  TPropInfo& Event(const std::string& name, std::function<Sig> C::*member) {
    auto p = NewProperty(name, TTypeKind::tkMethod);
    // An empty method name clears the handler and forgets its binding. Otherwise the method is
    // looked up in the root's class and bound to the root. The std::any must hold exactly
    // std::function<Sig>, so a method with any other signature throws. The name is kept in
    // EventBindings so that it can be written back.
    p->SetMethod = [member, name](TPersistent& obj, TComponent* root, const std::string& method) {
      T& self = static_cast<T&>(obj);
      if (method.empty()) {
        self.*member = nullptr;
        obj.EventBindings.erase(name);
        return;
      }
      // A null root, or a method the root's class does not publish, leads to the EReadError below.
      const TMethodInfo* info = root ? root->ClassType().FindMethod(method) : nullptr;
      if (!info) throw EReadError(Format("メソッド '%s' が見つかりません", method));
      std::any bound = info->Bind(root);
      auto* fn = std::any_cast<std::function<Sig>>(&bound);
      if (!fn) throw EReadError(Format("メソッド '%s' は %s に合いません", method, name));
      self.*member = *fn;
      obj.EventBindings[name] = method;
    };
    // Returns the recorded name only while a handler is set. A handler assigned in code, with no
    // binding recorded, reads as empty.
    p->GetMethod = [member, name](TPersistent& obj) -> std::string {
      T& self = static_cast<T&>(obj);
      if (!(self.*member)) return std::string();
      auto it = obj.EventBindings.find(name);
      return it == obj.EventBindings.end() ? std::string() : it->second;
    };
    return Push(std::move(p));
  }
  // A published component field of a form, filled by the reader with the stored
  // component of the same name.
  template <typename C, typename P>
    requires std::is_base_of_v<TComponent, P>
  void Field(const std::string& name, P* C::*field) {
    // A component of the wrong class returns false and leaves the field untouched; a null
    // component sets the field to null and succeeds.
    info_.OwnFields.push_back(TFieldInfo{name, [field](TObject* instance, TComponent* component) {
                                           auto* typed = dynamic_cast<P*>(component);
                                           if (component && !typed) return false;
                                           static_cast<T*>(instance)->*field = typed;
                                           return true;
                                         }});
  }
  // A published method a stored form can bind events to.
  template <typename C, typename R, typename... A>
  void Method(const std::string& name, R (C::*method)(A...)) {
    // The bound function holds the raw instance pointer, so it is valid only while that instance
    // lives. Its type std::function<R(A...)> is exactly what Event's any_cast must match.
    info_.OwnMethods.push_back(TMethodInfo{name, [method](TObject* instance) -> std::any {
                                             T* self = static_cast<T*>(instance);
                                             return std::function<R(A...)>(
                                                 [self, method](A... args) -> R {
                                                   return (self->*method)(std::forward<A>(args)...);
                                                 });
                                           }});
  }

 private:
  // Writing uses ColorToIdent and reading uses IdentToColor; either returns false when the value
  // or the text has no colour name.
  static TPropInfo& WithColorNames(TPropInfo& p) {
    p.IntToIdent = [](int32_t v, std::string& s) {
      const char* n = nullptr;
      if (!ColorToIdent(v, n)) return false;
      s = n;
      return true;
    };
    p.IdentToInt = [](const std::string& s, int32_t& v) { return IdentToColor(s.c_str(), v); };
    return p;
  }
  std::unique_ptr<TPropInfo> NewProperty(const std::string& name, TTypeKind kind) {
    auto p = std::make_unique<TPropInfo>();
    p->Name = name;
    p->Kind = kind;
    return p;
  }
  // The property lives on the heap behind its unique_ptr, so the returned reference stays valid as
  // the vector grows. This lets Color and WithCharsetNames adjust the property after it is pushed.
  TPropInfo& Push(std::unique_ptr<TPropInfo> p) {
    info_.OwnProperties.push_back(std::move(p));
    return *info_.OwnProperties.back();
  }

  // The order of the branches matters: bool is tested before the integral case because bool is
  // integral, and component pointers before the general TPersistent pointer case.
  template <typename V, typename G, typename S>
  TPropInfo& Add(const std::string& name, G get, S set) {
    using namespace class_builder_detail;
    std::unique_ptr<TPropInfo> p;
    constexpr bool hasSetter = !std::is_same_v<S, std::nullptr_t>;
    if constexpr (std::is_same_v<V, bool>) {
      p = NewProperty(name, TTypeKind::tkBoolean);
      // Booleans are stored as ordinals 1 and 0; any nonzero value reads back as true.
      p->GetOrd = [get](TPersistent& o) -> int64_t { return get(static_cast<T&>(o)) ? 1 : 0; };
      if constexpr (hasSetter)
        p->SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), v != 0); };
    } else if constexpr (std::is_enum_v<V>) {
      p = NewProperty(name, TTypeKind::tkEnumeration);
      p->EnumNames = &TEnumNames<V>::Names();
      // Enumerations travel as their ordinal and are cast back to V by the setter.
      p->GetOrd = [get](TPersistent& o) -> int64_t {
        return static_cast<int64_t>(get(static_cast<T&>(o)));
      };
      if constexpr (hasSetter)
        p->SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), static_cast<V>(v)); };
    } else if constexpr (IsSet<V>::value) {
      p = NewProperty(name, TTypeKind::tkSet);
      p->EnumNames = &TEnumNames<typename IsSet<V>::Element>::Names();
      // Sets travel as their Bits mask and are rebuilt with FromBits.
      p->GetOrd = [get](TPersistent& o) -> int64_t {
        return static_cast<int64_t>(get(static_cast<T&>(o)).Bits());
      };
      if constexpr (hasSetter)
        p->SetOrd = [set](TPersistent& o, int64_t v) {
          set(static_cast<T&>(o), V::FromBits(static_cast<uint64_t>(v)));
        };
    } else if constexpr (std::is_integral_v<V>) {
      p = NewProperty(name, TTypeKind::tkInteger);
      // Integers widen to int64_t on reading and are narrowed back to V by static_cast on writing.
      p->GetOrd = [get](TPersistent& o) -> int64_t { return get(static_cast<T&>(o)); };
      if constexpr (hasSetter)
        p->SetOrd = [set](TPersistent& o, int64_t v) { set(static_cast<T&>(o), static_cast<V>(v)); };
    } else if constexpr (std::is_floating_point_v<V>) {
      p = NewProperty(name, TTypeKind::tkFloat);
      p->GetFloat = [get](TPersistent& o) -> double { return get(static_cast<T&>(o)); };
      if constexpr (hasSetter)
        p->SetFloat = [set](TPersistent& o, double v) { set(static_cast<T&>(o), static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, std::string>) {
      p = NewProperty(name, TTypeKind::tkString);
      p->GetString = [get](TPersistent& o) -> std::string { return get(static_cast<T&>(o)); };
      if constexpr (hasSetter)
        p->SetString = [set](TPersistent& o, const std::string& v) { set(static_cast<T&>(o), v); };
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_base_of_v<TComponent, std::remove_pointer_t<V>>) {
      // The setter rejects a component of another class with EReadError; null is accepted and
      // passed on.
      p = NewProperty(name, TTypeKind::tkComponent);
      p->GetComponent = [get](TPersistent& o) -> TComponent* { return get(static_cast<T&>(o)); };
      if constexpr (hasSetter)
        p->SetComponent = [set, name](TPersistent& o, TComponent* c) {
          auto* typed = dynamic_cast<V>(c);
          if (c && !typed) throw EReadError(Format("%s に %s は設定できません", name, c->ClassName()));
          set(static_cast<T&>(o), typed);
        };
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_base_of_v<TPersistent, std::remove_pointer_t<V>>) {
      // Sub-objects get a getter only, even when a setter was supplied; their own properties are
      // reached through the returned object.
      p = NewProperty(name, TTypeKind::tkClass);
      p->GetObject = [get](TPersistent& o) -> TPersistent* { return get(static_cast<T&>(o)); };
    } else {
      // The condition depends on V, so only a type that reaches this branch fails to compile.
      static_assert(sizeof(V) == 0, "unsupported published property type");
    }
    return Push(std::move(p));
  }

  TClassInfo info_;
};
