// Reading a design file at the size limit: a 4th-order design with as many keys of its own as
// fit in 64 KiB, parsed, checked for keys named twice, designed once and its stages restored.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/files/cascade_json.h"

namespace {

std::string FileOfManyKeys() {
  CascadeSettings settings;
  settings.Design.Prototype.Order = 4;
  const std::string file = CascadeDesignFileText(settings, DesignFromSettings(settings));
  std::string text = file.substr(0, file.size() - 2);  // without "}\n"
  for (int i = 0; text.size() + 16 < kMostCascadeFileBytes; ++i) {
    text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return text + "}\n";
}

void BM_ReadCascadeFileOfManyKeys(benchmark::State& state) {
  const std::string text = FileOfManyKeys();
  if (ReadCascadeDesignFile(text).Problem) {
    state.SkipWithError("the file is refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadCascadeDesignFile(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadCascadeFileOfManyKeys)->Unit(benchmark::kMillisecond);

}  // namespace
