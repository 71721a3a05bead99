#include "framework/Component.h"

#include <algorithm>
#include <iterator>

#include "framework/ClassBuilder.h"
#include "framework/Consts.h"
#include "framework/SysUtils.h"

VANTIR_DEFINE_CLASS(TComponent, TPersistent, [](auto& c) {
  c.Property("Name", &TComponent::Name, &TComponent::SetName);
  c.Property("Tag", &TComponent::Tag).Default = 0;
})

bool IsValidIdent(const std::string& ident) {
  if (ident.empty()) return false;
  auto alpha = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
  if (!alpha(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(),
                     [&](char ch) { return alpha(ch) || (ch >= '0' && ch <= '9'); });
}

void FreeComponent(TComponent* component) {
  if (!component) return;
  component->BeforeDestruction();
  delete component;
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell everyone who asked; each reply removes the pair from both lists.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& theirs = other->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(Format(SListIndexError, index));
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

namespace {

// Names compare without regard to ASCII letter case, as strcasecmp does.
std::string NameKey(const std::string& name) {
  std::string key = name;
  for (char& ch : key)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return key;
}

}  // namespace

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto found = names_.find(NameKey(name));
  return found == names_.end() ? nullptr : found->second;
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(Format(SInvalidName, name));
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this) throw EComponentError(Format(SDuplicateName, name));
  }
  if (owner_) {
    if (!name_.empty()) owner_->names_.erase(NameKey(name_));
    if (!name.empty()) owner_->names_[NameKey(name)] = this;
  }
  name_ = name;
}

void TComponent::SetDesigning(bool value) {
  if (value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (TComponent* c : components_) c->SetDesigning(value);
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component->name_.empty() && FindComponent(component->name_))
    throw EComponentError(Format(SDuplicateName, component->name_));
  Insert(component);
  if (IsDesigning()) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    Remove(last);
    FreeComponent(last);
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // The pair is always entered in both lists or in neither, so the shorter one
  // tells: one component watching thousands does not walk its whole list each time.
  auto& mine = freeNotifies_;
  auto& theirs = component->freeNotifies_;
  const bool paired = mine.size() <= theirs.size()
                          ? std::find(mine.begin(), mine.end(), component) != mine.end()
                          : std::find(theirs.begin(), theirs.end(), this) != theirs.end();
  if (paired) return;
  mine.push_back(component);
  theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                      freeNotifies_.end());
  auto& theirs = component->freeNotifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

std::string TComponent::GetNamePath() { return name_; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root != this) return;
  const std::vector<TComponent*> snapshot = components_;
  for (TComponent* c : snapshot)
    if (!c->HasParent() || !c->GetParentComponent()) proc(c);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Every insert is told to all the owner's components, so this walk must not copy
  // the list each time. A reaction may free or add one: then the walk goes on after
  // the component that reacted, wherever it is now, and never reaches a freed one.
  for (size_t i = 0; i < components_.size();) {
    TComponent* c = components_[i];
    const uint64_t changes = listChanges_;
    c->Notification(component, operation);
    if (listChanges_ == changes) {
      ++i;
      continue;
    }
    const auto now = std::find(components_.begin(), components_.end(), c);
    if (now != components_.end()) i = static_cast<size_t>(now - components_.begin()) + 1;
  }
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  ++listChanges_;
  if (!component->name_.empty()) names_[NameKey(component->name_)] = component;
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  // Owners free their components last first: look from the end.
  const auto at = std::find(components_.rbegin(), components_.rend(), component);
  if (at != components_.rend()) {
    components_.erase(std::next(at).base());
    ++listChanges_;
  }
  if (!component->name_.empty()) {
    const auto named = names_.find(NameKey(component->name_));
    if (named != names_.end() && named->second == component) names_.erase(named);
  }
  component->owner_ = nullptr;
}
