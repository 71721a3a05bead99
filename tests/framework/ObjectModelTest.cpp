#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Classes.h>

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

// Registered, and reacting only through TProbe's Notification.
class TProbeKin : public TProbe {
  VANTIR_CLASS(TProbeKin)
 public:
  using TProbe::TProbe;
};

// Registered, not reacting.
class TPlainPart : public TComponent {
  VANTIR_CLASS(TPlainPart)
 public:
  using TComponent::TComponent;
};

// Counts the notices it is told. It declares no class information of its own: its
// objects pass for their base class by name only.
template <typename Base>
class TCounterOf : public Base {
 public:
  using Base::Base;
  int inserts = 0;
  int removes = 0;
  std::function<void(TComponent*, TOperation)> react;  // after counting
  std::vector<TComponent*> freeOnInsert;  // freed at the next insert (this one too)

 protected:
  void Notification(TComponent* c, TOperation op) override {
    Base::Notification(c, op);
    ++(op == opInsert ? inserts : removes);
    if (react) react(c, op);
    if (op == opInsert)
      for (TComponent* victim : std::exchange(freeOnInsert, {})) delete victim;
  }
};
using TCounter = TCounterOf<TComponent>;

}  // namespace

VANTIR_DEFINE_CLASS(TProbe, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TProbeKin, TProbe, [](auto&) {})
VANTIR_DEFINE_CLASS(TPlainPart, TComponent, [](auto&) {})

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

// An owner skips the components that do not react to notices: every one that does,
// wherever it is, must still hear of every insert and every free.
TEST(Component, NoticesReachEveryComponentThatReacts) {
  TComponent root(nullptr);
  auto* direct = new TCounter(&root);
  auto* holder = new TComponent(&root);  // plain, but owns one that reacts
  auto* nested = new TCounter(holder);
  auto* subclass = new TCounterOf<TPlainPart>(&root);  // of a registered plain class
  auto* probe = new TProbe(&root);
  probe->SetName("P");
  direct->inserts = nested->inserts = subclass->inserts = 0;

  std::vector<TComponent*> made;
  for (int i = 0; i < 40; ++i)
    made.push_back(i == 25 ? new TProbe(&root) : i % 2 ? new TPlainPart(&root) : new TComponent(&root));
  made[25]->SetName("Q");
  probe->Buddy = static_cast<TProbe*>(made[25]);
  events.clear();
  for (TComponent* c : made) delete c;  // oldest first: removals from the middle

  EXPECT_EQ(direct->inserts, 40);
  EXPECT_EQ(direct->removes, 40);
  EXPECT_EQ(nested->inserts, 40);
  EXPECT_EQ(nested->removes, 40);
  EXPECT_EQ(subclass->inserts, 40);
  EXPECT_EQ(subclass->removes, 40);
  EXPECT_EQ(events, (std::vector<std::string>{"free Q", "P lost Q"}));
  EXPECT_EQ(root.ComponentCount(), 4);
  EXPECT_EQ(probe->ComponentIndex(), 3);

  // Once the holder owns nothing that reacts, it is passed over; it is told again
  // when it owns one that does.
  delete nested;
  auto* again = new TCounter(holder);
  new TComponent(&root);
  EXPECT_EQ(direct->inserts, 41);
  EXPECT_EQ(again->inserts, 1);
}

// While a component's insert is told it is still being made; a reaction that adds a
// sibling then must not make the owner take it for a plain component.
TEST(Component, AComponentAddedDuringAnInsertNoticeStillHearsLaterOnes) {
  TComponent root(nullptr);
  auto* adder = new TCounter(&root);
  adder->react = [&root](TComponent*, TOperation op) {
    if (op == opInsert && root.ComponentCount() == 2) new TComponent(&root);
  };
  auto* late = new TCounter(&root);
  EXPECT_EQ(root.ComponentCount(), 3);
  late->inserts = 0;
  new TComponent(&root);
  EXPECT_EQ(late->inserts, 1);
}

// A reaction that frees itself and an earlier sibling: the walk goes on with the
// component after it, skipping none.
TEST(Component, AReactionThatFreesItselfSkipsNoSibling) {
  TComponent root(nullptr);
  auto* first = new TComponent(&root);
  auto* freer = new TCounter(&root);
  auto* next = new TCounter(&root);
  next->inserts = 0;
  freer->freeOnInsert = {first, freer};
  new TComponent(&root);
  EXPECT_EQ(next->inserts, 1);
  EXPECT_EQ(root.ComponentCount(), 2);
}

// Removing a component from its owner drops its free-notification pairs with the
// owner's components, plain ones too: pairs made before the removal is told, and one
// made by a reaction while it is.
TEST(Component, RemovalDropsFreeNotificationPairsWithPlainSiblings) {
  for (const bool duringTheNotice : {false, true}) {
    TComponent root(nullptr);
    auto* maker = new TCounter(&root);
    auto* paired = new TComponent(&root);
    TCounter removed(&root);
    if (!duringTheNotice) paired->FreeNotification(&removed);
    maker->react = [&, duringTheNotice](TComponent* c, TOperation op) {
      if (duringTheNotice && op == opRemove && c == &removed) paired->FreeNotification(&removed);
    };
    root.RemoveComponent(&removed);
    EXPECT_EQ(removed.Owner(), nullptr);
    removed.removes = 0;
    delete paired;
    EXPECT_EQ(removed.removes, 0) << "a pair was left behind; made during the notice: " << duringTheNotice;
  }
}

TEST(Component, InsertTakesFromThePreviousOwnerAndRemoveLeavesOthersAlone) {
  TComponent a(nullptr);
  TComponent b(nullptr);
  auto* c = new TCounter(&a);
  c->SetName("C");
  b.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), &a);
  EXPECT_EQ(a.FindComponent("c"), c);
  b.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &b);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(a.FindComponent("c"), nullptr);
  EXPECT_EQ(b.FindComponent("c"), c);
  EXPECT_EQ(c->ComponentIndex(), 0);
}

TEST(ClassInfo, KnowsWhichClassesReactToNotices) {
  EXPECT_FALSE(TComponent::StaticClass().HandlesNotices);
  EXPECT_FALSE(TPlainPart::StaticClass().HandlesNotices);
  EXPECT_TRUE(TProbe::StaticClass().HandlesNotices);
  EXPECT_TRUE(TProbeKin::StaticClass().HandlesNotices) << "inherited from TProbe";
  EXPECT_EQ(TProbeKin::StaticClass().Type, &typeid(TProbeKin));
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
