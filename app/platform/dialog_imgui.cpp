// Drawing the dialogs with Dear ImGui. What the user does is posted as
// MSG_DIALOG messages, so the dialog procedures run from the message pump and
// never from inside a frame being drawn.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "platform/dialog.h"
#include "platform/gui.h"

static bool bGui = false;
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
  st.Colors[ImGuiCol_WindowBg].w = 1.0f;  // opaque, as dialogs are (and cheaper to draw)
  ImGui_ImplSDL2_InitForSDLRenderer(pWindow);
  ImGui_ImplSDLRenderer_Init(pRenderer);
  bGui = true;
  pImFocus = nullptr;
  return 0;
}

int PlatGuiExit() {
  if (!bGui) return 1;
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

bool PlatGuiActive() {
  for (PlatDialog* d : PlatDialogList())
    if (d->bVisible) return true;
  return false;
}

static void Post(PlatDialog* d, int nDlgMsg, int nId, int nCode, int nKey = 0) {
  PlatPost(PlatDialogMessage(d, nDlgMsg, nId, nCode, nKey));
}

static void DrawList(PlatDialog* d, PlatControl& c, ImVec2 size) {
  int nCols = std::max<int>(1, int(c.colTitle.size()));
  char id[32];
  std::snprintf(id, sizeof id, "##list%d", c.desc.nId);
  ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                          ImGuiTableFlags_ScrollX | ImGuiTableFlags_SizingFixedFit;
  if (!ImGui::BeginTable(id, nCols, flags, size)) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  for (int k = 0; k < nCols; k++)
    ImGui::TableSetupColumn(k < int(c.colTitle.size()) ? c.colTitle[k].c_str() : "", ImGuiTableColumnFlags_WidthFixed,
                            k < int(c.colWidth.size()) ? float(c.colWidth[k]) : 100.0f);
  ImGui::TableHeadersRow();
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
      if (ImGui::Selectable(text, bSel, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        if (ImGui::GetIO().KeyCtrl) {
          c.selected[r] = !bSel;
        } else {
          std::fill(c.selected.begin(), c.selected.end(), false);
          c.selected[r] = true;
        }
        if (ImGui::IsMouseDoubleClicked(0)) Post(d, DLG_NOTIFY, c.desc.nId, LVN_ITEMACTIVATE);
      }
      ImGui::PopID();
    }
  }
  bool bHot = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
  ImGui::EndTable();
  if (bHot && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false))
    Post(d, DLG_NOTIFY, c.desc.nId, LVN_KEYDOWN, PK_DELETE);
}

static const PlatControl* FirstEdit(const PlatDialog* d) {
  for (const PlatControl& c : d->ctl)
    if (c.desc.nKind == CTL_EDIT) return &c;
  return nullptr;
}

static void DrawControl(PlatDialog* d, PlatControl& c, float fTop) {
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
      break;
    case CTL_CHECK: {
      bool b = c.bChecked;  // plain box: the program sets the mark when it hears the click
      // The face is wider than the dialogs' own: a label that would be cut drops a size.
      const ImGuiStyle& st = ImGui::GetStyle();
      bool bNarrow = pNarrowFont && ImGui::GetFrameHeight() + st.ItemInnerSpacing.x +
                                            ImGui::CalcTextSize(c.sText.c_str()).x > size.x;
      if (bNarrow) ImGui::PushFont(pNarrowFont);
      if (ImGui::Checkbox(c.sText.c_str(), &b)) Post(d, DLG_COMMAND, k.nId, BN_CLICKED);
      if (bNarrow) ImGui::PopFont();
      break;
    }
    case CTL_LABEL:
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
      if (ImGui::BeginCombo("##combo", cur)) {
        for (size_t i = 0; i < c.items.size(); i++)
          if (ImGui::Selectable(c.items[i].c_str(), int(i) == c.nSel) && int(i) != c.nSel) {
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
      if (!d->bDrawn && &c == FirstEdit(d)) ImGui::SetKeyboardFocusHere();
      if (ImGui::InputText("##edit", buf, sizeof buf)) {
        c.sText = buf;
        Post(d, DLG_COMMAND, k.nId, EN_CHANGE);
      }
      break;
    }
  }
  ImGui::PopClipRect();
  ImGui::PopID();
}

static void DrawDialog(PlatDialog* d, bool bDisabled, PlatDialog* pWantFocus, bool bFocusAsked) {
  bool bChild = (d->pDesc->nFlags & DLG_CHILD) != 0;
  float fTitle = bChild ? 0.0f : ImGui::GetFrameHeight();
  float w = float(d->nPixelW >= 0 ? d->nPixelW : PlatDluX(d->pDesc->w));
  float h = float(d->nPixelH >= 0 ? d->nPixelH : PlatDluY(d->pDesc->h)) + fTitle;
  if (d->nPixelX < 0) PlatDialogCentre(d, d->pParent);
  ImGui::SetNextWindowPos(ImVec2(float(d->nPixelX), float(d->nPixelY)), bChild ? ImGuiCond_Always : ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
  if ((bFocusAsked && pWantFocus == d) || (d->bModal && pImFocus != d)) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (bChild) flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus;
  char title[320];
  std::snprintf(title, sizeof title, "%s###dlg%p", d->sCaption.c_str(), static_cast<void*>(d));
  bool bOpen = true;
  bool bCloseBox = !bChild && !(d->pDesc->nFlags & DLG_NOCLOSE);
  if (ImGui::Begin(title, bCloseBox ? &bOpen : nullptr, flags)) {
    if (bDisabled) ImGui::BeginDisabled();
    for (PlatControl& c : d->ctl) DrawControl(d, c, fTitle);
    if (bDisabled) ImGui::EndDisabled();
    if (!bChild) {
      ImVec2 p = ImGui::GetWindowPos();
      d->nPixelX = int(p.x);
      d->nPixelY = int(p.y);
    }
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) pImFocus = d;
    d->bDrawn = true;
  }
  ImGui::End();
  if (!bOpen) Post(d, DLG_CLOSE, 0, 0);
}

void PlatGuiRender() {
  if (!bGui || !PlatGuiActive()) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  PlatDialog* pWant = nullptr;
  bool bAsked = PlatDialogTakeFocusRequest(&pWant);
  if (bAsked && !pWant) ImGui::SetWindowFocus(nullptr);
  bool bModal = false;
  for (PlatDialog* d : PlatDialogList()) bModal |= d->bModal && d->bVisible;
  PlatDialog* pBefore = pImFocus;
  pImFocus = nullptr;
  // Children first so their owners draw over them; a modal box last, over everything.
  std::vector<PlatDialog*> order(PlatDialogList());
  std::stable_sort(order.begin(), order.end(), [](PlatDialog* a, PlatDialog* b) {
    auto rank = [](PlatDialog* d) { return d->bModal ? 2 : (d->pDesc->nFlags & DLG_CHILD) ? 0 : 1; };
    return rank(a) < rank(b);
  });
  for (PlatDialog* d : order)
    if (d->bVisible) DrawDialog(d, bModal && !d->bModal, pWant, bAsked);
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  // What the user clicked on decides the keyboard's owner, unless the program just chose.
  if (!bAsked && pImFocus != pBefore) PlatDialogNoteFocus(pImFocus);
}
