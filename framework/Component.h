#pragma once
// Components: owned objects with a name, a state, end-of-loading and removal
// notifications. An owner frees what it owns, last created first.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <vantir/framework/Persistent.h>
#include <vantir/framework/Sets.h>

enum TComponentStateFlag {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// A component: has an owner that frees it, a name, and is told when others go.
class TComponent : public TPersistent {
  VANTIR_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& name) const;  // ignores letter case

  const std::string& Name() const { return name_; }
  // Must be a valid identifier, unique (ignoring case) among the owner's components;
  // EComponentError otherwise.
  virtual void SetName(const std::string& name);

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return state_.Contains(csLoading); }
  bool IsDesigning() const { return state_.Contains(csDesigning); }
  bool IsDestroying() const { return state_.Contains(csDestroying); }
  void SetDesigning(bool value);

  // Takes component from its previous owner, if any.
  void InsertComponent(TComponent* component);
  // Does nothing but tell the notice when component is not one of ours.
  void RemoveComponent(TComponent* component);
  // Frees the owned components, last created first (each through FreeComponent). A
  // derived destructor calls it first when its owned components must still see it whole.
  void DestroyComponents();
  // Runs while the object is still whole, just before it is deleted by its owner or
  // through FreeComponent: work whose reactions may reach the derived object (events
  // bound to its methods) belongs here, not in a destructor.
  virtual void BeforeDestruction() {}
  // Marks this component and all it owns as being destroyed.
  void Destroying();

  // Asks to be told (Notification with opRemove) when component is freed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Loading from a stored form: the reader marks the components it makes, then
  // calls Loaded on each once every property and reference is in place.
  void BeginLoading() { state_.Include(csLoading); }
  virtual void Loaded();

  std::string GetNamePath() override;

  // Nesting in stored forms. A component with a parent (a control in its container,
  // a menu item in its menu) is stored inside that parent and given it back when read.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  // Calls proc for each component stored directly inside this one, in stored order.
  // Here: when this is the root, the components it owns that have no parent (or
  // whose parent is not set). Containers and menus override it to list their
  // children owned by root; a container that is also the root calls this first and
  // then lists its own children.
  using TGetChildProc = std::function<void(TComponent* child)>;
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);

  int32_t Tag = 0;

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  TPersistent* GetOwner() override { return owner_; }
  void SetComponentState(TComponentState state) { state_ = state; }

 private:
  friend class TReader;  // ends the loading state of what a failed read leaves behind
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  // Passing notices on. Most components neither react to a notice nor own any that
  // do, and telling them is a call that changes nothing; told to every component of
  // an owner of thousands, each insert and each free cost thousands of calls. So an
  // owner keeps aside, in component order, the components a notice may reach
  // something in (listeners_): those whose class reacts (or is not known yet) and
  // those that have such components themselves. The only other effect of the base
  // Notification, dropping a free-notification pair with a removed component, is
  // kept by telling every component when the removed one still has pairs.
  enum class TReacts : uint8_t { Unknown, No, Yes };
  void TellComponents(TComponent* component, TOperation operation);
  // Looks at the class of each component inserted since the last notice.
  void SortOutNewComponents();
  // Enters this in its owner's listeners_, or takes it out, as it now needs; and so
  // on up, since an owner is a listener while it has listeners.
  void UpdateListening();
  bool ClassHandlesNotices() const;
  // The index in list (in component order) of the first component after order.
  static size_t IndexAfter(const std::vector<TComponent*>& list, uint64_t order);
  static size_t IndexOf(const std::vector<TComponent*>& list, const TComponent* component);

  TComponent* owner_ = nullptr;
  std::string name_;
  TComponentState state_;
  std::vector<TComponent*> components_;
  // The named ones among components_, by name in lower case: a form of thousands of
  // components finds each by name at once, not by a walk over all before it.
  std::unordered_map<std::string, TComponent*> names_;
  uint64_t listChanges_ = 0;  // counts inserts into and removals from components_
  std::vector<TComponent*> freeNotifies_;

  // Place among the owner's components: each insert gets a greater one, so
  // components_ and listeners_ are sorted by it and searched by halves.
  uint64_t order_ = 0;
  uint64_t nextOrder_ = 0;
  std::vector<TComponent*> listeners_;
  uint64_t listenerChanges_ = 0;  // counts changes of listeners_
  // Inserted, class not looked at yet: in its own insert notice a component is still
  // being made (only its TComponent part exists), so its class is known later.
  std::vector<TComponent*> newComponents_;
  // The components whose notices this one is passing on now (innermost last).
  std::vector<TComponent*> telling_;
  TReacts reacts_ = TReacts::Unknown;
  bool listening_ = false;  // in the owner's listeners_
};

bool IsValidIdent(const std::string& ident);

// Frees a component the way its owner does: BeforeDestruction, then delete.
void FreeComponent(TComponent* component);

// For std::unique_ptr of components that are freed by code.
struct TComponentDeleter {
  void operator()(TComponent* component) const { FreeComponent(component); }
};
