/*
 * Class lookups walk the Parent chain from the class itself to the root, so a subclass finds its
 * bases' properties, methods and fields. Name matches compare lengths first and then run
 * strncasecmp over that many bytes, which ignores letter case without needing a terminated
 * string_view. The registry maps names to class information in a case-ignoring std::map created on
 * first use, so registrations made by static initialisers in other sources never meet an
 * unconstructed map.
 */
#include <vantir/framework/Objects.h>

#include <strings.h>

#include <map>

#include <vantir/framework/TypInfo.h>

// These are defined here, where TypInfo.h makes TPropInfo complete, because destroying or
// move-assigning the unique_ptr<TPropInfo> list needs the full type.
TClassInfo::TClassInfo() = default;
TClassInfo::~TClassInfo() = default;
TClassInfo::TClassInfo(TClassInfo&&) noexcept = default;
TClassInfo& TClassInfo::operator=(TClassInfo&&) noexcept = default;

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  // The walk starts at this class, so every class inherits from itself.
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  // Recursing to the root first puts the farthest base's properties at the front: TPersistent's
  // come before a subclass's own, each group in its own stored order.
  std::vector<const TPropInfo*> result = Parent ? Parent->Properties() : std::vector<const TPropInfo*>{};
  for (const auto& p : OwnProperties) result.push_back(p.get());
  return result;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  // The nearest class wins because the walk returns on the first match, so a name a subclass
  // publishes hides the same name in a base.
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& p : c->OwnProperties)
      if (p->Name.size() == name.size() && strncasecmp(p->Name.c_str(), name.data(), name.size()) == 0)
        return p.get();
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& m : c->OwnMethods)
      if (m.Name.size() == name.size() && strncasecmp(m.Name.c_str(), name.data(), name.size()) == 0)
        return &m;
  return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& f : c->OwnFields)
      if (f.Name.size() == name.size() && strncasecmp(f.Name.c_str(), name.data(), name.size()) == 0)
        return &f;
  return nullptr;
}

bool TClassInfo::PublishesMembers() const {
  // Properties alone do not count; only a field or a method anywhere up the chain makes this true.
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (!c->OwnFields.empty() || !c->OwnMethods.empty()) return true;
  return false;
}

const TClassInfo& TObject::StaticClass() {
  static const TClassInfo info = [] {
    TClassInfo i;
    i.Name = "TObject";
    return i;
  }();
  return info;
}

const TClassInfo& TObject::ClassType() const { return StaticClass(); }

namespace {
struct Caseless {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
std::map<std::string, const TClassInfo*, Caseless>& Registry() {
  static std::map<std::string, const TClassInfo*, Caseless> registry;
  return registry;
}
}  // namespace

// A name already present, in any letter case, is overwritten. Only the pointer is kept, so the
// class information must outlive every lookup.
void RegisterClass(const TClassInfo& cls) { Registry()[cls.Name] = &cls; }

const TClassInfo* FindClassInfo(std::string_view name) {
  auto it = Registry().find(std::string(name));
  return it == Registry().end() ? nullptr : it->second;
}
