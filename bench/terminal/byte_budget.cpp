// The bytes the terminal display writes for the frames of the built-in demonstration, by kind of
// frame (a raster-bar frame, a fade step, a page put in place, a typed character, anything else
// that changes the screen) and by colour depth and palette mode: the mean bytes a frame of each
// kind costs, and the whole demonstration's. The frames are drawn as the terminal back end draws
// them at speed 1, every frame that changes the screen, in an 80x25 terminal with synchronized
// output that repeats any character (REP).
//
// byte_budget.txt keeps the table as it stands: --check fails where a figure is above it, so a
// change that costs the terminal more bytes is seen. Where a change spares bytes, or costs more
// for a reason, the table is written anew (terminal_byte_budget > bench/terminal/byte_budget.txt)
// and the commit says why.
//
// usage: terminal_byte_budget [--check BUDGET_FILE]

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/display/terminal/cell_screen.h"
#include "platform/host/run/demo_script.h"
#include "platform/machine/keystrokes.h"
#include "platform/machine/video_timing.h"
#include "tests/harness/scenario.h"

namespace platform::host::display::terminal {
namespace {

constexpr std::uint64_t kLimitMs = 200'000;  // far beyond the demonstration's end

enum class Kind { kBar, kFadeStep, kPageChange, kTypedCharacter, kOther };
constexpr std::array<const char*, 5> kKindNames = {"raster-bar", "fade-step", "page-change", "typed-character",
                                                   "other"};

// More cells than this changed at once: a page, a cleared screen or a scroll, not typing.
constexpr int kMostTypedCells = 8;

struct Setting {
  const char* name;
  ColourDepth depth;
  bool palette_mode;
};
constexpr std::array<Setting, 7> kSettings = {{{"24-bit", ColourDepth::kTrueColour, false},
                                               {"24-bit+pal", ColourDepth::kTrueColour, true},
                                               {"256", ColourDepth::kPalette256, false},
                                               {"256+pal", ColourDepth::kPalette256, true},
                                               {"16", ColourDepth::kAnsi16, false},
                                               {"16+pal", ColourDepth::kAnsi16, true},
                                               {"mono", ColourDepth::kMonochrome, false}}};

// What a frame changed since the one before it.
Kind KindOf(const machine::Frame& frame, const machine::FrameState& before) {
  for (int i = 0; i < frame.dac_change_count; ++i) {
    if (frame.dac_changes[static_cast<std::size_t>(i)].scanline < machine::kDisplayedScanlines) return Kind::kBar;
  }
  int cells = 0;
  for (int cell = 0; cell < machine::kTextCells; ++cell) {
    const std::size_t at = machine::CharacterOffset(cell);
    cells += frame.text[at] != before.text[at] || frame.text[at + 1] != before.text[at + 1];
  }
  if (cells > kMostTypedCells) return Kind::kPageChange;
  if (cells > 0) return Kind::kTypedCharacter;
  if (frame.dac != before.dac) return Kind::kFadeStep;
  return Kind::kOther;
}

struct Tally {
  std::uint64_t frames = 0;
  std::uint64_t bytes = 0;
};

// [setting][kind], and the frames of each kind.
struct Table {
  std::array<std::array<Tally, kKindNames.size()>, kSettings.size()> cells{};
  std::array<std::uint64_t, kSettings.size()> total_bytes{};
  std::array<std::uint64_t, kKindNames.size()> frames{};
};

std::optional<Table> DrawDemonstration() {
  harness::Scenario scenario(harness::Scenario::Recording::kNothing);
  for (const run::DemoKey& key : run::DemoKeys()) {
    scenario.Press(machine::KeystrokeForCharacter(static_cast<std::uint8_t>(key.character)), key.at_ms);
  }
  std::vector<std::unique_ptr<CellScreen>> screens;
  screens.reserve(kSettings.size());
  for (const Setting& setting : kSettings) {
    auto screen = std::make_unique<CellScreen>(setting.depth, true);
    screen->writer().SetRepeat(ScreenWriter::Repeat::kAny);
    screen->writer().SetPaletteMode(setting.palette_mode);
    screen->resolver().SetPaletteMode(setting.palette_mode);
    screens.push_back(std::move(screen));
  }
  Table table;
  auto before = std::make_unique<machine::FrameState>();
  bool first = true;
  std::string out;
  scenario.OnEachFrame([&](const machine::Frame& frame) {
    if (frame.unchanged && !first) return;  // nothing to draw: the back end is not woken
    const auto kind = static_cast<std::size_t>(first ? Kind::kPageChange : KindOf(frame, *before));
    first = false;
    *before = frame;
    ++table.frames[kind];
    for (std::size_t s = 0; s < kSettings.size(); ++s) {
      out.clear();
      screens[s]->Draw(frame, out);
      table.cells[s][kind].frames++;
      table.cells[s][kind].bytes += out.size();
      table.total_bytes[s] += out.size();
    }
  });
  const harness::Outcome outcome = scenario.Run(kLimitMs);
  if (!outcome.ended) return std::nullopt;
  return table;
}

// The table as text: a row for each kind (its frames, then the mean bytes a frame for each
// setting) and one for the whole demonstration's bytes.
std::string Format(const Table& table) {
  std::string text;
  char line[256];
  int at = std::snprintf(line, sizeof line, "%-16s %7s", "kind", "frames");
  for (const Setting& setting : kSettings) at += std::snprintf(line + at, sizeof line - at, " %10s", setting.name);
  text += line;
  text += '\n';
  for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
    at = std::snprintf(line, sizeof line, "%-16s %7llu", kKindNames[kind],
                       static_cast<unsigned long long>(table.frames[kind]));
    for (std::size_t s = 0; s < kSettings.size(); ++s) {
      const Tally& tally = table.cells[s][kind];
      const unsigned long long mean = tally.frames == 0 ? 0 : (tally.bytes + tally.frames / 2) / tally.frames;
      at += std::snprintf(line + at, sizeof line - at, " %10llu", mean);
    }
    text += line;
    text += '\n';
  }
  at = std::snprintf(line, sizeof line, "%-16s %7s", "all-bytes", "");
  for (std::size_t s = 0; s < kSettings.size(); ++s) {
    at += std::snprintf(line + at, sizeof line - at, " %10llu", static_cast<unsigned long long>(table.total_bytes[s]));
  }
  text += line;
  text += '\n';
  return text;
}

// The figures of each row of a table in Format's form, by the row's name.
std::map<std::string, std::vector<unsigned long long>> Rows(const std::string& text) {
  std::map<std::string, std::vector<unsigned long long>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name == "kind" || name.front() == '#') continue;
    std::vector<unsigned long long>& figures = rows[name];
    for (unsigned long long figure = 0; words >> figure;) figures.push_back(figure);
  }
  return rows;
}

// Every figure of `now` at most the budget's; says where one is above it, and where the
// figures are below it (so that the table can be written anew with them).
bool WithinBudget(const std::string& now, const std::string& budget) {
  const auto budget_rows = Rows(budget);
  bool within = true;
  bool below = false;
  for (const auto& [name, figures] : Rows(now)) {
    const auto kept = budget_rows.find(name);
    if (kept == budget_rows.end() || kept->second.size() != figures.size()) {
      std::fprintf(stderr, "terminal_byte_budget: the budget has no row %s like this one\n", name.c_str());
      within = false;
      continue;
    }
    // The frame count (where the row has one) is the demonstration's, not a cost: it must match.
    const std::size_t costs_from = name == "all-bytes" ? 0 : 1;
    if (costs_from == 1 && figures[0] != kept->second[0]) {
      std::fprintf(stderr, "terminal_byte_budget: %s: %llu frames, the budget's %llu\n", name.c_str(), figures[0],
                   kept->second[0]);
      within = false;
    }
    for (std::size_t i = costs_from; i < figures.size(); ++i) {
      below = below || figures[i] < kept->second[i];
      if (figures[i] <= kept->second[i]) continue;
      std::fprintf(stderr, "terminal_byte_budget: %s, %s: %llu bytes, the budget's %llu\n", name.c_str(),
                   kSettings[i - costs_from].name, figures[i], kept->second[i]);
      within = false;
    }
  }
  if (within && below) std::fputs("terminal_byte_budget: below the budget: the table may be written anew\n", stderr);
  return within;
}

}  // namespace
}  // namespace platform::host::display::terminal

int main(int argc, char** argv) {
  using namespace platform::host::display::terminal;
  const char* budget_path = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
    budget_path = argv[2];
  } else if (argc != 1) {
    std::fputs("usage: terminal_byte_budget [--check BUDGET_FILE]\n", stderr);
    return 2;
  }
  const std::optional<Table> table = DrawDemonstration();
  if (!table) {
    std::fputs("terminal_byte_budget: the demonstration did not end\n", stderr);
    return 1;
  }
  const std::string text = Format(*table);
  std::fputs(text.c_str(), stdout);
  if (budget_path == nullptr) return 0;
  std::ifstream file(budget_path);
  std::stringstream budget;
  if (file.is_open()) budget << file.rdbuf();
  if (!file.is_open() || file.bad()) {
    std::fprintf(stderr, "terminal_byte_budget: cannot read %s\n", budget_path);
    return 1;
  }
  return WithinBudget(text, budget.str()) ? 0 : 1;
}
