// cart_model.h - what the CPS-1 board must show for the test cartridge, worked
// out from the hardware's formats (tile maps, row scroll, sprite table, layer
// control, palette words) and from the cartridge's description in cart.h,
// pixel by pixel and independently of the board's renderer.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "cart_files.h"

namespace cart {

enum Layer { kBackground = -1, kSprites = 0, kScroll1 = 1, kScroll2 = 2, kScroll3 = 3 };

struct Pixel {
  int layer;   // Layer
  int colour;  // palette index 0-2047; -1 for the background (raw pixel 0)
  int word;    // the colour's palette word in that frame
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Controls held by the test, as the runner's --input holds them.
struct Hold {
  long from, to;
  int p1;       // bits of port 0x800001 pressed: 0 right, 1 left, 2 down, 3 up, 4-6 buttons
  int p2 = 0;   // port 0x800000, the same for player 2
  int sys = 0;  // port 0x800018: 0, 1 coins, 2 service, 4, 5 starts, 6 diagnostic
};

class Model {
 public:
  // bank: the graphics bank as decoded from the ROMs; dips: the three DIP bytes.
  Model(const Bank& bank, std::string layoutName, std::array<int, 3> dips, std::vector<Hold> holds = {});

  struct Cell {
    char ch;
    int pal;
  };
  struct Sprite {
    int w0, w1, w2, w3;  // the table entry's four words
  };
  // What the board draws frame f (counting from 0) from: the text, scroll
  // values and layer order written by tick f, the sprites written by tick f - 1.
  struct Frame {
    long f;
    std::vector<Cell> text;  // 48 x 28 cells
    std::vector<Sprite> sprites;
    int order;  // layer-control order bits
  };
  Frame Picture(long f) const;
  Pixel At(const Frame& fr, int x, int y) const;
  // The character in text cell (cx, cy) at tick f.
  char Text(long f, int cx, int cy) const { return TextGrid(f)[cy * 48 + cx].ch; }
  // 8-bit components of a palette word by its brightness rule.
  static Rgb Colour(int word);
  // The colour as the runner's PNG holds it at the given bytes per pixel.
  Rgb Shown(const Pixel& p, int bpp) const;

  // Whether the game's frame releases two opposite directions held together
  // (every family but megaman's).
  void CancelOpposites(bool b) { cancel_ = b; }

  // Player sprite position after tick t.
  void Player(long t, int* px, int* py) const;

 private:
  int Port(long t, int Hold::*bits) const;
  int P1(long t) const { return Port(t, &Hold::p1); }
  std::vector<Cell> TextGrid(long f) const;
  std::vector<Sprite> Sprites(long t) const;
  int Scroll1Pen(const std::vector<Cell>& grid, int x, int y, int* colour) const;
  int Scroll2Pen(long f, int x, int y, int* colour) const;
  int Scroll3Pen(long f, int x, int y, int* colour) const;
  int SpritePen(const std::vector<Sprite>& sprites, int x, int y, int* colour) const;

  const Bank& bank_;
  std::string layout_;
  std::array<int, 3> dips_;
  std::vector<Hold> holds_;
  std::array<int, 2048> palette_{};
  bool cancel_ = true;
};

}  // namespace cart
