/*
 * Checks THashCollection's name lookup: names are hashed into buckets by NameHash and matched
 * ignoring case, and when names are equal the item created or renamed last wins. Lookups and each
 * item's CachedIndex and BucketNumber must stay right through deletes, moves, inserts, a seeded
 * random mix of operations, Assign, moving an item to another collection, and reading items from a
 * stored form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <strings.h>

#include <vantir/components/DXClass.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/SysUtils.h>

namespace {

class HashCollection : public ::testing::Test {
 protected:
  // A collection of plain THashCollectionItem, refilled by each test.
  THashCollection c{THashCollectionItem::StaticClass()};

  THashCollectionItem* Add(const std::string& name) {
    auto* item = static_cast<THashCollectionItem*>(c.Add());
    item->SetName(name);
    return item;
  }
  THashCollectionItem* At(int i) { return static_cast<THashCollectionItem*>(c.Items(i)); }
  // Every item knows its position and is found under its own name.
  void ExpectConsistent() {
    // The lookup may find a different item with the same name ignoring case, so the names are
    // compared, not the indices.
    for (int i = 0; i < c.Count(); ++i) {
      EXPECT_EQ(At(i)->CachedIndex, i);
      EXPECT_EQ(At(i)->BucketNumber, NameHash(At(i)->Name()));
      const int found = c.IndexOfName(At(i)->Name());
      ASSERT_GE(found, 0) << At(i)->Name();
      EXPECT_TRUE(strcasecmp(At(found)->Name().c_str(), At(i)->Name().c_str()) == 0);
    }
  }
};

TEST(NameHash, MatchesTheDefinedBuckets) {
  const std::pair<const char*, int> cases[] = {
      {"ball", 14}, {"block", 21}, {"block2", 45}, {"snd", 17}, {"p1", 0},   {"p2", 0},
      {"p3", 0},    {"", 0},       {"x", 16},      {"BALL", 14}, {"Block2", 45},
  };
  // Upper and lower case land in the same bucket, and p1, p2, p3 and the empty name all share
  // bucket 0.
  for (const auto& [name, bucket] : cases) EXPECT_EQ(NameHash(name), bucket) << name;
  // Non-ASCII names hash their code page 932 bytes: 画像 is 89 E6 91 9C.
  EXPECT_EQ(NameHash("画像"), (4 * 16 + 0x91 + 0x89) % 256);
}

TEST_F(HashCollection, FindsNamesIgnoringCase) {
  Add("ball");
  Add("block");
  Add("p1");
  Add("p2");
  Add("p3");
  EXPECT_EQ(c.IndexOfName("BALL"), 0);
  EXPECT_EQ(c.IndexOfName("Block"), 1);
  // A shared bucket still resolves each name by comparing the text.
  EXPECT_EQ(c.IndexOfName("p1"), 2) << "p1, p2, p3 share bucket 0";
  EXPECT_EQ(c.IndexOfName("p2"), 3);
  EXPECT_EQ(c.IndexOfName("P3"), 4);
  EXPECT_EQ(c.IndexOfName("block2"), -1);
  EXPECT_EQ(c.IndexOfName(""), -1);
  THashCollection empty{THashCollectionItem::StaticClass()};
  EXPECT_EQ(empty.IndexOfName("ball"), -1);
}

TEST_F(HashCollection, LatestCreatedOrRenamedWinsAmongEqualNames) {
  THashCollectionItem* first = Add("ball");
  Add("BALL");
  // Both names are equal ignoring case, so the later item, at index 1, answers both spellings.
  EXPECT_EQ(c.IndexOfName("ball"), 1);
  EXPECT_EQ(c.IndexOfName("BALL"), 1);
  first->SetName("Ball");  // re-filed at the head of the same bucket
  EXPECT_EQ(first->BucketNumber, NameHash("ball"));
  EXPECT_EQ(c.IndexOfName("ball"), 0);
  // Setting text identical to the current name does not re-file the item, so the renamed first
  // item still wins.
  At(1)->SetName("BALL");  // the same text: nothing changes
  EXPECT_EQ(c.IndexOfName("ball"), 0);
}

TEST_F(HashCollection, DeletesAndMovesKeepPositions) {
  Add("ball");
  Add("block");
  Add("snd");
  // Deleting position 0 shifts snd from 2 to 1.
  c.Delete(0);
  EXPECT_EQ(c.IndexOfName("snd"), 1);
  EXPECT_EQ(c.IndexOfName("ball"), -1);
  Add("p1");
  Add("p2");
  // The order block, snd, p1, p2 becomes p2, block, snd, p1.
  At(3)->SetIndex(0);  // p2 to the front
  EXPECT_EQ(c.IndexOfName("p2"), 0);
  EXPECT_EQ(c.IndexOfName("block"), 1);
  EXPECT_EQ(c.IndexOfName("snd"), 2);
  EXPECT_EQ(c.IndexOfName("p1"), 3);
  // With four items, index 9 is out of range; the consistency check after it shows the failed move
  // left positions and buckets intact.
  EXPECT_THROW(At(0)->SetIndex(9), EListError);
  ExpectConsistent();
  // An unnamed item inserted at 1 pushes block from 1 to 2.
  c.Insert(1);  // an unnamed item moved into place
  EXPECT_EQ(c.IndexOfName("block"), 2);
  ExpectConsistent();
}

TEST_F(HashCollection, PositionsAreRightWhenTheMoveIsReported) {
  struct TWatched : THashCollection {
    TWatched() : THashCollection(THashCollectionItem::StaticClass()) {}
    std::vector<int> seen;
    // Update runs during the move; a result of 0 shows that positions are already renumbered when
    // it is reported.
    void Update(TCollectionItem*) override { seen.push_back(IndexOfName("last")); }
  } w;
  static_cast<THashCollectionItem*>(w.Add())->SetName("first");
  static_cast<THashCollectionItem*>(w.Add())->SetName("last");
  // Clears the Update calls made by the two adds and renames.
  w.seen.clear();
  w.Items(1)->SetIndex(0);
  EXPECT_EQ(w.seen, std::vector<int>{0});
}

TEST_F(HashCollection, MixedOperationsKeepEveryItemFindable) {
  const char* names[] = {"ball", "block", "block2", "snd", "p1", "p2", "p3", "BALL", "x", "Snd"};
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    // A linear congruential step on a wrapping uint32_t; seed 7 makes every run repeat the same
    // 300 operations.
    seed = seed * 134775813u + 1;
    // Takes the high 32 bits of seed × n, so the result lies in [0, n).
    return static_cast<int>((uint64_t{seed} * n) >> 32);
  };
  for (int step = 0; step < 300; ++step) {
    switch (next(4)) {
      case 0: Add(names[next(10)]); break;
      case 1: if (c.Count() > 0) c.Delete(next(static_cast<uint32_t>(c.Count()))); break;
      // The name list holds case variants of each other, so equal names arise often.
      case 2: if (c.Count() > 0) At(next(static_cast<uint32_t>(c.Count())))->SetName(names[next(10)]); break;
      case 3:
        if (c.Count() > 0)
          At(next(static_cast<uint32_t>(c.Count())))->SetIndex(next(static_cast<uint32_t>(c.Count())));
        break;
    }
    ExpectConsistent();
    // Stops at the first inconsistency instead of piling up failures over the remaining steps.
    if (HasFailure()) return;
  }
}

TEST_F(HashCollection, AssignDisplayNameAndMovingBetweenCollections) {
  THashCollectionItem* a = Add("ball");
  THashCollectionItem* b = Add("");
  // An unnamed item shows its class name.
  EXPECT_EQ(b->DisplayName(), "THashCollectionItem");
  EXPECT_EQ(a->DisplayName(), "ball");
  // Assign copies the name, and b becomes the latest "ball", so the lookup gives index 1.
  b->Assign(a);
  EXPECT_EQ(b->Name(), "ball");
  EXPECT_EQ(c.IndexOfName("ball"), 1);

  THashCollection other{THashCollectionItem::StaticClass()};
  static_cast<THashCollectionItem*>(other.Add())->SetName("snd");
  // Moving a out of c shifts b to 0 and appends a after snd in the other collection.
  a->SetCollection(&other);
  EXPECT_EQ(c.IndexOfName("ball"), 0) << "b moved up";
  EXPECT_EQ(other.IndexOfName("ball"), 1);
  ExpectConsistent();

  THashCollection copy{THashCollectionItem::StaticClass()};
  copy.Assign(&other);
  EXPECT_EQ(copy.IndexOfName("snd"), 0);
  EXPECT_EQ(copy.IndexOfName("ball"), 1);
}

}  // namespace

namespace {

// A component that owns a hash collection and exposes it as the stored Items property, so forms
// can read and write its items.
class TNamedList : public TComponent {
  VANTIR_CLASS(TNamedList)
 public:
  explicit TNamedList(TComponent* owner) : TComponent(owner), items_(THashCollectionItem::StaticClass(), this) {}
  // Const, yet it hands out a modifiable collection through the mutable member.
  THashCollection* Items() const { return &items_; }

 private:
  mutable THashCollection items_;
};

}  // namespace

VANTIR_DEFINE_CLASS(TNamedList, TComponent, [](auto& c) { c.Property("Items", &TNamedList::Items); })

namespace {

TEST(HashCollectionStored, ItemsReadFromAFormAreFoundByName) {
  TComponent form(nullptr);
  ReadComponentText(&form, R"(object Form: TComponent
  object List: TNamedList
    Items = <
      item
        Name = 'ball'
      end
      item
        Name = 'block2'
      end>
  end
end
)");
  auto* list = static_cast<TNamedList*>(form.FindComponent("List"));
  ASSERT_NE(list, nullptr);
  // Lookups in other letter cases succeed right after loading, so items read from the text are
  // filed under their names.
  EXPECT_EQ(list->Items()->IndexOfName("Block2"), 1);
  EXPECT_EQ(list->Items()->IndexOfName("BALL"), 0);
  // Writing the form back keeps the name's original spelling.
  EXPECT_NE(WriteComponentText(&form).find("Name = 'block2'"), std::string::npos);
}

}  // namespace
