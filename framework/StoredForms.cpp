/*
 * Applies a parsed stored form to an existing root component, creating or reusing each nested
 * component and setting its properties in the order stored. TReader walks the node tree: ReadRoot
 * checks the root's class and applies its properties, ReadChild recurses into each nested object,
 * and ApplyProperty and SetProperty resolve dotted paths and convert each value to the property's
 * kind. Component references are recorded as fixups and set only after the whole tree is read, and
 * then Loaded runs on each surviving component. TReadGuard nulls the entries of components freed
 * during the read, so later passes skip them. A failure before Loaded makes Undo free every
 * component this read created.
 */
#include <vantir/framework/StoredForms.h>

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vantir/framework/Collections.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/FormText.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/Resources.h>
#include <vantir/framework/Streams.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/TypInfo.h>

using namespace form_text;

namespace {

// Tells the reader when a component it made or read is freed under it, so that it
// never touches a freed component. Each entry is found through an index: undoing a
// read of thousands of components stays linear.
class TReadGuard : public TComponent {
 public:
  // Has no owner, so the guard is never freed through another component.
  TReadGuard() : TComponent(nullptr) {}
  // Appends c to the list; the entry becomes nullptr when c is freed.
  void Add(std::vector<TComponent*>& list, TComponent* c) {
    // The index is taken before push_back, so it is the new entry's position; a component can sit
    // in both created_ and loaded_, hence the multimap.
    places_.emplace(c, TPlace{&list, list.size()});
    list.push_back(c);
    FreeNotification(c);
  }
  // True only when c was added to this very list and has not been freed since.
  bool Holds(const std::vector<TComponent*>& list, TComponent* c) const {
    const auto [first, last] = places_.equal_range(c);
    return std::any_of(first, last, [&](const auto& place) { return place.second.List == &list; });
  }

 protected:
  // Only removals matter: every slot that recorded c, in any list, is set to nullptr and c's
  // entries are dropped, so a later free of another component at the same address is not confused
  // with it.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op != opRemove) return;
    const auto [first, last] = places_.equal_range(c);
    for (auto it = first; it != last; ++it) (*it->second.List)[it->second.Index] = nullptr;
    places_.erase(first, last);
  }

 private:
  struct TPlace {
    std::vector<TComponent*>* List;
    size_t Index;
  };
  std::unordered_multimap<TComponent*, TPlace> places_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Applying a parsed form to components

class TReader {
 public:
  TReader(TComponent* root, const TFormError& error)
      : root_(root), error_(error) {}

  // The stored class must be the root's class or one of its ancestors, compared
  // case-insensitively: a root of a class derived from TForm accepts a form stored as TForm.
  void ReadRoot(const TObjectNode& node) {
    bool classFits = false;
    for (const TClassInfo* c = &root_->ClassType(); c; c = c->Parent)
      if (SameText(c->Name, node.ClassName)) classFits = true;
    if (!classFits)
      error_.Fail(node.Line, Format(SRootClassMismatch, node.ClassName, root_->ClassName()));

    // The root is loaded_[0], so a fixup whose Component is 0 refers to the root.
    root_->BeginLoading();
    loaded_.push_back(root_);
    try {
      if (!node.Name.empty()) root_->SetName(node.Name);
      std::vector<TStep> steps;
      for (const auto& p : node.Props) ApplyProperty(root_, p, 0, steps);
      for (const auto& child : node.Children) ReadChild(child, root_);
      // References wait until all children are read, so a component named later in the text can
      // still be referred to earlier.
      ResolveReferences();
    } catch (...) {
      // Loaded never runs after a failed read; Undo frees what this read made and clears the
      // loading state on the rest.
      Undo();
      throw;
    }
    // Every component gets its end of loading even when an earlier one fails;
    // the first failure is raised afterwards.
    std::exception_ptr first;
    // Null entries are components freed during the read; the rest get Loaded in the order they
    // were read.
    for (size_t i = 0; i < loaded_.size(); ++i) {
      TComponent* c = loaded_[i];
      if (!c) continue;
      try {
        c->Loaded();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }

 private:
  // How to find an object again from a component: through sub-object properties
  // and collection items (by ID), so that a reference is never set on an object
  // that was freed after it was read.
  struct TStep {
    // Item true means step into the collection item with this ID; false means step into the
    // sub-object of the published property Property.
    bool Item = false;
    std::string Property;
    int ID = 0;
  };
  struct TFixup {
    // An index into loaded_, not a pointer, so a component freed before resolution shows up as a
    // null entry instead of a dangling pointer.
    size_t Component;
    std::vector<TStep> Steps;
    const TPropInfo* Prop;
    std::string Reference;
    int Line;
  };

  // A filer that hands one stored value to the class's handler of that name.
  class TReadFiler : public TFiler {
   public:
    // name_ is the last segment of the property path, the name matched against the class's own
    // handlers.
    TReadFiler(const TReader& reader, const TPropNode& prop, std::string name)
        : reader_(reader), prop_(prop), name_(std::move(name)) {}
    bool Found = false;

    // Only the handler whose name matches takes the value; the write side and its flag are ignored
    // when reading.
    void DefineProperty(const std::string& name, std::function<void(const TPropValue&)> readData,
                        std::function<TPropValue()>, bool) override {
      if (!Take(name)) return;
      if (!readData) reader_.error_.Fail(prop_.Line, Format(SReadOnlyProperty, prop_.Path));
      readData(prop_.Value.Scalar);
    }
    void DefineBinaryProperty(const std::string& name, std::function<void(TStream&)> readData,
                              std::function<void(TStream&)>, bool) override {
      if (!Take(name)) return;
      if (!readData) reader_.error_.Fail(prop_.Line, Format(SReadOnlyProperty, prop_.Path));
      // A binary property needs a bytes value; it is copied into a memory stream rewound to 0 so
      // the handler reads it from the start.
      const auto* bytes = std::get_if<TBytes>(&prop_.Value.Scalar);
      if (!bytes) reader_.error_.Fail(prop_.Line, Format(SInvalidValueOf, prop_.Path));
      TMemoryStream stream;
      if (!bytes->empty()) stream.WriteBuffer(bytes->data(), static_cast<int64_t>(bytes->size()));
      stream.SetPosition(0);
      readData(stream);
    }

   private:
    // Only the first handler of a matching name takes the value; later ones with the same name are
    // passed over, and a collection value is rejected.
    bool Take(const std::string& name) {
      if (Found || !SameText(name, name_)) return false;
      Found = true;
      if (prop_.Value.IsCollection) reader_.error_.Fail(prop_.Line, Format(SInvalidValueOf, prop_.Path));
      return true;
    }
    const TReader& reader_;
    const TPropNode& prop_;
    std::string name_;
  };

  void ReadChild(const TObjectNode& node, TComponent* parent) {
    const TClassInfo* cls = FindClassInfo(node.ClassName);
    // An unknown class raises EClassNotFound, not the usual read error, so callers can tell the
    // two apart.
    if (!cls) throw EClassNotFound(error_.Text(node.Line, Format(SClassNotFound, node.ClassName)));
    if (!cls->CreateComponent) error_.Fail(node.Line, Format(SNotAComponentClass, node.ClassName));

    // A named object the root already owns is read into instead of made; an unnamed one is always
    // made anew.
    TComponent* comp = node.Name.empty() ? nullptr : root_->FindComponent(node.Name);
    if (comp) {
      // A reused component must be of the stored class or a class derived from it, else the name
      // counts as a duplicate.
      if (!comp->InheritsFrom(*cls)) error_.Fail(node.Line, Format(SDuplicateName, node.Name));
      // The same component named twice in the text is rejected, since its properties would be
      // applied twice.
      if (guard_.Holds(loaded_, comp)) error_.Fail(node.Line, Format(SComponentReadTwice, node.Name));
      comp->BeginLoading();
    } else {
      // Made components are owned by the root and recorded in created_, which is what Undo frees.
      comp = cls->CreateComponent(root_);
      guard_.Add(created_, comp);
      comp->BeginLoading();
      if (!node.Name.empty()) comp->SetName(node.Name);
    }
    guard_.Add(loaded_, comp);
    // This position in loaded_ is what fixups for this component and its sub-objects store.
    const size_t index = loaded_.size() - 1;

    if (!node.Name.empty()) {
      if (const TFieldInfo* field = root_->ClassType().FindField(node.Name)) {
        // Set fails when the component's class does not fit the field's type.
        if (!field->Set(root_, comp))
          error_.Fail(node.Line, Format(SFieldClassMismatch, node.Name, node.ClassName));
      } else if (parent == root_ && root_->ClassType().PublishesMembers()) {
        // A class written for this form expects its top-level components in fields;
        // one it forgot to register would be a null pointer in its code. Nested
        // ones (menu items, a panel's controls) are often reached through others.
        error_.Fail(node.Line, Format(SFieldNotRegistered, root_->ClassName(), node.Name));
      }
    }
    // Only components that have a parent, such as controls, are put under the enclosing object.
    if (comp->HasParent()) comp->SetParentComponent(parent);

    std::vector<TStep> steps;
    for (const auto& p : node.Props) ApplyProperty(comp, p, index, steps);
    for (const auto& child : node.Children) ReadChild(child, comp);
  }

  // For "Font.Name": the segment Font must be a class-kind property with a getter; its object
  // becomes the target and a step for Font is pushed, then Name is set on the font. A last segment
  // that is no published property goes to the class's DefineProperties handlers. steps is cut back
  // to its entry depth on return.
  void ApplyProperty(TPersistent* obj, const TPropNode& p, size_t component, std::vector<TStep>& steps) {
    const size_t depth = steps.size();
    std::string_view rest = p.Path;
    TPersistent* target = obj;
    for (size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1)) {
      const std::string_view segment = rest.substr(0, dot);
      const TPropInfo* pi = target->ClassType().FindProperty(segment);
      if (!pi || pi->Kind != TTypeKind::tkClass || !pi->GetObject)
        error_.Fail(p.Line, Format(SUnknownProperty, p.Path));
      TPersistent* sub = pi->GetObject(*target);
      if (!sub) error_.Fail(p.Line, Format(SNoSubObject, std::string(segment)));
      steps.push_back(TStep{false, pi->Name, 0});
      target = sub;
    }
    if (const TPropInfo* pi = target->ClassType().FindProperty(rest)) {
      SetProperty(target, pi, p, component, steps);
    } else {
      TReadFiler filer(*this, p, std::string(rest));
      target->DefineProperties(filer);
      if (!filer.Found) error_.Fail(p.Line, Format(SUnknownProperty, p.Path));
    }
    steps.resize(depth);
  }

  void SetProperty(TPersistent* obj, const TPropInfo* pi, const TPropNode& p, size_t component,
                   std::vector<TStep>& steps) {
    const TValueNode& v = p.Value;
    auto invalid = [&]() { error_.Fail(p.Line, Format(SInvalidValueOf, p.Path)); };
    // Class-kind properties take only a collection value.
    if (pi->Kind == TTypeKind::tkClass) {
      if (!v.IsCollection) invalid();
      ReadCollection(obj, pi, p, component, steps);
      return;
    }
    if (v.IsCollection) invalid();
    const auto* ident = std::get_if<TIdent>(&v.Scalar);
    const auto* integer = std::get_if<int64_t>(&v.Scalar);
    auto readOnly = [&]() { error_.Fail(p.Line, Format(SReadOnlyProperty, p.Path)); };

    switch (pi->Kind) {
      case TTypeKind::tkInteger: {
        if (!pi->SetOrd) readOnly();
        int32_t fromIdent = 0;
        // Accepts INT32_MIN up to UINT32_MAX; values above INT32_MAX keep their 32-bit pattern, so
        // $FFFFFFFF sets -1. An identifier is tried only if the property has a name-to-integer
        // mapping, such as colour names.
        if (integer && *integer >= INT32_MIN && *integer <= int64_t{UINT32_MAX})
          pi->SetOrd(*obj, static_cast<int32_t>(static_cast<uint32_t>(*integer)));
        else if (ident && pi->IdentToInt && pi->IdentToInt(ident->Name, fromIdent))
          pi->SetOrd(*obj, fromIdent);
        else
          invalid();
        return;
      }
      case TTypeKind::tkBoolean:
        if (!pi->SetOrd) readOnly();
        // Booleans are only the identifiers True or False, in any case; an integer 1 is not
        // accepted.
        if (ident && SameText(ident->Name, "True"))
          pi->SetOrd(*obj, 1);
        else if (ident && SameText(ident->Name, "False"))
          pi->SetOrd(*obj, 0);
        else
          invalid();
        return;
      case TTypeKind::tkEnumeration: {
        if (!pi->SetOrd) readOnly();
        // The value is the name's position in EnumNames; no identifier, no names, or an unknown
        // name gives -1 and fails.
        const int ord = ident && pi->EnumNames ? Ordinal(*pi->EnumNames, ident->Name) : -1;
        if (ord < 0) invalid();
        pi->SetOrd(*obj, ord);
        return;
      }
      case TTypeKind::tkSet: {
        if (!pi->SetOrd) readOnly();
        const auto* set = std::get_if<TSetValue>(&v.Scalar);
        if (!set || !pi->EnumNames) invalid();
        // Each name sets the bit of its ordinal: names with ordinals 0 and 2 give 5. Ordinals of
        // 64 or more do not fit the 64-bit mask and fail.
        uint64_t bits = 0;
        for (const auto& name : set->Names) {
          const int ord = Ordinal(*pi->EnumNames, name);
          if (ord < 0 || ord >= 64) invalid();
          bits |= uint64_t{1} << ord;
        }
        pi->SetOrd(*obj, static_cast<int64_t>(bits));
        return;
      }
      case TTypeKind::tkFloat:
        if (!pi->SetFloat) readOnly();
        // Integers are accepted for floats and converted.
        if (const auto* f = std::get_if<double>(&v.Scalar))
          pi->SetFloat(*obj, *f);
        else if (integer)
          pi->SetFloat(*obj, static_cast<double>(*integer));
        else
          invalid();
        return;
      case TTypeKind::tkString: {
        if (!pi->SetString) readOnly();
        const auto* s = std::get_if<std::string>(&v.Scalar);
        if (!s) invalid();
        pi->SetString(*obj, *s);
        return;
      }
      case TTypeKind::tkComponent:
        if (!pi->SetComponent) readOnly();
        if (!ident) invalid();
        // nil clears the reference at once; any other name is deferred as a fixup carrying a copy
        // of the current step path.
        if (SameText(ident->Name, "nil"))
          pi->SetComponent(*obj, nullptr);
        else
          fixups_.push_back(TFixup{component, steps, pi, ident->Name, p.Line});
        return;
      case TTypeKind::tkMethod:
        if (!pi->SetMethod) readOnly();
        // Method names may not be dotted; nil passes an empty name, and an EReadError from binding
        // is re-raised with this line.
        if (!ident || ident->Name.find('.') != std::string::npos) invalid();
        try {
          pi->SetMethod(*obj, root_, SameText(ident->Name, "nil") ? std::string() : ident->Name);
        } catch (const EReadError& e) {
          error_.Fail(p.Line, e.Message);
        }
        return;
      case TTypeKind::tkClass:
        break;
    }
    // Kinds that reach here have no conversion and fail.
    invalid();
  }

  // Case-insensitive; the first match wins; -1 when absent.
  static int Ordinal(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (SameText(names[i], name)) return static_cast<int>(i);
    return -1;
  }

  void ReadCollection(TPersistent* obj, const TPropInfo* pi, const TPropNode& p, size_t component,
                      std::vector<TStep>& steps) {
    // The stored items replace the collection's contents: it is cleared and one item is added per
    // stored item.
    auto* collection = dynamic_cast<TCollection*>(pi->GetObject ? pi->GetObject(*obj) : nullptr);
    if (!collection) error_.Fail(p.Line, Format(SNotACollection, p.Path));
    steps.push_back(TStep{false, pi->Name, 0});
    collection->BeginUpdate();
    try {
      collection->Clear();
      for (const auto& item : p.Value.Items) {
        TCollectionItem* made = collection->Add();
        // The item's ID, not its position, is stored as the step, so a fixup finds the item again
        // by ID or not at all.
        steps.push_back(TStep{true, std::string(), made->ID()});
        for (const auto& ip : item.Props) ApplyProperty(made, ip, component, steps);
        steps.pop_back();
      }
    } catch (...) {
      try {
        // EndUpdate still runs on failure, and any exception it raises is dropped so the original
        // one propagates.
        collection->EndUpdate();
      } catch (...) {
      }
      throw;
    }
    collection->EndUpdate();
    steps.pop_back();
  }

  // Replays the steps from the fixup's component; null when the component was freed, a sub-object
  // is gone or an item ID is no longer found.
  TPersistent* Locate(const TFixup& f) const {
    TPersistent* obj = loaded_[f.Component];
    for (const auto& step : f.Steps) {
      if (!obj) return nullptr;
      if (step.Item) {
        auto* collection = dynamic_cast<TCollection*>(obj);
        obj = collection ? collection->FindItemID(step.ID) : nullptr;
      } else {
        const TPropInfo* pi = obj->ClassType().FindProperty(step.Property);
        obj = pi && pi->GetObject ? pi->GetObject(*obj) : nullptr;
      }
    }
    return obj;
  }

  // "DXDraw" names a component of the root, or the root itself when it has that name;
  // "MainForm.DXDraw" is accepted only when MainForm is the root's name; deeper paths give null.
  TComponent* FindReference(const std::string& name) const {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
      if (!root_->Name().empty() && SameText(name, root_->Name())) return root_;
      return root_->FindComponent(name);
    }
    // Owner.Component: only the form being read is known here.
    if (!SameText(std::string_view(name).substr(0, dot), root_->Name())) return nullptr;
    const std::string rest = name.substr(dot + 1);
    return rest.find('.') == std::string::npos ? root_->FindComponent(rest) : nullptr;
  }

  void ResolveReferences() {
    for (const auto& f : fixups_) {
      TPersistent* obj = Locate(f);
      if (!obj) continue;  // freed since it was read
      TComponent* target = FindReference(f.Reference);
      // A name that matches no component fails with this fixup's line.
      if (!target) error_.Fail(f.Line, Format(SUnresolvedReference, f.Reference));
      try {
        f.Prop->SetComponent(*obj, target);
      } catch (const EReadError& e) {
        error_.Fail(f.Line, e.Message);
      }
    }
  }

  void Undo() {
    // Freed newest first; a component already freed by deleting another has been nulled by the
    // guard and is skipped.
    for (size_t i = created_.size(); i-- > 0;) {
      TComponent* c = created_[i];
      if (!c) continue;
      if (!c->Name().empty())
        if (const TFieldInfo* field = root_->ClassType().FindField(c->Name())) field->Set(root_, nullptr);
      delete c;
    }
    // The root and reused components leave the loading state without getting Loaded.
    for (TComponent* c : loaded_)
      if (c) c->state_.Exclude(csLoading);
  }

  TComponent* root_;
  const TFormError& error_;
  std::vector<TComponent*> loaded_;   // root first, then in the order read
  std::vector<TComponent*> created_;  // made by this read
  std::vector<TFixup> fixups_;
  TReadGuard guard_;
};

void ReadComponentText(TComponent* root, std::string_view text, const std::string& sourceName) {
  const TFormError error(sourceName);
  // The whole text is parsed first, so a syntax error raises before any component is touched.
  const TObjectNode node = ParseFormText(text, error);
  TReader(root, error).ReadRoot(node);
}

void ReadComponentResource(TComponent* root, const std::string& resourceName) {
  const std::optional<std::string_view> text = FindResourceText(resourceName);
  // A missing resource raises EResNotFound before parsing.
  if (!text) throw EResNotFound(Format(SResourceNotFound, resourceName));
  ReadComponentText(root, *text, resourceName);
}


void CheckFormTextSyntax(std::string_view text) {
  // With no source name, error messages carry only the line; the parse result is discarded.
  const TFormError error("");
  ParseFormText(text, error);
}
