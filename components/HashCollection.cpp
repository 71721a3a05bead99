/*
 * Keeps 256 buckets of doubly linked item chains beside the collection's ordered items, so
 * IndexOfName walks one chain instead of the whole list. An item files itself in its name's bucket
 * on entering a hashed collection and on every rename. It unlinks itself on leaving or on
 * destruction. Each item also keeps CachedIndex, its position, which moves correct and which
 * removals lower for the items after it. The collection's destructor clears each item's hashed_,
 * so the items' own destructors later skip the chains.
 */
#include <vantir/components/HashCollection.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/platform/base/CodePage.h>

VANTIR_DEFINE_CLASS(THashCollectionItem, TCollectionItem, [](auto& c) {
  c.Property("Name", &THashCollectionItem::Name, &THashCollectionItem::SetName);
})
VANTIR_DEFINE_CLASS(THashCollection, TCollection, [](auto&) {})

namespace {

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Names compare with the letters A-Z folded, as the hash lowers exactly those:
// two names that compare equal always share a bucket.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace

int32_t NameHash(const std::string& name) {
  // Names are UTF-8 in the program; the hash is defined over their code page 932
  // bytes. Plain ASCII names (all of this program's) skip the conversion.
  std::string lower = IsAscii(name) ? name : Utf8ToCp932(name);
  // Lowered before hashing, so names differing only in A-Z case land in one bucket.
  CharLowerBuffA(lower);
  const size_t n = lower.size();
  // "Map" lowers to "map", n = 3: 48 + 'a' (97) + 'm' (109) = 254. The empty name gives 0, and one
  // byte gives 16.
  uint32_t h = static_cast<uint32_t>(n) * 16;
  if (n >= 2)
    h += static_cast<uint8_t>(lower[n - 2]) + static_cast<uint32_t>(static_cast<uint8_t>(lower[0]));
  return static_cast<int32_t>(h % 256);
}

THashCollectionItem::THashCollectionItem(TCollection* collection) : TCollectionItem(collection) {
  hashed_ = dynamic_cast<THashCollection*>(collection);
  if (hashed_) {
    // The base constructor has already appended the item, so its position is the last one. It
    // starts filed under the empty name's bucket, 0.
    CachedIndex = hashed_->Count() - 1;
    AddHash();
  }
}

THashCollectionItem::~THashCollectionItem() {
  if (hashed_) {
    // Runs before unlinking, while CachedIndex still names this item's position.
    RenumberFollowers();
    RemoveHash();
    hashed_ = nullptr;
  }
}

void THashCollectionItem::RenumberFollowers() {
  for (int i = CachedIndex + 1; i < hashed_->Count(); ++i)
    if (auto* item = dynamic_cast<THashCollectionItem*>(hashed_->Items(i))) --item->CachedIndex;
}

void THashCollectionItem::SetCollection(TCollection* collection) {
  if (collection == Collection()) return;
  if (hashed_) {
    RenumberFollowers();
    RemoveHash();
    hashed_ = nullptr;
  }
  TCollectionItem::SetCollection(collection);
  // Any collection that is not a THashCollection leaves the item unfiled, with hashed_ null.
  hashed_ = dynamic_cast<THashCollection*>(collection);
  if (hashed_) {
    CachedIndex = hashed_->Count() - 1;
    AddHash();
  }
}

void THashCollectionItem::SetName(const std::string& value) {
  // Compares with case, so "map" to "Map" re-files the item; it stays in the same bucket.
  if (value == name_) return;
  name_ = value;
  if (hashed_) {
    RemoveHash();
    AddHash();
  }
}

void THashCollectionItem::AddHash() {
  BucketNumber = NameHash(name_);
  THashCollectionItem*& head = hashed_->hash_[static_cast<size_t>(BucketNumber)];
  prev_ = nullptr;
  next_ = head;
  if (head) head->prev_ = this;
  // New and renamed items go to the head, so IndexOfName finds the latest one first.
  head = this;
}

void THashCollectionItem::RemoveHash() {
  if (prev_) {
    prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
  } else {
    THashCollectionItem*& head = hashed_->hash_[static_cast<size_t>(BucketNumber)];
    // An item with no predecessor that is not the head is in no chain, and nothing changes.
    if (head == this) {
      head = next_;
      if (next_) next_->prev_ = nullptr;
    }
  }
  prev_ = nullptr;
  next_ = nullptr;
}

void THashCollectionItem::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<THashCollectionItem*>(source)) {
    SetName(other->Name());
    return;
  }
  TCollectionItem::Assign(source);
}

std::string THashCollectionItem::DisplayName() const {
  return name_.empty() ? TCollectionItem::DisplayName() : name_;
}

void THashCollectionItem::SetIndex(int index) {
  if (!hashed_) {
    TCollectionItem::SetIndex(index);
    return;
  }
  if (index == CachedIndex) return;
  const int from = CachedIndex;
  // Only the positions between from and index shift; e.g. moving 5 to 2 renumbers 2 to 5.
  hashed_->MoveItem(from, index);
  // Positions are right again before anyone hears of the move.
  hashed_->Renumber(std::min(from, index), std::max(from, index));
  Changed(true);
}

THashCollection::THashCollection(const TClassInfo& itemClass, TPersistent* owner)
    : TCollection(itemClass, owner) {}

THashCollection::~THashCollection() {
  // The base destructor frees the items after this part is gone: they leave no
  // chains behind to tidy.
  for (int i = 0; i < Count(); ++i)
    if (auto* item = dynamic_cast<THashCollectionItem*>(Items(i))) {
      // Cleared so the item destructors run by the base skip RenumberFollowers and RemoveHash.
      item->hashed_ = nullptr;
      item->prev_ = item->next_ = nullptr;
    }
  hash_.fill(nullptr);
}

void THashCollection::Renumber(int from, int to) {
  // Stops at Count() - 1 even when to is larger.
  for (int i = from; i <= to && i < Count(); ++i)
    if (auto* item = dynamic_cast<THashCollectionItem*>(Items(i))) item->CachedIndex = i;
}

int THashCollection::IndexOfName(const std::string& name) const {
  for (const THashCollectionItem* item = hash_[static_cast<size_t>(NameHash(name))]; item; item = item->next_)
    if (SameName(item->name_, name)) return item->CachedIndex;
  return -1;
}
