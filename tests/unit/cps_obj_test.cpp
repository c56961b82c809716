// Sprites: the table format, the end marker and empty entries, block layout
// and flips, table order on screen, and the one-frame delay.
#include "cps_picture.h"

namespace {

constexpr int kObj = 0x910000;

class Sprites : public cpstest::CpsPicture {
 protected:
  int n = 0;

  void SetUp() override {
    CpsPicture::SetUp();
    SetReg(CpsReg, 0x00, kObj >> 8);
    // Tile t is opaque with pen (t & 15) except its top-left pixel, pen 14.
    for (int t = 0; t < 0x200; ++t) {
      FillTile(128 * t, 16, t & 15 ? t & 15 : 1);
      SetTilePixel(128 * t, 16, 0, 0, 14);
    }
    End();
  }

  void Add(int w0, int w1, int w2, int w3) {
    Poke(kObj + 8 * n, w0);
    Poke(kObj + 8 * n + 2, w1);
    Poke(kObj + 8 * n + 4, w2);
    Poke(kObj + 8 * n + 6, w3);
    ++n;
    End();
  }
  void End() { Poke(kObj + 8 * n + 6, 0xFF00); }

  // Capture this table twice so the picture shows it, then draw the sprites.
  void Show() {
    CpsObjGet();
    CpsObjGet();
    Clear();
    CpsObjDraw(0, 7);
  }

  u32 Pen(int pal, int v) const { return CpsPal[16 * pal + v]; }
  int Drawn() const {
    int k = 0;
    for (int y = 0; y < cpstest::kH; ++y)
      for (int x = 0; x < cpstest::kW; ++x) k += At(x, y) != 0;
    return k;
  }
};

TEST_F(Sprites, EndMarkerAndEmptyEntries) {
  n = 1;
  Add(100, 0x10, 0x005, 2);  // after the marker: never read
  Poke(kObj + 6, 0xFF00);
  Show();
  EXPECT_EQ(Drawn(), 0);

  n = 0;
  Add(0, 0x10, 0x123, 0);       // words 0 and 3 both 0: empty, left out
  Add(0, 0x10, 0x005, 0x0401);  // word 0 alone 0: x = -64, five tiles wide, the last in view
  Add(100, 0x10, 0x005, 2);
  Show();
  EXPECT_EQ(Drawn(), 512);
  EXPECT_EQ(At(36, 0), Pen(2, 14));
  EXPECT_EQ(At(1, 1), Pen(1, 9));
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(Sprites, PositionsWrapAsTheHardwareDoes) {
  struct Case {
    int w0, w1, x, y;
  };
  const Case cases[] = {
      {0x1C0, 0x10, -128, 0}, {0x1BF, 0x10, 383, 0}, {0x40, 0x1FF, 0, -17},
      {0x40, 0x100 | 0x1F0, 0, -16 - 16}, {0x40, 0x0F0, 0, 0xF0 - 16},
  };
  for (const Case& c : cases) {
    n = 0;
    Add(c.w0, c.w1, 0x21, 0x0003);
    Show();
    const int visible = (std::min(c.x + 16, cpstest::kW) - std::max(c.x, 0)) > 0 &&
                                (std::min(c.y + 16, cpstest::kH) - std::max(c.y, 0)) > 0
                            ? (std::min(c.x + 16, cpstest::kW) - std::max(c.x, 0)) *
                                  (std::min(c.y + 16, cpstest::kH) - std::max(c.y, 0))
                            : 0;
    EXPECT_EQ(Drawn(), visible) << std::hex << c.w0 << " " << c.w1;
    if (c.x >= 0 && c.y >= 0 && c.x < cpstest::kW && c.y < cpstest::kH) {
      EXPECT_EQ(At(c.x, c.y), Pen(3, 14)) << std::hex << c.w0;
    }
    EXPECT_TRUE(GuardsIntact());
  }
}

TEST_F(Sprites, BlocksRunSixteenTilesPerRow) {
  // 2 x 2 block of tile 0x100 at picture (100, 50): tiles 0x100, 0x101 / 0x110, 0x111.
  Add(164, 66, 0x100, 0x1100);
  Show();
  EXPECT_EQ(At(100, 50), Pen(0, 14));
  EXPECT_EQ(At(101, 50), Pen(0, 0x100 & 15 ? 0 : 1));
  EXPECT_EQ(At(117, 51), Pen(0, 1));       // 0x101
  EXPECT_EQ(At(101, 67), Pen(0, 0x110 & 15 ? 0 : 1));
  EXPECT_EQ(At(117, 67), Pen(0, 1));       // 0x111
  // Tile number bits 16-17 come from word 1 bits 13-14.
  SetUpStore(0x1100000);
  FillTile(128 * 3, 16, 3);
  FillTile(128 * 0x20003, 16, 9);
  n = 0;
  Add(164, 66 | 0x4000, 0x0003, 0x0000);
  Show();
  EXPECT_EQ(At(100, 50), Pen(0, 9));
}

TEST_F(Sprites, FlipsMirrorTheBlockAndItsTiles) {
  // Tile 0x101 drawn at the block's left under horizontal flip, its own top-left
  // pixel at the tile's top-right.
  n = 0;
  Add(164, 66, 0x100, 0x1120);
  Show();
  EXPECT_EQ(At(100, 51), Pen(0, 1));   // 0x101's pens
  EXPECT_EQ(At(115, 50), Pen(0, 14));
  EXPECT_EQ(At(131, 50), Pen(0, 14));  // 0x100 on the right
  // Vertical flip: the block's bottom row comes first, each tile upside down.
  n = 0;
  Add(164, 66, 0x102, 0x1040);  // 1 wide, 2 high: 0x102 over 0x112
  Show();
  EXPECT_EQ(At(101, 50), Pen(0, 0x112 & 15));
  EXPECT_EQ(At(100, 65), Pen(0, 14));  // 0x112's top-left, flipped to its bottom
  EXPECT_EQ(At(100, 81), Pen(0, 14));  // 0x102's
}

TEST_F(Sprites, LowerTableIndexIsOnTop) {
  Add(164, 66, 0x05, 0x0001);
  Add(164, 66, 0x06, 0x0002);
  Show();
  EXPECT_EQ(At(105, 55), Pen(1, 5));
}

TEST_F(Sprites, ShownOneFrameAfterCapture) {
  Add(164, 66, 0x05, 0x0001);
  CpsObjGet();  // frame N captures the sprite
  Clear();
  CpsObjDraw(0, 7);
  EXPECT_EQ(Drawn(), 0);  // frame N's picture: the capture before it (empty)
  n = 0;
  End();
  CpsObjGet();  // frame N + 1 captures an empty table
  Clear();
  CpsObjDraw(0, 7);
  EXPECT_EQ(At(105, 55), Pen(1, 5));
  // An unusable table base empties the capture and does not advance it.
  SetReg(CpsReg, 0x00, 0x9300);
  EXPECT_EQ(CpsObjGet(), 1);
  Clear();
  CpsObjDraw(0, 7);
  EXPECT_EQ(Drawn(), 0);
}

// Priority values in word 0 bits 13-15: a sprite over a lower-priority one
// that comes later in the table passes its value down, which pulls the x of
// an off-screen x - 512 position back into view.
TEST_F(Sprites, CoverPassLowersPriorityUnderAnEarlierSprite) {
  Add(0x4000 | 164, 66, 0x05, 0x0001);  // priority 2, x wraps off screen
  Add(164, 66, 0x06, 0x0002);           // priority 0 under the same cells
  Show();
  EXPECT_EQ(At(105, 55), Pen(1, 5));
}

// The cover pass takes a block's whole width: an earlier sprite over only the
// last tile column of a two-tile block still lowers the block's priority.
TEST_F(Sprites, CoverPassSeesABlocksLastColumn) {
  Add(0x2000 | 256, 66, 0x05, 0x0101);  // priority 1, cells 12 and 13, x wraps off screen
  Add(272, 66, 0x06, 0x0002);           // priority 0 over cell 13 only
  Show();
  EXPECT_EQ(At(193, 51), Pen(1, 5));  // the block's first tile, at x 192
}

}  // namespace
