/*
 * Keeps an ordered list of items of one registered class that it owns and frees. Each item holds a
 * pointer back to its collection and an id unique within it. Membership only changes through the
 * item: its SetCollection or destructor calls the collection's private InsertItem and RemoveItem.
 * Changes report through Changed, which calls the virtual Update only while no BeginUpdate is
 * open, so Clear and Assign send one report for many edits.
 */
#include <vantir/framework/Collections.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

VANTIR_DEFINE_CLASS(TCollectionItem, TPersistent, [](auto&) {})
VANTIR_DEFINE_CLASS(TCollection, TPersistent, [](auto&) {})

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// Leaves the old collection before joining the new one. Joining appends at the end and gives the
// item a fresh id, so moving it back never restores its old id or place.
void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection_ == collection) return;
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current >= 0 && current != index) {
    collection_->MoveItem(current, index);
    Changed(true);
  }
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

std::string TCollectionItem::GetNamePath() {
  if (!collection_) return ClassName();
  return Format("%s[%d]", collection_->GetNamePath(), Index());
}

void TCollectionItem::Changed(bool allItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

TCollection::TCollection(const TClassInfo& itemClass, TPersistent* owner)
    : itemClass_(&itemClass), owner_(owner) {}

// Each delete ends in the item's RemoveItem, which takes it out of items_, so the loop stops once
// every item is freed.
TCollection::~TCollection() {
  // No change reports while the collection itself goes away.
  ++updateCount_;
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
  if (!itemClass_->CreateItem)
    throw EInvalidOperation(Format("%s は項目を作成できません", itemClass_->Name));
  TObject* made = itemClass_->CreateItem(this);
  return static_cast<TCollectionItem*>(made);
}

// Add appends, then SetIndex moves. With three items, Insert(1) adds at index 3 and MoveItem(3, 1)
// shifts the old items 1 and 2 up. Insert(3) finds the new item already at 3 and moves nothing.
TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) throw EListError(Format(SListIndexError, index));
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) { delete Items(index); }

// Freeing from the back keeps each erase cheap. The open update turns the report each removal
// would make into the single one EndUpdate makes, and it is closed even when a delete throws.
void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) delete items_.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::EndUpdate() {
  --updateCount_;
  Changed();
}

// Returning on self-assignment matters because Clear would first free the very items being copied.
// Clear's own EndUpdate runs inside the outer update, so only the last EndUpdate reports.
void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// If the owner's path is Grid, this gives Grid.Items, and the item at index 2 gives Grid.Items[2].
std::string TCollection::GetNamePath() {
  if (owner_) return owner_->GetNamePath() + ".Items";
  return ClassName();
}

void TCollection::MoveItem(int from, int to) {
  if (from < 0 || from >= Count()) throw EListError(Format(SListIndexError, from));
  if (to < 0 || to >= Count()) throw EListError(Format(SListIndexError, to));
  TCollectionItem* item = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextId_++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->collection_ = nullptr;
  Changed();
}
