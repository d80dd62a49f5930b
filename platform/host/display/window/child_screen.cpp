#include "platform/host/display/window/child_screen.h"

#include <vterm.h>

#include <array>
#include <limits>

#include "platform/host/picture/scanline_colours.h"
#include "platform/host/text/code_page_437.h"
#include "platform/host/text/nearest_code_page_437.h"
#include "platform/machine/attribute_registers.h"
#include "platform/machine/dac_table.h"

namespace platform::host::display::window {

namespace {

constexpr int kRows = machine::kTextRows;
constexpr int kColumns = machine::kTextColumns;
constexpr int kDefaultForeground = 7;  // light grey on black, as DOS leaves the screen
constexpr int kDefaultBackground = 0;
constexpr std::uint8_t kCursorStart = 13;  // the VGA's underline cursor
constexpr std::uint8_t kCursorEnd = 14;
constexpr std::uint8_t kBlockCursorStart = 0;  // the whole cell, as a DOS editor's overwrite cursor
constexpr std::uint8_t kBlockCursorEnd = 15;

// Terminal colours 0-7 are black, red, green, yellow, blue, magenta, cyan, white; the PC's text
// colours 0-7 black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> kTextColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};

// The 16 text colours of mode 3 as 8-bit levels.
std::array<Rgb, 16> TextColours() {
  const machine::AttributeRegisters registers = machine::Mode3AttributeRegisters();
  const machine::DacTable dac = machine::StandardTextModeDac();
  std::array<Rgb, 16> colours{};
  for (int colour = 0; colour < 16; ++colour) {
    const host::picture::Rgb rgb = picture::ToRgb(dac[machine::DacIndexOfColour(registers, colour)]);
    colours[static_cast<std::size_t>(colour)] = {rgb.red, rgb.green, rgb.blue};
  }
  return colours;
}

// The text colour nearest to an RGB colour, by a distance that weighs the channels as the eye
// does (the "redmean" approximation).
int NearestTextColour(int red, int green, int blue) {
  static const std::array<Rgb, 16> colours = TextColours();
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb& c = colours[static_cast<std::size_t>(colour)];
    const long mean_red = (red + c.red) / 2;
    const long dr = red - c.red, dg = green - c.green, db = blue - c.blue;
    const long distance = ((512 + mean_red) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean_red) * db * db >> 8);
    if (distance < best_distance) {
      best_distance = distance;
      best = colour;
    }
  }
  return best;
}

int TextColourOf(const VTermScreen* screen, VTermColor colour, int default_colour) {
  if ((colour.type & (VTERM_COLOR_DEFAULT_FG | VTERM_COLOR_DEFAULT_BG)) != 0) return default_colour;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    const int index = colour.indexed.idx;
    return kTextColourOfAnsi[static_cast<std::size_t>(index & 7)] | (index & 8);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return NearestTextColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

VTermModifier ModifiersOf(std::uint16_t modifiers) {
  int result = VTERM_MOD_NONE;
  if (modifiers & KMOD_SHIFT) result |= VTERM_MOD_SHIFT;
  if (modifiers & KMOD_CTRL) result |= VTERM_MOD_CTRL;
  if (modifiers & KMOD_ALT) result |= VTERM_MOD_ALT;
  return static_cast<VTermModifier>(result);
}

struct TerminalKey {
  SDL_Keycode key;
  VTermKey terminal_key;
};

constexpr TerminalKey kTerminalKeys[] = {
    {SDLK_RETURN, VTERM_KEY_ENTER},      {SDLK_KP_ENTER, VTERM_KEY_ENTER},
    {SDLK_TAB, VTERM_KEY_TAB},           {SDLK_BACKSPACE, VTERM_KEY_BACKSPACE},
    {SDLK_ESCAPE, VTERM_KEY_ESCAPE},     {SDLK_UP, VTERM_KEY_UP},
    {SDLK_DOWN, VTERM_KEY_DOWN},         {SDLK_LEFT, VTERM_KEY_LEFT},
    {SDLK_RIGHT, VTERM_KEY_RIGHT},       {SDLK_INSERT, VTERM_KEY_INS},
    {SDLK_DELETE, VTERM_KEY_DEL},        {SDLK_HOME, VTERM_KEY_HOME},
    {SDLK_END, VTERM_KEY_END},           {SDLK_PAGEUP, VTERM_KEY_PAGEUP},
    {SDLK_PAGEDOWN, VTERM_KEY_PAGEDOWN},
};

// The keys whose Ctrl form is a control character; SDL's text input gives none for them.
bool TypesControlCharacter(SDL_Keycode key) {
  return (key >= SDLK_a && key <= SDLK_z) || key == SDLK_SPACE || key == SDLK_AT || key == SDLK_LEFTBRACKET ||
         key == SDLK_BACKSLASH || key == SDLK_RIGHTBRACKET || key == SDLK_CARET || key == SDLK_UNDERSCORE;
}

}  // namespace

struct ChildScreen::Callbacks {
  static ChildScreen& Of(void* user) { return *static_cast<ChildScreen*>(user); }
  static int Damage(VTermRect, void* user) { return ++Of(user).generation_, 1; }
  static int MoveRect(VTermRect, VTermRect, void* user) { return ++Of(user).generation_, 1; }
  static int MoveCursor(VTermPos, VTermPos, int, void* user) { return ++Of(user).generation_, 1; }
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) Of(user).cursor_visible_ = value->boolean != 0;
    // The card draws an underline or a block; a bar, which it cannot, stays the underline.
    if (prop == VTERM_PROP_CURSORSHAPE && Of(user).shape_follows_child_) {
      Of(user).block_cursor_ = value->number == VTERM_PROP_CURSORSHAPE_BLOCK;
    }
    ++Of(user).generation_;
    return 1;
  }
  static int Bell(void* user) { return ++Of(user).bells_, 1; }
  static void Output(const char* bytes, std::size_t length, void* user) { Of(user).input_.append(bytes, length); }

  static constexpr VTermScreenCallbacks kScreen = {
      .damage = Damage,
      .moverect = MoveRect,
      .movecursor = MoveCursor,
      .settermprop = SetTermProp,
      .bell = Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

ChildScreen::ChildScreen() : terminal_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, Callbacks::Output, this);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // The terminal's reset makes its cursor a block; the PC's starts as the underline.
  shape_follows_child_ = true;
}

ChildScreen::~ChildScreen() { vterm_free(terminal_); }

void ChildScreen::Feed(std::string_view output) {
  vterm_input_write(terminal_, output.data(), output.size());
  vterm_screen_flush_damage(screen_);
}

bool ChildScreen::TypeKey(SDL_Keycode key, std::uint16_t modifiers) {
  const VTermModifier terminal_modifiers = ModifiersOf(modifiers);
  for (const auto& [sdl_key, terminal_key] : kTerminalKeys) {
    if (key == sdl_key) {
      vterm_keyboard_key(terminal_, terminal_key, terminal_modifiers);
      return true;
    }
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    vterm_keyboard_key(terminal_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(key - SDLK_F1 + 1)), terminal_modifiers);
    return true;
  }
  if ((modifiers & KMOD_CTRL) != 0 && TypesControlCharacter(key)) {
    vterm_keyboard_unichar(terminal_, static_cast<std::uint32_t>(key), terminal_modifiers);
    return true;
  }
  return false;
}

void ChildScreen::TypeText(std::string_view utf8, bool with_alt) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    if (!text::DecodeUtf8(utf8, at, c)) {
      ++at;
      continue;
    }
    vterm_keyboard_unichar(terminal_, c, with_alt ? VTERM_MOD_ALT : VTERM_MOD_NONE);
  }
}

std::string ChildScreen::TakeInput() {
  std::string taken;
  taken.swap(input_);
  return taken;
}

void ChildScreen::Draw(machine::Frame& frame) const {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const char32_t c = cell.chars[0];
      // 0 is an erased cell, all ones the right half of a wide character.
      const bool blank = c == 0 || c == std::numeric_limits<std::uint32_t>::max();
      int foreground = TextColourOf(screen_, cell.fg, kDefaultForeground);
      int background = TextColourOf(screen_, cell.bg, kDefaultBackground);
      if (cell.attrs.bold && foreground < 8) foreground |= 8;
      if (cell.attrs.reverse) std::swap(foreground, background);
      const int at = machine::TextCell(column, row);
      frame.text[machine::CharacterOffset(at)] = blank ? ' ' : text::NearestCodePage437Byte(c, cell.chars[1]);
      frame.text[machine::AttributeOffset(at)] = static_cast<std::uint8_t>(background << 4 | foreground);
    }
  }
  frame.attributes = machine::Mode3AttributeRegisters();
  frame.attributes.mode_control &= static_cast<std::uint8_t>(~machine::kModeControlBlink);
  frame.pel_mask = 0xFF;
  frame.dac = machine::StandardTextModeDac();
  frame.dac_changes_overflowed = false;
  frame.dac_change_count = 0;

  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
  const int cursor_column = cursor.col < kColumns ? cursor.col : kColumns - 1;  // waiting to wrap
  frame.cursor_cell = static_cast<std::uint16_t>(machine::TextCell(cursor_column, cursor.row));
  frame.cursor_start = block_cursor_ ? kBlockCursorStart : kCursorStart;
  frame.cursor_end = block_cursor_ ? kBlockCursorEnd : kCursorEnd;
  frame.cursor_enabled = cursor_visible_;
  frame.program_ended = false;
}

}  // namespace platform::host::display::window
