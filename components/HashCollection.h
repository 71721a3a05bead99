#pragma once
// Collections whose items are found by name through 256 buckets of chained items,
// without a linear search. The picture and wave collections derive from these.
#include <array>
#include <cstdint>
#include <string>

#include <vantir/framework/Collections.h>

class THashCollection;

// The bucket of a name, 0 to 255: from its code page 932 form lowered, n bytes
// long: (n * 16 + byte[n - 2] + byte[0]) mod 256, the bytes only when n >= 2.
int32_t NameHash(const std::string& name);

// An item of a collection found by name.
class THashCollectionItem : public TCollectionItem {
  VANTIR_CLASS(THashCollectionItem)
 public:
  // Appended at the end of collection, filed in the bucket of the empty name.
  explicit THashCollectionItem(TCollection* collection);
  ~THashCollectionItem() override;

  const std::string& Name() const { return name_; }
  // Re-files the item when the text differs (letter case counts).
  void SetName(const std::string& value);

  void Assign(TPersistent* source) override;
  std::string DisplayName() const override;
  void SetIndex(int index) override;
  void SetCollection(TCollection* collection) override;

  // Kept by the collection; read them, do not set them.
  int32_t BucketNumber = 0;  // the bucket of Name
  int32_t CachedIndex = 0;   // the position in the collection

 private:
  friend class THashCollection;
  void AddHash();
  void RemoveHash();
  // Lowers CachedIndex of every item after this one (it is about to leave).
  void RenumberFollowers();

  std::string name_;
  THashCollection* hashed_ = nullptr;  // the collection whose chains hold this item
  THashCollectionItem* prev_ = nullptr;
  THashCollectionItem* next_ = nullptr;
};

// A collection whose items are found by name, letter case aside.
class THashCollection : public TCollection {
  VANTIR_CLASS(THashCollection)
 public:
  explicit THashCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
  ~THashCollection() override;

  // The position of the item named name, ignoring letter case, or -1. Of several
  // such items, the one created or named last.
  int IndexOfName(const std::string& name) const;

 private:
  friend class THashCollectionItem;
  void Renumber(int from, int to);
  std::array<THashCollectionItem*, 256> hash_{};
};
