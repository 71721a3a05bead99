/*
 * Wraps a vector of raw pointers that the list never owns or deletes. Every indexed read, write,
 * delete, move and exchange goes through Check, which throws EListError carrying the bad index.
 * Insert accepts an index equal to Count and appends there. Null pointers are accepted, and
 * IndexOf finds the first one.
 */
#pragma once
// An index-checked list of object references.
#include <algorithm>
#include <vector>

#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

template <typename T>
class TList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  T* operator[](int index) const { return items_[Check(index)]; }
  T* Items(int index) const { return items_[Check(index)]; }
  void SetItem(int index, T* item) { items_[Check(index)] = item; }
  T* First() const { return Items(0); }
  // On an empty list Last asks for index -1 and throws, as First does for 0.
  T* Last() const { return Items(Count() - 1); }

  int Add(T* item) {
    items_.push_back(item);
    return Count() - 1;
  }
  void Insert(int index, T* item) {
    if (index < 0 || index > Count()) throw EListError(Format(SListIndexError, index));
    items_.insert(items_.begin() + index, item);
  }
  void Delete(int index) { items_.erase(items_.begin() + static_cast<long>(Check(index))); }
  // Removes the first occurrence; its former index, or -1.
  int Remove(T* item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  int IndexOf(const T* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  // To is checked against the count before the erase, so it must already be a valid index. Move(0,
  // 2) on [a, b, c] erases a to give [b, c], then inserts it at 2 to give [b, c, a].
  void Move(int from, int to) {
    if (from == to) return;
    T* item = Items(from);
    Check(to);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
  }
  // Exchanging an index with itself leaves the list unchanged.
  void Exchange(int a, int b) { std::swap(items_[Check(a)], items_[Check(b)]); }
  void Clear() { items_.clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
    return static_cast<size_t>(index);
  }
  std::vector<T*> items_;
};
