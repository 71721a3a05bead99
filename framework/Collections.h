#pragma once
// Ordered collections that own their items. Items know their collection and
// position; every change is reported through the collection's Update.
#include <string>
#include <vector>

#include <vantir/framework/Persistent.h>

class TCollection;

// An item of a collection.
class TCollectionItem : public TPersistent {
  VANTIR_CLASS(TCollectionItem)
 public:
  // Appends the item to collection (when given).
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return collection_; }
  // Moves the item into another collection (or out of any, with nullptr).
  virtual void SetCollection(TCollection* collection);
  int ID() const { return id_; }
  int Index() const;
  // Moves the item to that position and reports the change.
  virtual void SetIndex(int index);
  // The name shown for the item; the class name unless a derived class knows better.
  virtual std::string DisplayName() const;
  std::string GetNamePath() override;

 protected:
  // Reports a change of this item (or of all items) to the collection.
  void Changed(bool allItems);
  TPersistent* GetOwner() override;

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

// An ordered collection of items of one class, stored with its owner.
class TCollection : public TPersistent {
  VANTIR_CLASS(TCollection)
 public:
  // itemClass must be a collection item class (it has CreateItem).
  explicit TCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  const TClassInfo& ItemClass() const { return *itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Clears this collection and adds a copy of each of source's items.
  void Assign(TPersistent* source) override;
  std::string GetNamePath() override;

  // Moves an item (used by the item's SetIndex).
  void MoveItem(int from, int to);

 protected:
  // A change of item, or of the whole collection when item is nullptr.
  virtual void Update(TCollectionItem* item);
  void Changed();
  TPersistent* GetOwner() override { return owner_; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  const TClassInfo* itemClass_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
  int nextId_ = 0;
};
