#include <vantir/framework/Collections.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/FormText.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>

#include <memory>

using namespace form_text;

namespace {

// Finds whether a class reads a property through its own handlers (picture data,
// key tables), without reading anything.
class TNameFiler : public TFiler {
 public:
  explicit TNameFiler(std::string_view name) : name_(name) {}
  bool Found = false;
  void DefineProperty(const std::string& name, std::function<void(const TPropValue&)>,
                      std::function<TPropValue()>, bool) override {
    Found = Found || SameText(name, name_);
  }
  void DefineBinaryProperty(const std::string& name, std::function<void(TStream&)>,
                            std::function<void(TStream&)>, bool) override {
    Found = Found || SameText(name, name_);
  }

 private:
  std::string_view name_;
};

}  // namespace

class TFormChecker {
 public:
  // Every property of props names something obj's class has: a published property,
  // a sub-object's along a dotted path, or one the class reads itself. Collection
  // items are checked on an item the collection makes.
  static void CheckProperties(TPersistent& obj, const std::vector<TPropNode>& props,
                              const TFormError& error) {
    for (const TPropNode& p : props) {
      std::string_view rest = p.Path;
      TPersistent* target = &obj;
      for (size_t dot; target && (dot = rest.find('.')) != std::string_view::npos;
           rest.remove_prefix(dot + 1)) {
        const TPropInfo* pi = target->ClassType().FindProperty(rest.substr(0, dot));
        if (!pi || pi->Kind != TTypeKind::tkClass || !pi->GetObject)
          error.Fail(p.Line, Format(SUnknownProperty, p.Path));
        target = pi->GetObject(*target);
      }
      if (!target) continue;  // a sub-object made only later: nothing to check it against
      if (const TPropInfo* pi = target->ClassType().FindProperty(rest)) {
        if (pi->Kind != TTypeKind::tkClass || !p.Value.IsCollection || !pi->GetObject) continue;
        if (auto* collection = dynamic_cast<TCollection*>(pi->GetObject(*target)))
          for (const TItemNode& item : p.Value.Items) CheckProperties(*collection->Add(), item.Props, error);
        continue;
      }
      TNameFiler filer(rest);
      target->DefineProperties(filer);
      if (!filer.Found) error.Fail(p.Line, Format(SUnknownProperty, p.Path));
    }
  }
};

namespace {

// A component of each class the library knows, owned by owner; nullptr for a class
// of the program's own, which registers only when the program runs.
TComponent* Sample(const std::string& className, TComponent* owner) {
  const TClassInfo* cls = FindClassInfo(className);
  return cls && cls->CreateComponent ? cls->CreateComponent(owner) : nullptr;
}

void CheckObject(const TObjectNode& node, TComponent* owner, const TFormError& error) {
  if (TComponent* sample = Sample(node.ClassName, owner))
    TFormChecker::CheckProperties(*sample, node.Props, error);
  for (const TObjectNode& child : node.Children) CheckObject(child, owner, error);
}

}  // namespace

void CheckFormProperties(std::string_view text, const std::string& sourceName, const std::string& rootClass) {
  const TFormError error(sourceName);
  const TObjectNode root = ParseFormText(text, error);
  std::unique_ptr<TComponent> sample(Sample(rootClass, nullptr));
  if (!sample) throw EClassNotFound(Format(SClassNotFound, rootClass));
  TFormChecker::CheckProperties(*sample, root.Props, error);
  for (const TObjectNode& child : root.Children) CheckObject(child, sample.get(), error);
}
