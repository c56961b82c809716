// The dialogs drawn once into a texture and copied while they stay the same
// must look exactly as when they are drawn on every frame: a software renderer
// on SDL's dummy video driver draws both ways and the pixels are compared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "fake_platform.h"
#include "platform/dialog.h"
#include "platform/gui.h"

namespace {

constexpr int kW = 400, kH = 300;

const PlatCtlDesc ctl[] = {
    {.nId = 1001, .nKind = CTL_BUTTON, .szText = "Load", .x = 0, .y = 0, .w = 40, .h = 20},
    {.nId = 1002, .nKind = CTL_CHECK, .szText = "A label longer than its box", .x = 45, .y = 2, .w = 50, .h = 10},
    {.nId = 1003, .nKind = CTL_LABEL, .szText = "Press Escape", .x = 100, .y = 2, .w = 60, .h = 20},
};
const PlatDialogDesc panel = {.szCaption = "", .w = 260, .h = 27, .nFlags = DLG_CHILD, .pCtl = ctl,
                              .nCtlCount = int(std::size(ctl))};

int Quiet(PlatDialog*, int, int, int) { return 0; }

class GuiKept : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    pWin = SDL_CreateWindow("gui", 0, 0, kW, kH, 0);
    pRen = pWin ? SDL_CreateRenderer(pWin, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!pRen) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    ASSERT_EQ(PlatGuiInit(pWin, pRen), 0);
    pPanel = PlatDialogCreate(&panel, Quiet, nullptr);
    ASSERT_NE(pPanel, nullptr);
    PlatDialogMove(pPanel, 0, 0, kW, nPanelH);
    PlatDialogShow(pPanel, true);
  }
  void TearDown() override {
    if (pPanel) PlatDialogDestroy(pPanel);
    PlatDialogCollect();
    PlatGuiExit();
    if (pRen) SDL_DestroyRenderer(pRen);
    if (pWin) SDL_DestroyWindow(pWin);
    SDL_Quit();
  }

  // One frame: black above the picture, a grey picture below, then the dialogs.
  std::vector<Uint32> Frame(bool bKept) {
    SDL_SetRenderDrawColor(pRen, 0, 0, 0, 255);
    SDL_RenderClear(pRen);
    SDL_SetRenderDrawColor(pRen, 90, 100, 110, 255);
    SDL_Rect pic{0, nPanelH, kW, kH - nPanelH};
    SDL_RenderFillRect(pRen, &pic);
    int nAbove = nPanelH;
    PlatGuiRender(bKept ? &nAbove : nullptr);
    std::vector<Uint32> px(size_t(kW) * kH);
    SDL_RenderReadPixels(pRen, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), kW * 4);
    return px;
  }

  SDL_Window* pWin = nullptr;
  SDL_Renderer* pRen = nullptr;
  PlatDialog* pPanel = nullptr;
  int nPanelH = PlatDluY(27);
};

TEST_F(GuiKept, KeptDialogsMatchDialogsDrawnEachFrame) {
  for (int i = 0; i < 3; i++) Frame(false);  // let the layout settle
  const std::vector<Uint32> direct = Frame(false);
  EXPECT_EQ(Frame(true), direct);  // drawn into the texture
  EXPECT_EQ(Frame(true), direct);  // copied from it
  bool bDrawn = false;
  for (int y = 0; y < nPanelH && !bDrawn; y++)
    for (int x = 0; x < kW; x++) bDrawn |= direct[size_t(y) * kW + x] != 0;
  EXPECT_TRUE(bDrawn) << "the panel drew nothing";

  // A change to a control is seen at once, not the kept picture of before.
  PlatDlgCheck(pPanel, 1002, true);
  Frame(true);
  const std::vector<Uint32> checked = Frame(false);
  EXPECT_NE(checked, direct);
  EXPECT_EQ(Frame(true), checked);
}

// Drawn for real: Enter on a focused drop-down opens its list (a popup of
// Dear ImGui's own), Enter again closes it, and the dialog keeps the keyboard.
TEST_F(GuiKept, TheKeyboardOpensAndClosesADropDownList) {
  static const PlatCtlDesc comboCtl[] = {
      {.nId = 1027, .nKind = CTL_COMBO, .szText = "", .x = 5, .y = 5, .w = 60, .h = 55}};
  static const PlatDialogDesc comboDesc = {.szCaption = "Combo", .w = 80, .h = 40, .nFlags = 0, .pCtl = comboCtl,
                                           .nCtlCount = 1};
  PlatDialog* d = PlatDialogCreate(&comboDesc, Quiet, nullptr);
  for (const char* s : {"Player 1", "Player 2"}) PlatComboAdd(d, 1027, s);
  PlatDialogShow(d, true);
  PlatDialogSetFocus(d);
  PlatControl* c = PlatDlgItem(d, 1027);
  for (int i = 0; i < 3; i++) Frame(false);
  const std::vector<Uint32> closed = Frame(false);
  for (bool bOpen : {true, false}) {
    SCOPED_TRACE(bOpen ? "opened" : "closed again");
    PlatDlgKey(d, PK_RETURN);
    for (int i = 0; i < 3; i++) Frame(false);
    EXPECT_EQ(c->bDropped, bOpen);
    EXPECT_FALSE(c->bDropChanged);
    EXPECT_EQ(Frame(false) != closed, bOpen);  // the list is on the screen only while open
    EXPECT_EQ(PlatFocusDialog(), d);
  }
  PlatDialogDestroy(d);
}

}  // namespace
