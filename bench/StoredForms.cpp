// Reading a stored form with many sibling components, and freeing them again: the
// time should grow with the number of components, not with its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/Component.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/SysUtils.h>

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 4000, 16000, 64000, 256000}) b->Arg(n);
}

std::string FormOfSiblings(int count) {
  std::string text = "object Root: TComponent\n";
  for (int i = 0; i < count; ++i)
    text += "  object Item" + std::to_string(i) + ": TComponent\n    Tag = " + std::to_string(i) +
            "\n  end\n";
  return text + "end\n";
}

void BM_ReadSiblings(benchmark::State& state) {
  const std::string text = FormOfSiblings(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TComponent root(nullptr);
    ReadComponentText(&root, text);
    benchmark::DoNotOptimize(root.ComponentCount());
    state.PauseTiming();  // freeing is measured on its own below
    root.DestroyComponents();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSiblings)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();

// A read that fails at its last component: everything it made is freed again.
void BM_UndoFailedRead(benchmark::State& state) {
  std::string text = FormOfSiblings(static_cast<int>(state.range(0)));
  text.insert(text.size() - 4, "  object Broken: TNoSuchClass\n  end\n");
  for (auto _ : state) {
    TComponent root(nullptr);
    try {
      ReadComponentText(&root, text);
    } catch (const Exception&) {
    }
    benchmark::DoNotOptimize(root.ComponentCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UndoFailedRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();

// The owner frees what it owns, last first.
void BM_FreeSiblingsWithOwner(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < count; ++i) new TComponent(root.get());
    state.ResumeTiming();
    root.reset();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FreeSiblingsWithOwner)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();

// Each sibling freed on its own, newest first: every free is told to the owner's
// components.
void BM_FreeSiblingsOneByOne(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TComponent root(nullptr);
    std::vector<TComponent*> made;
    made.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) made.push_back(new TComponent(&root));
    state.ResumeTiming();
    for (auto it = made.rbegin(); it != made.rend(); ++it) FreeComponent(*it);
    benchmark::DoNotOptimize(root.ComponentCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FreeSiblingsOneByOne)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
