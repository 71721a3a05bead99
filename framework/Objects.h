#pragma once
// The root of the class hierarchy, with class information that stored forms use:
// the class name, the parent class, a factory and the published properties.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class TObject;
class TComponent;
class TCollection;
struct TPropInfo;

// A published method of a class (an event handler a stored form can name):
// Bind makes the callable for one instance, held in a std::any as std::function<Sig>.
struct TMethodInfo {
  std::string Name;
  std::function<std::any(TObject* instance)> Bind;
};

// A published field of a form: a component pointer the reader fills when it makes
// the stored component of that name (MainForm's DXDraw). Set refuses (returns
// false) a component of the wrong class; nullptr clears it.
struct TFieldInfo {
  std::string Name;
  std::function<bool(TObject* instance, TComponent* component)> Set;
};

struct TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  // Set for component classes that can be made from a stored form.
  std::function<TComponent*(TComponent* owner)> CreateComponent;
  // Set for collection item classes.
  std::function<TObject*(TCollection* collection)> CreateItem;
  // The properties this class publishes itself, in stored order.
  std::vector<std::unique_ptr<TPropInfo>> OwnProperties;
  std::vector<TMethodInfo> OwnMethods;
  std::vector<TFieldInfo> OwnFields;
  // The class itself, to tell its objects from objects of a subclass that declares
  // no class information of its own (whose code we know nothing about).
  const std::type_info* Type = nullptr;
  // For component classes: whether the class, or a base below TComponent, overrides
  // TComponent::Notification. An owner passes notices on only to components that
  // react to them or own components that may, so reading or freeing thousands of
  // plain siblings stays linear. Unknown classes count as reacting.
  bool HandlesNotices = true;

  TClassInfo();
  ~TClassInfo();
  TClassInfo(TClassInfo&&) noexcept;
  TClassInfo& operator=(TClassInfo&&) noexcept;

  bool InheritsFrom(const TClassInfo& other) const;
  // The base classes' properties first, then this class's.
  std::vector<const TPropInfo*> Properties() const;
  const TPropInfo* FindProperty(std::string_view name) const;  // ignores letter case
  const TMethodInfo* FindMethod(std::string_view name) const;  // ignores letter case
  const TFieldInfo* FindField(std::string_view name) const;    // ignores letter case
  // True when the class or a base publishes fields or methods: a class written for
  // a stored form, which must have one and a field for each of its top-level
  // components.
  bool PublishesMembers() const;
};

// The root of the classes: class information for stored forms.
class TObject {
 public:
  virtual ~TObject() = default;
  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const;
  const std::string& ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }
};

// Classes known by name, for stored forms and stored pictures.
void RegisterClass(const TClassInfo& cls);
const TClassInfo* FindClassInfo(std::string_view name);  // nullptr when unknown

// Declares the class information of a class derived from TObject.
#define VANTIR_CLASS(Self)                         \
 public:                                           \
  static const TClassInfo& StaticClass();          \
  const TClassInfo& ClassType() const override;

// Defines it in the class's source file: VANTIR_DEFINE_CLASS(TFoo, TBar, [](auto& c) {
// c.Property(...); }) . The class is registered by name.
// Notification is protected, so whether the class overrides it is asked here, inside
// a member of the class (see VANTIR_HANDLES_NOTICES in framework/ClassBuilder.h).
#define VANTIR_DEFINE_CLASS(Self, Parent, ...)                                        \
  const TClassInfo& Self::StaticClass() {                                             \
    static const TClassInfo info = TClassBuilder<Self>(#Self, Parent::StaticClass()) \
                                       .HandlesNotices(VANTIR_HANDLES_NOTICES(Self))  \
                                       .Build(__VA_ARGS__);                           \
    return info;                                                                      \
  }                                                                                   \
  const TClassInfo& Self::ClassType() const { return StaticClass(); }                \
  [[maybe_unused]] static const bool Self##_registered_ =                             \
      (RegisterClass(Self::StaticClass()), true);
