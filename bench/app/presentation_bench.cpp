// Host time of the whole presentation on the free-running machine, from the start to the exit:
// the opening, each of the four document actions, a tour, the epilogue and the credits.

#include <benchmark/benchmark.h>

#include "platform/machine/clock.h"
#include "platform/machine/keystrokes.h"
#include "tests/harness/scenario.h"

namespace {

void WholePresentation(benchmark::State& state) {
  double virtual_seconds = 0;
  for (auto _ : state) {
    harness::Scenario scenario(harness::Scenario::Recording::kNothing);
    scenario.host().environment.Set("COMSPEC", "/opt/sux/bin/command");
    scenario.Press(platform::machine::kKeySpace, 1000);
    scenario.Type("1\r", 30000);
    // Each document's editor ends with the next entry typed; after the fourth, the tour and 6.
    scenario.host().on_child = [&](const harness::ChildRun& run) {
      const std::uint64_t now_ms = platform::machine::ToMilliseconds(run.time);
      switch (scenario.host().runs().size()) {
        case 1: scenario.Type("2\r", now_ms); break;
        case 2: scenario.Type("3\r", now_ms); break;
        case 3: scenario.Type("4\r", now_ms); break;
        default:
          scenario.Type("5\r6\r", now_ms);
          scenario.Type(" ", now_ms + 60000);
          break;
      }
    };
    const harness::Outcome outcome = scenario.Run(400000);
    if (!outcome.ended || outcome.exit_code != 0 || scenario.host().runs().size() != 4) {
      state.SkipWithError("the presentation did not run to its end");
      return;
    }
    virtual_seconds = static_cast<double>(outcome.end_time) / static_cast<double>(platform::machine::kDotClockHz);
  }
  state.counters["virtual_s"] = virtual_seconds;
}
BENCHMARK(WholePresentation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
