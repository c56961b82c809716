#include "cart_model.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "cart.h"

namespace cart {
namespace {

constexpr int kPalettes[] = {CART_PALETTES};
constexpr int kStaticSprites[] = {CART_SPRITES};
constexpr int kOrders[] = {CART_ORDERS};
constexpr int kSounds[] = {CART_SOUNDS};
struct Label {
  int cx, cy, pal;
  const char* text;
};
#define CART_MODEL_LABEL(x, y, p, t) {x, y, p, t},
constexpr Label kLabels[] = {CART_LABELS(CART_MODEL_LABEL)};
#undef CART_MODEL_LABEL
static_assert(std::size(kPalettes) == CART_PALETTE_COUNT * 17);
static_assert(std::size(kStaticSprites) == CART_SPRITES_COUNT * 4);

constexpr int kCols = 48, kRows = 28;
constexpr int kWidth = 384, kHeight = 224;
constexpr int kTransparent = 15;

// Bank byte offsets of the tile codes: 8x8 tiles are 64 bytes apart, 16x16
// tiles and sprite tiles 128, 32x32 tiles 512.
int Rowscroll(int i) { return CART_ROWSCROLL(i); }

}  // namespace

Model::Model(const Bank& bank, std::string layoutName, std::array<int, 3> dips, std::vector<Hold> holds)
    : bank_(bank), layout_(std::move(layoutName)), dips_(dips), holds_(std::move(holds)) {
  for (std::size_t i = 0; i < std::size(kPalettes); i += 17)
    for (int pen = 0; pen < 16; pen++) palette_[kPalettes[i] * 16 + pen] = kPalettes[i + 1 + pen];
}

// The games' frames release both of two opposite directions held together.
int Model::Port(long t, int Hold::*field) const {
  int bits = 0;
  for (const Hold& h : holds_)
    if (t >= h.from && t <= h.to) bits |= h.*field;
  if (cancel_ && field != &Hold::sys) {
    if ((bits & 3) == 3) bits &= ~3;
    if ((bits & 12) == 12) bits &= ~12;
  }
  return bits;
}

void Model::Player(long t, int* px, int* py) const {
  int x = CART_PLAYER_X0, y = CART_PLAYER_Y0;
  for (long u = CART_READY_BY; u <= t; u++) {
    const int b = P1(u);
    x += (b & 1) - ((b >> 1) & 1);
    y += ((b >> 2) & 1) - ((b >> 3) & 1);
    x = std::clamp(x, 0, kWidth - 32);
    y = std::clamp(y, 0, kHeight - 32);
  }
  *px = x;
  *py = y;
}

std::vector<Model::Cell> Model::TextGrid(long f) const {
  std::vector<Cell> g(kCols * kRows, Cell{' ', 0});
  auto put = [&](int cx, int cy, int pal, const std::string& s) {
    for (std::size_t k = 0; k < s.size(); k++) g[cy * kCols + cx + static_cast<int>(k)] = Cell{s[k], pal};
  };
  auto hex = [](int v, int digits) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "%0*X", digits, v & ((1 << (4 * digits)) - 1));
    return std::string(sz);
  };
  for (const Label& l : kLabels) put(l.cx, l.cy, l.pal, l.text);
  put(CART_TEXT_TITLE_X, CART_TEXT_TITLE_Y, 1, CART_TEXT_TITLE);
  put(CART_TEXT_LAYOUT_X, CART_TEXT_LAYOUT_Y, 3, layout_);
  for (int level = 0; level < 16; level++)
    for (int k = 0; k < 2; k++)
      g[CART_LIGHT_Y * kCols + CART_LIGHT_X + 2 * level + k] = Cell{static_cast<char>(CART_S1_BLOCK), 0x10 + level};

  put(CART_VAL_FRAME_X, CART_VAL_FRAME_Y, 2, hex(static_cast<int>(f), 4));
  int sound = 0;
  for (long t = f; t >= 0 && !sound; t--)
    for (std::size_t k = 0; k < std::size(kSounds); k += 2)
      if ((t & (CART_SOUND_PERIOD - 1)) == kSounds[k]) sound = kSounds[k + 1];
  put(CART_VAL_SOUND_X, CART_VAL_SOUND_Y, 2, hex(sound, 2));
  // Ports read as the complement of what is pressed.
  const int ports[4] = {~P1(f), ~Port(f, &Hold::p2), ~Port(f, &Hold::sys), 0xFF};
  for (int k = 0; k < 4; k++) put(CART_VAL_IN_X0 + k * CART_VAL_IN_STEP, CART_VAL_IN_Y, 2, hex(ports[k], 2));
  for (int k = 0; k < 3; k++) put(CART_VAL_DIP_X0 + k * CART_VAL_DIP_STEP, CART_VAL_DIP_Y, 2, hex(~dips_[k], 2));
  static const char* const kNames[4] = {"SP", "S1", "S2", "S3"};
  const int order = kOrders[(f >> CART_ORDER_SHIFT) & 3];
  for (int k = 0; k < 4; k++) put(CART_VAL_ORDER_X + 3 * k, CART_VAL_ORDER_Y, 2, kNames[(order >> (12 - 2 * k)) & 3]);
  int px, py;
  Player(f, &px, &py);
  put(CART_VAL_SPRX_X, CART_VAL_SPR_Y, 2, hex(px, 4));
  put(CART_VAL_SPRY_X, CART_VAL_SPR_Y, 2, hex(py, 4));
  return g;
}

std::vector<Model::Sprite> Model::Sprites(long t) const {
  std::vector<Sprite> s;
  int px, py;
  Player(t, &px, &py);
  const int b = P1(t);
  s.push_back({px + 64, py + 16, CART_PLAYER_TILE,
               CART_PLAYER_ATTR | ((b & 0x10) ? 0x20 : 0) | ((b & 0x20) ? 0x40 : 0)});
  for (std::size_t k = 0; k < std::size(kStaticSprites); k += 4)
    s.push_back({kStaticSprites[k], kStaticSprites[k + 1], kStaticSprites[k + 2], kStaticSprites[k + 3]});
  s.push_back({16 + static_cast<int>(t & 511), CART_GLIDER_Y + 16, CART_GLIDER_TILE, CART_GLIDER_ATTR});
  const int f = static_cast<int>(t);
  for (int k = 0; k < CART_STARS; k++)
    s.push_back({CART_STAR_W0(k, f), CART_STAR_W1(k), CART_SPR_STAR, CART_STAR_ATTR(k)});
  return s;
}

Model::Frame Model::Picture(long f) const {
  Frame fr{f, TextGrid(f), {}, kOrders[(f >> CART_ORDER_SHIFT) & 3]};
  if (f - 1 >= CART_READY_BY) fr.sprites = Sprites(f - 1);
  return fr;
}

// Scroll 1: scroll registers 0, so the plane point is (x + 0x40, y + 0x10);
// 8x8 tiles, text cell (cx, cy) at map column cx + 8, row cy + 2.
int Model::Scroll1Pen(const std::vector<Cell>& grid, int x, int y, int* colour) const {
  const int px = x + 0x40, py = y + 0x10;
  const int cx = ((px >> 3) & 63) - 8, cy = ((py >> 3) & 63) - 2;
  Cell c{' ', 0};
  if (cx >= 0 && cx < kCols && cy >= 0 && cy < kRows) c = grid[cy * kCols + cx];
  const int pen = bank_.Pen(static_cast<unsigned char>(c.ch) * 64u, 8, px & 7, py & 7);
  *colour = 16 * (0x20 + c.pal) + pen;
  return pen;
}

// Scroll 2: line y shows plane x = x + ((reg x + 0x40) AND 0x3FF) + its row-scroll
// entry (table index row-scroll start + 0x10 + y), plane y = y + 0x10.
int Model::Scroll2Pen(long f, int x, int y, int* colour) const {
  const int sx = (CART_S2_X(static_cast<int>(f) & 0xFFFF) + 0x40) & 0x3FF;
  const int s = Rowscroll((CART_S2_ROWSTART(static_cast<int>(f) & 0xFFFF) + 0x10 + y) & 0x3FF);
  const int px = (x + sx + s) & 0x3FF, py = (y + CART_S2_Y(f) + 0x10) & 0x3FF;
  const int col = (px >> 4) & 63, row = (py >> 4) & 63;
  int code = CART_S2_BLANK, attr = 0;
  if (row >= CART_S2_ROW_FIRST && row <= CART_S2_ROW_LAST) {
    code = CART_S2_CODE(col, row);
    attr = CART_S2_ATTR(col, row);
  }
  int tx = px & 15, ty = py & 15;
  if (attr & 0x20) tx = 15 - tx;
  if (attr & 0x40) ty = 15 - ty;
  const int pen = bank_.Pen(static_cast<unsigned>(code) * 128u, 16, tx, ty);
  *colour = 16 * (0x40 + (attr & 0x1F)) + pen;
  return pen;
}

// Scroll 3: plane point (x + reg x + 0x40, y + reg y + 0x10), 32x32 tiles.
int Model::Scroll3Pen(long f, int x, int y, int* colour) const {
  const int px = x + (CART_S3_X(static_cast<int>(f) & 0xFFFF) & 0xFFFF) + 0x40;
  const int py = y + (CART_S3_Y(static_cast<int>(f) & 0xFFFF) & 0xFFFF) + 0x10;
  const int col = (px >> 5) & 63, row = (py >> 5) & 63;
  const int code = CART_S3_CODE(col, row), attr = CART_S3_ATTR(col, row);
  int tx = px & 31, ty = py & 31;
  if (attr & 0x20) tx = 31 - tx;
  if (attr & 0x40) ty = 31 - ty;
  const int pen = bank_.Pen(static_cast<unsigned>(code & 0x3FFF) * 512u, 32, tx, ty);
  *colour = 16 * (0x60 + (attr & 0x1F)) + pen;
  return pen;
}

// Sprites: entry 0 is on top. x is word 0 (448 and up: minus 512) - 64, y the
// 9-bit signed word 1 - 16; a block's tiles run 16 to a block row; a flip
// mirrors the whole block.
int Model::SpritePen(const std::vector<Sprite>& sprites, int x, int y, int* colour) const {
  for (const Sprite& s : sprites) {
    const int sx = (s.w0 >= 448 ? s.w0 - 512 : s.w0) - 64;
    int sy = s.w1 & 0x1FF;
    if (sy >= 0x100) sy -= 0x200;
    sy -= 16;
    const int w = ((s.w3 >> 8) & 15) + 1, h = ((s.w3 >> 12) & 15) + 1;
    int dx = x - sx, dy = y - sy;
    if (dx < 0 || dy < 0 || dx >= 16 * w || dy >= 16 * h) continue;
    if (s.w3 & 0x20) dx = 16 * w - 1 - dx;
    if (s.w3 & 0x40) dy = 16 * h - 1 - dy;
    const unsigned tile = static_cast<unsigned>(s.w2 + 65536 * ((s.w1 >> 13) & 3) + 16 * (dy >> 4) + (dx >> 4));
    const int pen = bank_.Pen(tile * 128u, 16, dx & 15, dy & 15);
    if (pen == kTransparent) continue;
    *colour = 16 * (s.w3 & 0x1F) + pen;
    return pen;
  }
  return kTransparent;
}

// Layer control: four slots top to bottom; a layer named twice counts in its
// upper slot only.
Pixel Model::At(const Frame& fr, int x, int y) const {
  int slots[4];
  for (int k = 0; k < 4; k++) slots[k] = (fr.order >> (12 - 2 * k)) & 3;
  for (int k = 0; k < 4; k++) {
    bool seen = false;
    for (int j = 0; j < k; j++) seen = seen || slots[j] == slots[k];
    if (seen) continue;
    int colour = -1, pen = kTransparent;
    switch (slots[k]) {
      case kSprites: pen = SpritePen(fr.sprites, x, y, &colour); break;
      case kScroll1: pen = Scroll1Pen(fr.text, x, y, &colour); break;
      case kScroll2: pen = Scroll2Pen(fr.f, x, y, &colour); break;
      case kScroll3: pen = Scroll3Pen(fr.f, x, y, &colour); break;
    }
    if (pen != kTransparent && pen >= 0) {
      const int word = colour == CART_TITLE_COLOUR ? CART_TITLE_WORD(static_cast<int>(fr.f)) : palette_[colour];
      return Pixel{slots[k], colour, word};
    }
  }
  return Pixel{kBackground, -1, 0};
}

// Brightness I and level C give 16 C (I + 5) / 20.
Rgb Model::Colour(int w) {
  const int f = (w >> 12) + 5;
  return Rgb{((w >> 8) & 15) * 16 * f / 20, ((w >> 4) & 15) * 16 * f / 20, (w & 15) * 16 * f / 20};
}

// The runner keeps 8-8-8 at 3 and 4 bytes per pixel, 5-6-5 at 2 (widened back
// by repeating the top bits) and grey at 1.
Rgb Model::Shown(const Pixel& p, int bpp) const {
  if (p.colour < 0) return Rgb{0, 0, 0};
  const Rgb c = Colour(p.word);
  if (bpp >= 3) return c;
  if (bpp == 2)
    return Rgb{(c.r & 0xF8) | (c.r >> 5), (c.g & 0xFC) | (c.g >> 6), (c.b & 0xF8) | (c.b >> 5)};
  const int grey = (c.r + c.g + c.b) / 3;
  return Rgb{grey, grey, grey};
}

}  // namespace cart
