#include "engine/tolerance/spread_band.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/response/stage_response.h"
#include "engine/stage/stage_transfer.h"

GainBand CalcGainBand(const ToleranceRequest& request, std::span<const double> frequenciesHz,
                      const std::atomic<bool>* stop) {
  GainBand band;
  if (request.Samples < 1 || !(request.RTolerance >= 0 && request.RTolerance < 1) ||
      !(request.CTolerance >= 0 && request.CTolerance < 1)) {
    return band;
  }
  const std::size_t count = frequenciesHz.size();
  std::vector<double> lo(count, std::numeric_limits<double>::infinity());
  std::vector<double> hi(count, -std::numeric_limits<double>::infinity());
  std::int32_t curves = 0;
  // Drawn one at a time, so that a stop is seen before the first sample's curve and a run of a
  // million samples holds one set of parts, not all of them.
  std::optional<SpreadDraws> draws = SampleDraws(request);
  for (std::int32_t s = 0; draws && s < request.Samples; ++s) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return {};
    const StageParts& parts = draws->Next().front();
    const auto transfer = StageTransferFromParts(request.Kind, request.Form, parts, request.OpAmp);
    if (!transfer || !transfer->Stable) continue;
    ++curves;
    for (std::size_t i = 0; i < count; ++i) {
      const double db = EvaluateResponse(*transfer, frequenciesHz[i]).MagnitudeDb;
      lo[i] = std::min(lo[i], db);
      hi[i] = std::max(hi[i], db);
    }
  }
  if (curves == 0) return band;
  band.FrequencyHz.assign(frequenciesHz.begin(), frequenciesHz.end());
  band.MinDb = std::move(lo);
  band.MaxDb = std::move(hi);
  band.Curves = curves;
  return band;
}
