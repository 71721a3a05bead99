#include <vantir/framework/Component.h>

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

namespace {

// Counts the free-notification pairs ever made: a notice being passed on looks again
// at the removed component's pairs only when a reaction may have made one.
thread_local uint64_t pairsMade = 0;

// Removes one entry; pairs are entered once and mostly dropped newest first.
bool EraseLast(std::vector<TComponent*>& list, const TComponent* entry) {
  const auto at = std::find(list.rbegin(), list.rend(), entry);
  if (at == list.rend()) return false;
  list.erase(std::next(at).base());
  return true;
}

}  // namespace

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
    EraseLast(other->freeNotifies_, this);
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
  const size_t at = IndexOf(owner_->components_, this);
  return at == owner_->components_.size() ? -1 : static_cast<int>(at);
}

size_t TComponent::IndexAfter(const std::vector<TComponent*>& list, uint64_t order) {
  const auto at = std::upper_bound(list.begin(), list.end(), order,
                                   [](uint64_t o, const TComponent* c) { return o < c->order_; });
  return static_cast<size_t>(at - list.begin());
}

size_t TComponent::IndexOf(const std::vector<TComponent*>& list, const TComponent* component) {
  // Components are mostly freed newest first; each step of the search below reads
  // another component.
  if (!list.empty() && list.back() == component) return list.size() - 1;
  const auto at = std::lower_bound(
      list.begin(), list.end(), component->order_,
      [](const TComponent* c, uint64_t o) { return c->order_ < o; });
  return at != list.end() && *at == component ? static_cast<size_t>(at - list.begin()) : list.size();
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
  // Owned twice, it would be freed twice.
  if (component->owner_) component->owner_->RemoveComponent(component);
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
  ++pairsMade;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  // The pair is in both lists or in neither, so the shorter one tells, as when pairing:
  // a component watching thousands, told of a removal whose pair the destructor has
  // already dropped, does not search its whole list for it.
  if (!component) return;
  const bool mineShorter = freeNotifies_.size() <= component->freeNotifies_.size();
  if (mineShorter ? EraseLast(freeNotifies_, component) : EraseLast(component->freeNotifies_, this))
    mineShorter ? EraseLast(component->freeNotifies_, this) : EraseLast(freeNotifies_, component);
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
  TellComponents(component, operation);
}

void TComponent::TellComponents(TComponent* component, TOperation operation) {
  telling_.push_back(component);
  struct TDone {
    std::vector<TComponent*>& telling;
    ~TDone() { telling.pop_back(); }
  } done{telling_};
  SortOutNewComponents();

  // A removed component that still has free-notification pairs may be paired with
  // any of ours, plain ones too: then everyone is told, as the pair must go.
  const auto pairsLeft = [&] {
    return operation == opRemove && component && !component->freeNotifies_.empty();
  };
  bool everyone = pairsLeft();
  uint64_t pairs = pairsMade;
  // The walk does not copy its list. A reaction may free or add components: then it
  // goes on after the one that reacted, by its place, and never reaches a freed one.
  for (size_t i = 0;;) {
    const std::vector<TComponent*>& list = everyone ? components_ : listeners_;
    if (i >= list.size()) break;
    TComponent* c = list[i];
    const uint64_t order = c->order_;
    const uint64_t changes = listChanges_ + listenerChanges_;
    c->Notification(component, operation);
    bool moved = listChanges_ + listenerChanges_ != changes;
    if (!everyone && pairsMade != pairs) {
      pairs = pairsMade;
      everyone = pairsLeft();
      moved = moved || everyone;
    }
    i = moved ? IndexAfter(everyone ? components_ : listeners_, order) : i + 1;
  }
}

void TComponent::SortOutNewComponents() {
  size_t kept = 0;
  for (TComponent* c : newComponents_) {
    // One whose insert is being told is still being made (only its TComponent part
    // exists), so its class is looked at later. After its insert notice a component
    // is judged by its class as it is then: were a base class's constructor to insert
    // into or free from its owner's components, it would be judged by that base.
    if (std::find(telling_.begin(), telling_.end(), c) != telling_.end()) {
      newComponents_[kept++] = c;
      continue;
    }
    c->reacts_ = c->ClassHandlesNotices() ? TReacts::Yes : TReacts::No;
    c->UpdateListening();
  }
  newComponents_.resize(kept);
}

bool TComponent::ClassHandlesNotices() const {
  const TClassInfo& cls = ClassType();
  return cls.HandlesNotices || !cls.Type || typeid(*this) != *cls.Type;
}

void TComponent::UpdateListening() {
  for (TComponent* c = this; c->owner_; c = c->owner_) {
    const bool needs = c->reacts_ != TReacts::No || !c->listeners_.empty();
    if (needs == c->listening_) return;
    auto& list = c->owner_->listeners_;
    if (needs)
      list.insert(list.begin() + static_cast<ptrdiff_t>(IndexAfter(list, c->order_)), c);
    else
      list.erase(list.begin() + static_cast<ptrdiff_t>(IndexOf(list, c)));
    ++c->owner_->listenerChanges_;
    c->listening_ = needs;
  }
}

void TComponent::Insert(TComponent* component) {
  component->order_ = nextOrder_++;
  components_.push_back(component);
  ++listChanges_;
  if (!component->name_.empty()) names_[NameKey(component->name_)] = component;
  component->owner_ = this;
  component->listening_ = false;
  if (component->reacts_ == TReacts::Unknown) newComponents_.push_back(component);
  component->UpdateListening();
}

void TComponent::Remove(TComponent* component) {
  if (component->owner_ != this) return;
  const size_t at = IndexOf(components_, component);
  if (at < components_.size()) {
    components_.erase(components_.begin() + static_cast<ptrdiff_t>(at));
    ++listChanges_;
  }
  if (!component->name_.empty()) {
    const auto named = names_.find(NameKey(component->name_));
    if (named != names_.end() && named->second == component) names_.erase(named);
  }
  if (component->listening_) {
    listeners_.erase(listeners_.begin() + static_cast<ptrdiff_t>(IndexOf(listeners_, component)));
    ++listenerChanges_;
    component->listening_ = false;
  }
  EraseLast(newComponents_, component);
  component->owner_ = nullptr;
  UpdateListening();
}
