// Looking items up by name: the picture list of the game (six names) and a large
// collection of 10,000 names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <vantir/components/HashCollection.h>

namespace {

void Fill(THashCollection& c, const std::vector<std::string>& names) {
  for (const auto& n : names) static_cast<THashCollectionItem*>(c.Add())->SetName(n);
}

std::vector<std::string> ManyNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("item" + std::to_string(i));
  return names;
}

void BM_IndexOfName_Six(benchmark::State& state) {
  const std::vector<std::string> names = {"ball", "p1", "p2", "p3", "block", "block2"};
  THashCollection c(THashCollectionItem::StaticClass());
  Fill(c, names);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.IndexOfName(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_IndexOfName_Six);

void BM_IndexOfName_Six_Absent(benchmark::State& state) {
  THashCollection c(THashCollectionItem::StaticClass());
  Fill(c, {"ball", "p1", "p2", "p3", "block", "block2"});
  const std::string absent = "p4";  // walks the whole bucket shared by p1..p3
  for (auto _ : state) benchmark::DoNotOptimize(c.IndexOfName(absent));
}
BENCHMARK(BM_IndexOfName_Six_Absent);

void BM_IndexOfName_TenThousand(benchmark::State& state) {
  const std::vector<std::string> names = ManyNames(10000);
  THashCollection c(THashCollectionItem::StaticClass());
  Fill(c, names);
  // Cycle through a spread of names so that no single chain dominates.
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.IndexOfName(names[i]));
    i = (i + 97) % names.size();
  }
}
BENCHMARK(BM_IndexOfName_TenThousand);

void BM_IndexOfName_TenThousand_Absent(benchmark::State& state) {
  THashCollection c(THashCollectionItem::StaticClass());
  Fill(c, ManyNames(10000));
  const std::string absent = "item10000";
  for (auto _ : state) benchmark::DoNotOptimize(c.IndexOfName(absent));
}
BENCHMARK(BM_IndexOfName_TenThousand_Absent);

}  // namespace
