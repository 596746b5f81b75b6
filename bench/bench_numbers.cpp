#include <benchmark/benchmark.h>

#include "common/eng_value.h"

namespace {
void BM_ParseEngValue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseEngValue(u"4.7k"));
}
BENCHMARK(BM_ParseEngValue);
}  // namespace
