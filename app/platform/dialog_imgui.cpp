// Drawing the dialogs with Dear ImGui. What the user does is posted as
// MSG_DIALOG messages, so the dialog procedures run from the message pump and
// never from inside a frame being drawn.
#include <imgui.h>
#include <imgui_internal.h>  // the active item, to hand the typing between edit boxes

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "platform/dialog.h"
#include "platform/gui.h"

static bool bGui = false;
static SDL_Renderer* pGuiRenderer = nullptr;
static ImFont* pNarrowFont = nullptr;  // for a label too long for its control
static PlatDialog* pImFocus = nullptr;  // the dialog ImGui had focused after the last frame

int PlatGuiInit(SDL_Window* pWindow, SDL_Renderer* pRenderer) {
  PlatGuiExit();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file in the working folder
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;  // dialogs do their own Enter / Escape
  // A proportional face near the dialogs' own 8-point font keeps the texts inside
  // their controls; without it the built-in font does.
  static const char* const faces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  pNarrowFont = nullptr;
  for (const char* f : faces)
    if (FILE* h = std::fopen(f, "rb")) {
      std::fclose(h);
      if (io.Fonts->AddFontFromFileTTF(f, 12.0f)) {
        pNarrowFont = io.Fonts->AddFontFromFileTTF(f, 10.5f);
        break;
      }
    }
  ImGui::StyleColorsClassic();
  ImGuiStyle& st = ImGui::GetStyle();
  st.WindowRounding = st.FrameRounding = 0;
  st.FramePadding = ImVec2(3, 1);
  st.WindowPadding = ImVec2(0, 0);
  st.ItemSpacing = ImVec2(4, 2);
  st.ItemInnerSpacing = ImVec2(3, 2);
  st.AntiAliasedLines = st.AntiAliasedFill = false;
  // Opaque, as dialogs are (and cheaper to draw): nothing behind shows through.
  for (ImGuiCol k : {ImGuiCol_WindowBg, ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed})
    st.Colors[k].w = 1.0f;
  ImGui_ImplSDL2_InitForSDLRenderer(pWindow);
  ImGui_ImplSDLRenderer_Init(pRenderer);
  pGuiRenderer = pRenderer;
  bGui = true;
  pImFocus = nullptr;
  return 0;
}

// ---- The drawn dialogs kept as a texture
// A software renderer rasterises every triangle of every dialog on every frame,
// which costs more than the emulation itself; the panel rarely changes.

static SDL_Texture* pGuiKept = nullptr;
static int nKeptW = 0, nKeptH = 0;
static u64 nKeptHash = 0;

static void ForgetKept() {
  if (pGuiKept) SDL_DestroyTexture(pGuiKept);
  pGuiKept = nullptr;
  nKeptW = nKeptH = 0;
}

static u64 HashBytes(u64 h, const void* p, size_t n) {
  const u8* b = static_cast<const u8*>(p);
  for (; n >= 8; n -= 8, b += 8) {
    u64 w;
    std::memcpy(&w, b, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; n; n--) h = (h ^ *b++) * 0x100000001B3ull;
  return h;
}

// Everything the draw lists would put on the screen, and how far down they reach.
static u64 DrawDataHash(const ImDrawData* dd, float* pBottom) {
  u64 h = 0xCBF29CE484222325ull;
  float fBottom = 0;
  for (int n = 0; n < dd->CmdListsCount; n++) {
    const ImDrawList* l = dd->CmdLists[n];
    for (const ImDrawVert& v : l->VtxBuffer) fBottom = std::max(fBottom, v.pos.y);
    h = HashBytes(h, l->VtxBuffer.Data, size_t(l->VtxBuffer.Size) * sizeof(ImDrawVert));
    h = HashBytes(h, l->IdxBuffer.Data, size_t(l->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : l->CmdBuffer) {
      ImTextureID t = c.GetTexID();
      h = HashBytes(h, &c.ClipRect, sizeof c.ClipRect);
      h = HashBytes(h, &t, sizeof t);
      h = HashBytes(h, &c.VtxOffset, sizeof c.VtxOffset);
      h = HashBytes(h, &c.IdxOffset, sizeof c.IdxOffset);
      h = HashBytes(h, &c.ElemCount, sizeof c.ElemCount);
      if (c.UserCallback) fBottom = 1e9f;  // nothing to compare: draw it directly
    }
  }
  *pBottom = fBottom;
  return h;
}

// Draws from the kept texture when the dialogs allow it; false when they must be drawn directly.
static bool DrawKept(ImDrawData* dd, int nAbove) {
  float fBottom = 0;
  u64 h = DrawDataHash(dd, &fBottom);
  int w = 0, hgt = int(std::ceil(fBottom - 0.5f));  // rows whose pixel centres the dialogs reach
  SDL_GetRendererOutputSize(pGuiRenderer, &w, nullptr);
  if (fBottom <= 0 || hgt > nAbove || w <= 0) return false;
  if (!pGuiKept || w != nKeptW || hgt != nKeptH) {
    ForgetKept();
    pGuiKept = SDL_CreateTexture(pGuiRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, hgt);
    if (!pGuiKept) return false;
    nKeptW = w;
    nKeptH = hgt;
    nKeptHash = ~h;
  }
  if (h != nKeptHash) {
    SDL_Texture* pWas = SDL_GetRenderTarget(pGuiRenderer);
    if (SDL_SetRenderTarget(pGuiRenderer, pGuiKept) != 0) {
      ForgetKept();
      return false;
    }
    SDL_SetRenderDrawColor(pGuiRenderer, 0, 0, 0, 255);
    SDL_RenderClear(pGuiRenderer);
    ImGui_ImplSDLRenderer_RenderDrawData(dd);
    SDL_SetRenderTarget(pGuiRenderer, pWas);
    nKeptHash = h;
  }
  SDL_Rect r{0, 0, nKeptW, nKeptH};
  SDL_RenderCopy(pGuiRenderer, pGuiKept, &r, &r);
  return true;
}

int PlatGuiExit() {
  if (!bGui) return 1;
  ForgetKept();
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  bGui = false;
  return 0;
}

bool PlatGuiEvent(const SDL_Event* e) { return bGui && ImGui_ImplSDL2_ProcessEvent(e); }

bool PlatGuiWantsMouse() {
  if (!bGui || !PlatGuiActive()) return false;
  return ImGui::GetIO().WantCaptureMouse;
}

static std::string sGuiNotice;
void PlatGuiSetNotice(const char* sz) { sGuiNotice = sz ? sz : ""; }

bool PlatGuiActive() {
  if (!sGuiNotice.empty()) return true;
  for (PlatDialog* d : PlatDialogList())
    if (d->bVisible) return true;
  return false;
}

static void Post(PlatDialog* d, int nDlgMsg, int nId, int nCode, int nKey = 0) {
  PlatPost(PlatDialogMessage(d, nDlgMsg, nId, nCode, nKey));
}

// Clicking a control gives it the keyboard, as on the desktop; but not in the
// panel, whose keys are the game's: a clicked "Load" must not take its Enter.
static void NoteClick(PlatDialog* d, PlatControl& c) {
  if (ImGui::IsItemActivated() && !(d->pDesc->nFlags & DLG_CHILD)) PlatDlgSetFocusItem(d, c.desc.nId);
}

// The list's keys come through the dialog's own keyboard handling (PlatDlgKey).
static void DrawList(PlatDialog* d, PlatControl& c, ImVec2 size) {
  int nCols = std::max<int>(1, int(c.colTitle.size()));
  char id[32];
  std::snprintf(id, sizeof id, "##list%d", c.desc.nId);
  ImGuiTableFlags flags =
      ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
  if (!ImGui::BeginTable(id, nCols, flags, size)) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  for (int k = 0; k < nCols; k++)
    ImGui::TableSetupColumn(k < int(c.colTitle.size()) ? c.colTitle[k].c_str() : "", ImGuiTableColumnFlags_WidthFixed,
                            k < int(c.colWidth.size()) ? float(c.colWidth[k]) : 100.0f);
  ImGui::TableHeadersRow();
  // Rows scroll below the header: the part of the content in view starts a header's height below the scroll.
  const float fHeader = ImGui::GetCursorPosY(), fView = ImGui::GetWindowHeight() - fHeader;
  // A click meant for an open popup (a drop-down's list over the rows) is not the list's.
  const bool bPopup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  const ImVec4 colSelected = ImGui::GetStyleColorVec4(ImGuiCol_Header);
  for (size_t r = 0; r < c.rows.size(); r++) {
    ImGui::TableNextRow();
    for (int k = 0; k < nCols; k++) {
      ImGui::TableSetColumnIndex(k);
      const char* text = k < int(c.rows[r].size()) ? c.rows[r][k].c_str() : "";
      if (k) {
        ImGui::TextUnformatted(text);
        continue;
      }
      ImGui::PushID(int(r));
      bool bSel = c.selected[r];
      float fTop = ImGui::GetCursorPosY() - fHeader;
      // Only the selection is highlighted, not also the row under the mouse.
      ImGui::PushStyleColor(ImGuiCol_HeaderHovered, bSel ? colSelected : ImVec4(0, 0, 0, 0));
      bool bClicked =
          ImGui::Selectable(text, bSel, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick);
      ImGui::PopStyleColor();
      if (bClicked && !bPopup) {
        if (ImGui::GetIO().KeyCtrl) {
          c.selected[r] = !bSel;
        } else {
          std::fill(c.selected.begin(), c.selected.end(), false);
          c.selected[r] = true;
        }
        c.nCaret = int(r);
        Post(d, DLG_NOTIFY, c.desc.nId, LVN_ITEMCHANGED);
        if (ImGui::IsMouseDoubleClicked(0)) Post(d, DLG_NOTIFY, c.desc.nId, LVN_ITEMACTIVATE);
      }
      NoteClick(d, c);
      float fRow = ImGui::GetItemRectSize().y + ImGui::GetStyle().CellPadding.y * 2;
      if (r == 0 && fRow > 0) c.nPageRows = std::max(1, int(fView / fRow));
      if (c.bShowCaret && int(r) == c.nCaret) {
        float fScroll = ImGui::GetScrollY();
        if (fTop < fScroll)
          ImGui::SetScrollY(fTop);
        else if (fTop + fRow > fScroll + fView)
          ImGui::SetScrollY(fTop + fRow - fView);
        c.bShowCaret = false;
      }
      ImGui::PopID();
    }
  }
  ImGui::EndTable();
}

static void DrawControl(PlatDialog* d, PlatControl& c, float fTop, bool bFocused) {
  const PlatCtlDesc& k = c.desc;
  ImVec2 pos(float(PlatDluX(k.x)), fTop + float(PlatDluY(k.y)));
  ImVec2 size(float(PlatDluX(k.w)), float(PlatDluY(k.h)));
  ImGui::SetCursorPos(pos);
  ImGui::PushID(k.nId * 64 + int(&c - d->ctl.data()));
  // Each control keeps to its own rectangle, as a window's child would.
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::PushClipRect(at, ImVec2(at.x + size.x, at.y + size.y), true);
  switch (k.nKind) {
    case CTL_BUTTON:
      if (ImGui::Button(c.sText.c_str(), size)) Post(d, DLG_COMMAND, k.nId, BN_CLICKED);
      c.bHeld = ImGui::IsItemActive();
      NoteClick(d, c);
      break;
    case CTL_CHECK: {
      bool b = c.bChecked;  // plain box: the program sets the mark when it hears the click
      // The face is wider than the dialogs' own: a label that would be cut drops a size.
      const ImGuiStyle& st = ImGui::GetStyle();
      bool bNarrow = pNarrowFont && ImGui::GetFrameHeight() + st.ItemInnerSpacing.x +
                                            ImGui::CalcTextSize(c.sText.c_str()).x > size.x;
      if (bNarrow) ImGui::PushFont(pNarrowFont);
      // In the middle of its rectangle, as a check box is drawn on the desktop.
      ImGui::SetCursorPosY(pos.y + std::max(0.0f, std::floor((size.y - ImGui::GetFrameHeight()) / 2)));
      if (ImGui::Checkbox(c.sText.c_str(), &b)) Post(d, DLG_COMMAND, k.nId, BN_CLICKED);
      NoteClick(d, c);
      if (bNarrow) ImGui::PopFont();
      break;
    }
    case CTL_LABEL:
      // A text taller than its control (a long report in a box) scrolls.
      if (ImGui::CalcTextSize(c.sText.c_str(), nullptr, false, size.x).y > size.y) {
        ImGui::BeginChild("##text", size);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(c.sText.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndChild();
        break;
      }
      ImGui::PushTextWrapPos(pos.x + size.x);
      ImGui::TextUnformatted(c.sText.c_str());
      ImGui::PopTextWrapPos();
      break;
    case CTL_CLABEL: {
      float w = ImGui::CalcTextSize(c.sText.c_str()).x;
      ImGui::SetCursorPos(ImVec2(pos.x + std::max(0.0f, (size.x - w) / 2), pos.y));
      ImGui::TextUnformatted(c.sText.c_str());
      break;
    }
    case CTL_LIST: DrawList(d, c, size); break;
    case CTL_COMBO: {
      ImGui::SetNextItemWidth(size.x);
      const char* cur = c.nSel >= 0 && c.nSel < int(c.items.size()) ? c.items[c.nSel].c_str() : "";
      // The keyboard opened or closed the list (PlatDlgKey); else the drawing says whether it is open.
      bool bClose = false;
      if (c.bDropChanged) {
        const ImGuiID nPopup = ImHashStr("##ComboPopup", 0, ImGui::GetID("##combo"));  // as BeginCombo names it
        if (c.bDropped && !ImGui::IsPopupOpen(nPopup, ImGuiPopupFlags_None)) ImGui::OpenPopupEx(nPopup);
        bClose = !c.bDropped;
        c.bDropChanged = false;
      }
      bool bOpen = ImGui::BeginCombo("##combo", cur);
      NoteClick(d, c);
      c.bDropped = bOpen && !bClose;
      if (bOpen && bClose) ImGui::CloseCurrentPopup();
      if (bOpen) {
        // Picking the entry already shown notifies too: it is a choice made again.
        for (size_t i = 0; i < c.items.size(); i++)
          if (ImGui::Selectable(c.items[i].c_str(), int(i) == c.nSel)) {
            c.nSel = int(i);
            Post(d, DLG_COMMAND, k.nId, CBN_SELCHANGE);
          }
        ImGui::EndCombo();
      }
      break;
    }
    case CTL_EDIT: {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s", c.sText.c_str());
      ImGui::SetNextItemWidth(size.x);
      // The edit box with the dialog's focus takes the typing (and Tab away gives it back).
      ImGuiID nEditId = ImGui::GetID("##edit");
      bool bTyping = ImGui::GetActiveID() == nEditId;
      if (bFocused && !bTyping) ImGui::SetKeyboardFocusHere();
      if (!bFocused && bTyping) ImGui::ClearActiveID();
      if (ImGui::InputText("##edit", buf, sizeof buf)) {
        c.sText = buf;
        Post(d, DLG_COMMAND, k.nId, EN_CHANGE);
      }
      NoteClick(d, c);
      break;
    }
  }
  ImGui::PopClipRect();
  // The control with the keyboard wears a ring, as on the desktop.
  if (bFocused && k.nKind != CTL_EDIT) {
    bool bWhole = k.nKind == CTL_LIST;  // the table's own item is not its whole rectangle
    ImVec2 a = bWhole ? at : ImGui::GetItemRectMin();
    ImVec2 b = bWhole ? ImVec2(at.x + size.x, at.y + size.y) : ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1),
                                        ImGui::GetColorU32(ImGuiCol_NavHighlight));
  }
  ImGui::PopID();
}

static void DrawDialog(PlatDialog* d, bool bDisabled, bool bTopModal, PlatDialog* pWantFocus, bool bFocusAsked) {
  bool bChild = (d->pDesc->nFlags & DLG_CHILD) != 0;
  float fTitle = bChild ? 0.0f : ImGui::GetFrameHeight();
  float w = float(d->nPixelW >= 0 ? d->nPixelW : PlatDluX(d->pDesc->w));
  float h = float(d->nPixelH >= 0 ? d->nPixelH : PlatDluY(d->pDesc->h)) + fTitle;
  if (d->nPixelX < 0) PlatDialogCentre(d, d->pParent);
  ImGui::SetNextWindowPos(ImVec2(float(d->nPixelX), float(d->nPixelY)), bChild ? ImGuiCond_Always : ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
  if ((bFocusAsked && pWantFocus == d) || (bTopModal && pImFocus != d)) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (bChild) flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
  char title[320];
  std::snprintf(title, sizeof title, "%s###dlg%p", d->sCaption.c_str(), static_cast<void*>(d));
  bool bOpen = true;
  bool bCloseBox = !bChild && !(d->pDesc->nFlags & DLG_NOCLOSE);
  if (ImGui::Begin(title, bCloseBox ? &bOpen : nullptr, flags)) {
    if (bDisabled) ImGui::BeginDisabled();
    bool bKeys = PlatFocusDialog() == d;
    for (PlatControl& c : d->ctl) DrawControl(d, c, fTitle, bKeys && &c - d->ctl.data() == d->nFocusCtl);
    if (bDisabled) ImGui::EndDisabled();
    if (!bChild) {
      ImVec2 p = ImGui::GetWindowPos();
      d->nPixelX = int(p.x);
      d->nPixelY = int(p.y);
    }
    // A drop-down's open list is a window of its own, but the keys stay the dialog's.
    bool bDropped = std::any_of(d->ctl.begin(), d->ctl.end(), [](const PlatControl& c) { return c.bDropped; });
    if (bDropped || ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) pImFocus = d;
  }
  ImGui::End();
  if (!bOpen) Post(d, DLG_CLOSE, 0, 0);
}

void PlatGuiRender(const int* pReuseAbove) {
  if (!bGui || !PlatGuiActive()) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  PlatDialog* pWant = nullptr;
  bool bAsked = PlatDialogTakeFocusRequest(&pWant);
  if (bAsked && !pWant) ImGui::SetWindowFocus(nullptr);
  // The last modal dialog opened (a box over the game list, say) is the only one that takes input.
  PlatDialog* pModal = nullptr;
  for (PlatDialog* d : PlatDialogList())
    if (d->bModal && d->bVisible) pModal = d;
  PlatDialog* pBefore = pImFocus;
  pImFocus = nullptr;
  // Children first so their owners draw over them; a modal box last, over everything.
  std::vector<PlatDialog*> order(PlatDialogList());
  std::stable_sort(order.begin(), order.end(), [](PlatDialog* a, PlatDialog* b) {
    auto rank = [](PlatDialog* d) { return d->bModal ? 2 : (d->pDesc->nFlags & DLG_CHILD) ? 0 : 1; };
    return rank(a) < rank(b);
  });
  for (PlatDialog* d : order)
    if (d->bVisible) DrawDialog(d, pModal && d != pModal, d == pModal, pWant, bAsked);
  if (!sGuiNotice.empty()) {  // bottom left, over the picture, on a dark plate
    const ImVec2 size = ImGui::CalcTextSize(sGuiNotice.c_str());
    const float fPad = 6, fY = ImGui::GetIO().DisplaySize.y - size.y - 3 * fPad;
    ImDrawList* pList = ImGui::GetForegroundDrawList();
    pList->AddRectFilled(ImVec2(fPad, fY), ImVec2(3 * fPad + size.x, fY + size.y + 2 * fPad), IM_COL32(0, 0, 0, 180), 4);
    pList->AddText(ImVec2(2 * fPad, fY + fPad), IM_COL32(255, 255, 255, 255), sGuiNotice.c_str());
  }
  ImGui::Render();
  if (!pReuseAbove || !DrawKept(ImGui::GetDrawData(), *pReuseAbove)) ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  // What the user clicked on decides the keyboard's owner, unless the program just chose.
  if (!bAsked && pImFocus != pBefore) PlatDialogNoteFocus(pImFocus);
}
