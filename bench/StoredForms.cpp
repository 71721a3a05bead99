// Reading a stored form with many sibling components: the time should grow with
// the number of components, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/Component.h"
#include "framework/StoredForms.h"

namespace {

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
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSiblings)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
