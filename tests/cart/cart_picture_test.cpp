// End to end: the test cartridge run by quarnel-run, its PNG pictures (at 1
// to 4 bytes per pixel) checked pixel by pixel against what the board's
// formats say the cartridge's tile maps, row scroll, sprites, layer order and
// palette words must show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cart.h"
#include "cart_files.h"
#include "cart_model.h"
#include "cart_run.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;
using cart::Pixel;
using cart::Rgb;

// ---- PNG pictures, read through libpng ----

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  Rgb At(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

bool ReadPng(const std::string& path, Image* img) {
  testpng::Picture png;
  std::string error;
  if (!testpng::Read(path, &png, &error)) {
    ADD_FAILURE() << path << ": " << error;
    return false;
  }
  img->w = png.nWidth;
  img->h = png.nHeight;
  img->rgb = std::move(png.Rgb);
  return true;
}

// ---- running the cartridge ----

struct Game {
  const char* shortName;
  const char* layoutName;  // as the cartridge prints it
  std::array<int, 3> dips;  // the driver's DIP defaults
};
const Game kFfight{"ffight", "FFIGHT", {0x00, 0x03, 0x60}};
const Game kSf2ce{"sf2ce", "SF2CE", {0x00, 0x03, 0x60}};
const Game kSf2{"sf2", "SF2", {0x00, 0x03, 0x60}};
const Game kGhouls{"ghouls", "GHOULS", {0x00, 0x00, 0x00}};
const Game kMegaman{"megaman", "MEGAMAN", {0x00, 0x00, 0x00}};

// Runs quarnel-run without sound; returns its exit status and stdout.
int RunCart(const std::string& options, std::string* out = nullptr) { return cart::Run("--rate 0 " + options, out); }

std::string Scratch(const std::string& name) { return cart::Scratch("quarnel-cart-" + name); }

// Frames 0, 100, 200, 300 and 400 of a game at a depth: the four layer orders
// (phases of 128 frames) and the picture before start-up is done.
struct Pictures {
  std::map<long, Image> frames;
};

const Pictures& Plain(const Game& g, int bpp) {
  static std::map<std::string, Pictures> cache;
  const std::string key = std::string(g.shortName) + std::to_string(bpp);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Pictures& p = cache[key];
  const std::string dir = Scratch(key);
  const int rc = RunCart("--game " + std::string(g.shortName) + " --frames 401 --bpp " + std::to_string(bpp) +
                     " --png-every 100 '" + dir + "'");
  EXPECT_EQ(rc, 0) << g.shortName;
  for (long f = 0; f <= 400; f += 100) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "/frame-%06ld.png", f);
    Image img;
    if (rc == 0 && ReadPng(dir + sz, &img)) p.frames[f] = std::move(img);
  }
  return p;
}

const cart::Bank& TheBank() {
  static cart::Bank bank = [] {
    static auto zip = cart::ReadZip(std::string(QUARNEL_ROMS) + "ffight.zip");
    const char* names[4] = {"ff05-05m.bin", "ff07-07m.bin", "ff01-01m.bin", "ff03-03m.bin"};
    const cart::Bytes* roms[4];
    static const cart::Bytes none;
    for (int k = 0; k < 4; k++) roms[k] = zip.count(names[k]) ? &zip[names[k]] : &none;
    return cart::Bank(roms);
  }();
  return bank;
}

std::string Describe(const Pixel& p) {
  static const char* const kLayer[] = {"background", "sprites", "scroll 1", "scroll 2", "scroll 3"};
  std::ostringstream s;
  s << kLayer[p.layer + 1];
  if (p.colour >= 0) s << " colour 0x" << std::hex << p.colour;
  return s.str();
}

void ExpectPixel(const cart::Model& m, const cart::Model::Frame& fr, const Image& img, int bpp, int x, int y,
                 const std::string& what) {
  const Pixel p = m.At(fr, x, y);
  const Rgb want = m.Shown(p, bpp), got = img.At(x, y);
  EXPECT_EQ(got, want) << what << ": frame " << fr.f << " (" << x << ", " << y << ") " << bpp << " bytes/pixel, "
                       << Describe(p) << " wants " << want.r << "," << want.g << "," << want.b << ", got " << got.r
                       << "," << got.g << "," << got.b;
}

// Every check needs the graphics bank.
class CartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TheBank().Empty()) << "ffight.zip's graphics ROMs";
  }
};
class CartPicture : public CartRun, public ::testing::WithParamInterface<int> {};

// Chosen points, each showing one fact: (frame, x, y, the layer the formats
// put there, what it shows).
struct Point {
  long f;
  int x, y;
  int layer;
  const char* what;
};
const Point kPoints[] = {
    {100, 18, 8, cart::kScroll1, "title letter Q, pen 1 of palette 0x21 at brightness 12"},
    {200, 18, 8, cart::kScroll1, "the same at brightness 9: one colour changed"},
    {100, 19, 9, cart::kScroll1, "its shadow, pen 2"},
    {100, 8 * 8 + 3, 26 * 8 + 3, cart::kScroll1, "brightness bar, level 0"},
    {100, 18 * 8 + 3, 26 * 8 + 3, cart::kScroll1, "brightness bar, level 5"},
    {100, 38 * 8 + 3, 26 * 8 + 3, cart::kScroll1, "brightness bar, level 15"},
    {100, 13, 177, cart::kBackground, "no layer: the raw value 0"},
    {100, 27, 67, cart::kScroll3, "scroll 3 through the hole of a scroll 2 tile"},
    // Scroll 2 x 164 plus row-scroll entries 5 (line 70) and 4 (line 71).
    {100, 7, 70, cart::kScroll2, "row scroll: line 70 starts a tile at x = 7"},
    {100, 8, 71, cart::kScroll2, "row scroll: line 71 starts a tile at x = 8"},
    {100, 319, 150, cart::kSprites, "3x3 arrow flipped: its tail's top corner at the block's right edge"},
    {100, 324, 64, cart::kSprites, "2x1 arrow flipped vertically: outline at its top"},
    {100, 383, 204, cart::kSprites, "1x1 sprite cut by the right edge"},
    {100, 0, 187, cart::kSprites, "2x2 sprite cut by the left edge"},
    // One point under the four layer orders.
    {100, 270, 102, cart::kSprites, "order S1 SP S2 S3: the 4x4 arrow over scroll 2"},
    {200, 270, 102, cart::kScroll2, "order S1 S2 SP S3: scroll 2 over the arrow"},
    {300, 270, 102, cart::kScroll3, "order S1 S3 S2 SP: scroll 3 over both"},
    {400, 270, 102, cart::kSprites, "order SP S1 S1 S3: scroll 2 named nowhere"},
};

TEST_P(CartPicture, ChosenPointsShowTheirLayerAndColour) {
  const int bpp = GetParam();
  const cart::Model m(TheBank(), kFfight.layoutName, kFfight.dips);
  const Pictures& pics = Plain(kFfight, bpp);
  for (const Point& pt : kPoints) {
    auto it = pics.frames.find(pt.f);
    ASSERT_NE(it, pics.frames.end()) << "frame " << pt.f;
    const auto fr = m.Picture(pt.f);
    EXPECT_EQ(m.At(fr, pt.x, pt.y).layer, pt.layer) << pt.what;
    ExpectPixel(m, fr, it->second, bpp, pt.x, pt.y, pt.what);
  }
}

// Whole lines through every layer: the title, each line of values (frame
// and sound code, ports, DIP switches, layer order, player position), scroll
// 2's row-scrolled band (neighbouring lines with different shifts; 104 and
// 105 shift by 510 and 0 at frame 200), sprites, the glider, the brightness
// bar and the picture's last line.
const int kLines[] = {0, 8, 27, 35, 44, 51, 60, 70, 71, 100, 101, 104, 105, 150, 180, 190, 211, 223};

void ExpectLines(const cart::Model& m, const Pictures& pics, int bpp, const char* game) {
  for (long f = 100; f <= 400; f += 100) {
    auto it = pics.frames.find(f);
    ASSERT_NE(it, pics.frames.end()) << game << " frame " << f;
    const auto fr = m.Picture(f);
    for (int y : kLines) {
      int wrong = 0;
      for (int x = 0; x < 384 && wrong < 3; x++) {
        const Pixel p = m.At(fr, x, y);
        if (it->second.At(x, y) == m.Shown(p, bpp)) continue;
        wrong++;
        ExpectPixel(m, fr, it->second, bpp, x, y, std::string(game) + " line");
      }
    }
  }
}

TEST_P(CartPicture, WholeLinesMatchTheFormats) {
  const cart::Model m(TheBank(), kFfight.layoutName, kFfight.dips);
  ExpectLines(m, Plain(kFfight, GetParam()), GetParam(), "ffight");
}

TEST_P(CartPicture, NothingIsDrawnBeforeStartUp) {
  const Pictures& pics = Plain(kFfight, GetParam());
  auto it = pics.frames.find(0);
  ASSERT_NE(it, pics.frames.end());
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 384; x++) ASSERT_EQ(it->second.At(x, y), (Rgb{0, 0, 0})) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Depths, CartPicture, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return std::to_string(info.param) + "bpp"; });


// The other layouts: other program splits, a 6 MB tile store with the
// scroll layers' tiles at 0x400000, (sf2) another layer-control register
// with other layer-enable bits, (ghouls) the 8-bit graphics loader and the
// scroll tiles at 0x80000, (megaman) an 8 MB store and a 128 KB sound
// program; the same picture but for the layout's name.
TEST_F(CartRun, OtherLayoutsShowTheSamePicture) {
  for (const Game* g : {&kSf2ce, &kSf2, &kGhouls, &kMegaman}) {
    const cart::Model m(TheBank(), g->layoutName, g->dips);
    ExpectLines(m, Plain(*g, 4), 4, g->shortName);
  }
}

// Player 1's controls and a DIP switch, as the runner holds them: the sprite
// moves a pixel a frame and flips with the buttons (left and right held
// together cancel), the text shows the ports, player 2's and the coin and
// diagnostic bits among them.
TEST_F(CartRun, PlayerOneMovesTheSprite) {
  const std::vector<cart::Hold> holds = {{60, 79, 0x01},       {80, 89, 0x04},       {85, 100, 0x03},
                                         {95, 100, 0x30},      {98, 100, 0, 0x08},   {99, 100, 0, 0, 0x41}};
  const cart::Model m(TheBank(), kFfight.layoutName, {0x5A, 0x03, 0x60}, holds);
  const std::string png = Scratch("player") + "/p.png";
  ASSERT_EQ(RunCart("--game ffight --frames 101 --png '" + png +
                    "' --input '60-79:P1 Right' --input '80-89:P1 Down' --input '85-100:P1 Left'"
                    " --input '85-100:P1 Right' --input '95-100:P1 Attack' --input '95-100:P1 Jump'"
                    " --input '98-100:P2 Up' --input '99-100:P1 Coin' --input '99-100:Diagnostic'"
                    " --input '0:Dip A=0x5A'"),
            0);
  Image img;
  ASSERT_TRUE(ReadPng(png, &img));
  const auto fr = m.Picture(100);
  int px, py;
  m.Player(99, &px, &py);
  ASSERT_EQ(px, CART_PLAYER_X0 + 20);
  ASSERT_EQ(py, CART_PLAYER_Y0 + 10);
  EXPECT_EQ(m.Text(100, CART_VAL_IN_X0 + 1, CART_VAL_IN_Y), 'F');  // 0x800001: 0xCF, left and right released
  EXPECT_EQ(m.Text(100, CART_VAL_DIP_X0, CART_VAL_DIP_Y), 'A');  // 0x80001A reads 0xA5
  EXPECT_EQ(m.Text(100, CART_VAL_IN_X0 + CART_VAL_IN_STEP + 1, CART_VAL_IN_Y), '7');  // 0x800000: 0xF7
  EXPECT_EQ(m.Text(100, CART_VAL_IN_X0 + 2 * CART_VAL_IN_STEP, CART_VAL_IN_Y), 'B');  // 0x800018: 0xBE
  for (int y = py - 2; y < py + 34; y++)
    for (int x = px - 2; x < px + 34; x++) ExpectPixel(m, fr, img, 4, x, y, "player sprite, flipped both ways");
  for (int y : {CART_VAL_IN_Y * 8 + 3, CART_VAL_DIP_Y * 8 + 3, CART_VAL_SPR_Y * 8 + 3})
    for (int x = 0; x < 384; x++) ExpectPixel(m, fr, img, 4, x, y, "text of the ports and position");
}

// Megaman's frame passes left and right held together on to the game; the
// other families release both.
TEST_F(CartRun, OppositeDirectionsReachMegamanOnly) {
  const std::vector<cart::Hold> holds = {{50, 60, 0x03}, {50, 60, 0, 0x0C}};
  for (const Game* g : {&kMegaman, &kFfight}) {
    cart::Model m(TheBank(), g->layoutName, g->dips, holds);
    m.CancelOpposites(g != &kMegaman);
    const std::string png = Scratch(std::string("opposite-") + g->shortName) + "/p.png";
    ASSERT_EQ(RunCart("--game " + std::string(g->shortName) + " --frames 61 --png '" + png +
                      "' --input '50-60:P1 Left' --input '50-60:P1 Right' --input '50-60:P2 Up'"
                      " --input '50-60:P2 Down'"),
              0);
    Image img;
    ASSERT_TRUE(ReadPng(png, &img));
    EXPECT_EQ(m.Text(60, CART_VAL_IN_X0 + 1, CART_VAL_IN_Y), g == &kMegaman ? 'C' : 'F') << g->shortName;
    const auto fr = m.Picture(60);
    for (int x = 0; x < 384; x++) ExpectPixel(m, fr, img, 4, x, CART_VAL_IN_Y * 8 + 3, g->shortName);
  }
}

// Whole-frame CRCs of the raw picture (the runner's --hash), taken from
// pictures that matched the checks above in every pixel: they guard against
// regressions anywhere in the frame.
struct Hash {
  const char* game;
  int bpp;
  long frame;
  unsigned crc;
};
const Hash kHashes[] = {
    {"ffight", 2, 100, 0x49766104}, {"ffight", 2, 300, 0x910841AB}, {"ffight", 3, 100, 0xA0E126EB},
    {"ffight", 3, 300, 0x69E24046}, {"ffight", 4, 100, 0x529A8529}, {"ffight", 4, 200, 0x5CEF8A3F},
    {"ffight", 4, 300, 0xCFB27834}, {"ffight", 4, 400, 0xF7B08C8D}, {"sf2ce", 4, 300, 0x52A6A4DE},
    {"sf2", 4, 300, 0x685EE627},    {"ghouls", 4, 300, 0x05FF1789}, {"megaman", 4, 300, 0x40B66F08},
};

TEST_F(CartRun, WholeFrameHashes) {
  std::map<std::string, std::map<long, unsigned>> runs;
  for (const Hash& h : kHashes) {
    const std::string key = std::string(h.game) + " " + std::to_string(h.bpp);
    if (!runs.count(key)) {
      std::string out;
      ASSERT_EQ(RunCart("--game " + std::string(h.game) + " --frames 401 --hash --bpp " + std::to_string(h.bpp), &out),
                0);
      std::istringstream lines(out);
      long f;
      unsigned pic, snd;
      for (std::string line; std::getline(lines, line);)
        if (std::sscanf(line.c_str(), "frame %ld picture %X sound %X", &f, &pic, &snd) == 3) runs[key][f] = pic;
    }
    auto& frames = runs[key];
    ASSERT_TRUE(frames.count(h.frame)) << key << " frame " << h.frame;
    EXPECT_EQ(frames[h.frame], h.crc) << key << " frame " << h.frame;
  }
}

// The Reset input restarts both processors (RAM and registers keep their
// contents): the cartridge starts over, and 100 frames after the reset the
// picture is the one of frame 100 after power-on.
TEST_F(CartRun, ResetStartsTheCartridgeOver) {
  std::string power, reset;
  ASSERT_EQ(RunCart("--game ffight --frames 101 --hash", &power), 0);
  ASSERT_EQ(RunCart("--game ffight --frames 251 --hash --input '150:Reset'", &reset), 0);
  auto crc = [](const std::string& out, long frame) {
    const std::string key = "frame " + std::to_string(frame) + " picture ";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? std::string("none") : out.substr(at + key.size(), 8);
  };
  EXPECT_EQ(crc(reset, 250), crc(power, 100));
}

// A state saved after frame 299 and loaded into a fresh run carries on the
// same machine: the run's frame k is frame 300 + k. Sprite buffers are not in
// the state, so the first picture after the load has no sprites; the one
// after it has them again.
TEST_F(CartRun, SavedStateCarriesOn) {
  const std::string dir = Scratch("state");
  ASSERT_EQ(RunCart("--game ffight --frames 300 --save-state '" + dir + "/s.qs'"), 0);
  ASSERT_EQ(RunCart("--game ffight --frames 2 --load-state '" + dir + "/s.qs' --png-every 1 '" + dir + "'"), 0);
  const cart::Model m(TheBank(), kFfight.layoutName, kFfight.dips);
  for (long k = 0; k < 2; k++) {
    Image img;
    char sz[32];
    std::snprintf(sz, sizeof sz, "/frame-%06ld.png", k);
    ASSERT_TRUE(ReadPng(dir + sz, &img)) << sz;
    auto fr = m.Picture(300 + k);
    if (k == 0) fr.sprites.clear();
    for (int y = 0; y < 224; y++)
      for (int x = 0; x < 384; x++) {
        ExpectPixel(m, fr, img, 4, x, y, "after loading the state");
        if (HasFailure()) return;
      }
  }
}

}  // namespace
