#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/ClassBuilder.h"
#include "framework/Classes.h"

namespace {

std::vector<std::string> events;

class TProbe : public TComponent {
  VANTIR_CLASS(TProbe)
 public:
  explicit TProbe(TComponent* owner) : TComponent(owner) {}
  ~TProbe() override { events.push_back("free " + Name()); }
  TProbe* Buddy = nullptr;
  TComponent* FreeOnInsert = nullptr;  // freed when the owner gains a component

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opInsert && FreeOnInsert) {
      events.push_back(Name() + " frees " + FreeOnInsert->Name());
      delete std::exchange(FreeOnInsert, nullptr);
    }
    if (op == opRemove && c == Buddy) {
      events.push_back(Name() + " lost " + c->Name());
      Buddy = nullptr;
    }
  }
};

}  // namespace

VANTIR_DEFINE_CLASS(TProbe, TComponent, [](auto&) {})

namespace {

TEST(Component, OwnerFreesInReverseOrderOfCreation) {
  events.clear();
  auto* owner = new TComponent(nullptr);
  auto* a = new TProbe(owner);
  a->SetName("A");
  auto* b = new TProbe(owner);
  b->SetName("B");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(owner->FindComponent("a"), a);
  delete owner;
  EXPECT_EQ(events, (std::vector<std::string>{"free B", "free A"}));
}

TEST(Component, FreeNotificationClearsReferences) {
  events.clear();
  TComponent owner(nullptr);
  auto* a = new TProbe(&owner);
  a->SetName("A");
  auto* b = new TProbe(nullptr);
  b->SetName("B");
  a->Buddy = b;
  b->FreeNotification(a);
  delete b;
  EXPECT_EQ(a->Buddy, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"free B", "A lost B"}));
}

TEST(Component, RemovalFromOwnerIsBroadcast) {
  events.clear();
  TComponent owner(nullptr);
  auto* a = new TProbe(&owner);
  a->SetName("A");
  auto* b = new TProbe(&owner);
  b->SetName("B");
  a->Buddy = b;
  delete b;
  EXPECT_EQ(a->Buddy, nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(Component, NamesMustBeValidAndUnique) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("DXDraw");
  EXPECT_THROW(b->SetName("dxdraw"), EComponentError);
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("DXTimer");
  EXPECT_EQ(b->Name(), "DXTimer");

  // Names follow renames, removals and frees.
  EXPECT_EQ(owner.FindComponent("DXTIMER"), b);
  a->SetName("Screen");
  EXPECT_EQ(owner.FindComponent("dxdraw"), nullptr);
  EXPECT_EQ(owner.FindComponent("screen"), a);
  b->SetName("DXDraw");
  EXPECT_EQ(owner.FindComponent("DxDraw"), b);
  owner.RemoveComponent(b);
  EXPECT_EQ(owner.FindComponent("DXDraw"), nullptr);
  a->SetName("");
  EXPECT_EQ(owner.FindComponent("Screen"), nullptr);
  owner.InsertComponent(b);
  EXPECT_EQ(owner.FindComponent("dxdraw"), b);
  delete b;
  EXPECT_EQ(owner.FindComponent("dxdraw"), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

// The owner tells every component of an insert; one that frees a sibling in its
// reaction is followed by the rest, never by the freed one.
TEST(Component, AReactionThatFreesASiblingEndsNoWalk) {
  events.clear();
  TComponent owner(nullptr);
  auto* a = new TProbe(&owner);
  a->SetName("A");
  auto* b = new TProbe(&owner);
  b->SetName("B");
  auto* c = new TProbe(&owner);
  c->SetName("C");
  a->FreeOnInsert = b;
  c->FreeOnInsert = a;
  auto* d = new TProbe(&owner);
  d->SetName("D");
  EXPECT_EQ(events, (std::vector<std::string>{"A frees B", "free B", "C frees A", "free A"}));
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.Components(0), c);
  EXPECT_EQ(owner.FindComponent("b"), nullptr);
}

TEST(ClassInfo, PublishedPropertiesAreReachableByName) {
  const TClassInfo* cls = FindClassInfo("tprobe");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->InheritsFrom(TComponent::StaticClass()));
  const TPropInfo* tag = cls->FindProperty("tag");
  ASSERT_NE(tag, nullptr);
  TComponent owner(nullptr);
  TComponent* made = cls->CreateComponent(&owner);
  tag->SetOrd(*made, 7);
  EXPECT_EQ(made->Tag, 7);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(cls->FindProperty("Name")->Kind, TTypeKind::tkString);
}

class TNamedItem : public TCollectionItem {
  VANTIR_CLASS(TNamedItem)
 public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c) {}
  std::string Label;
  void Assign(TPersistent* source) override {
    if (auto* other = dynamic_cast<TNamedItem*>(source)) {
      Label = other->Label;
      return;
    }
    TCollectionItem::Assign(source);
  }
};

class TCountingCollection : public TCollection {
 public:
  TCountingCollection() : TCollection(TNamedItem::StaticClass()) {}
  int updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++updates; }
};

}  // namespace

VANTIR_DEFINE_CLASS(TNamedItem, TCollectionItem, [](auto& c) { c.Property("Label", &TNamedItem::Label); })

namespace {

TEST(Collection, AddMoveDeleteAndAssign) {
  TCountingCollection c;
  for (const char* label : {"a", "b", "c"}) static_cast<TNamedItem*>(c.Add())->Label = label;
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.updates, 3);
  c.Items(2)->SetIndex(0);
  EXPECT_EQ(static_cast<TNamedItem*>(c.Items(0))->Label, "c");
  EXPECT_EQ(c.Items(1)->Index(), 1);
  c.Delete(0);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_THROW(c.Items(5), EListError);

  TCountingCollection copy;
  copy.updates = 0;
  copy.Assign(&c);
  EXPECT_EQ(copy.updates, 1) << "one change report for the whole assignment";
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(static_cast<TNamedItem*>(copy.Items(1))->Label, "b");
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST(Streams, MemoryStreamReadsWritesAndFailsShortReads) {
  TMemoryStream s;
  s.WriteValue<int32_t>(5000);
  s.WriteBuffer("abc", 3);
  EXPECT_EQ(s.Size(), 7);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadValue<int32_t>(), 5000);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 3);
  EXPECT_STREQ(buf, "abc");
  s.SetPosition(5);
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  try {
    s.SetPosition(6);
    s.ReadBuffer(buf, 2);
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "ストリームからの読み込みエラー");
  }
}

TEST(Format, FormatsUtf8AndStdStrings) {
  EXPECT_EQ(Format("%s を読み込めません", std::string("DDraw.dll")), "DDraw.dll を読み込めません");
  EXPECT_EQ(Format("%2d位", 1), " 1位");
  EXPECT_EQ(Format("plain"), "plain");
}

}  // namespace
