// The game table: seventeen CPS-1 games in five families.
#include "cps.h"

#include <iterator>

namespace {

// Start is filled in by the board code; until then a game cannot start.
int NoStart() { return 1; }
// Serves as both stop and frame. 0 reports success, so a stop after the refused start does not
// look like a failure.
int NoOp() { return 0; }
// Returning 1 already at index 0 makes the list empty: a caller that counts up until the first 1
// finds no ROMs.
int NoRom(MorvRomDesc*, u32) { return 1; }
int NoRomName(const char**, u32, int) { return 1; }
int NoInput(MorvInputDesc*, u32) { return 1; }

// An array passed as a pointer loses its length, so N carries it. For kRockmanj N is 2: i = 0
// gives megaman.zip, 1 gives rockmanj.zip and 2 returns 1. A null pszName just asks whether the
// entry exists.
template <const char* const* Zips, int N>
int ZipList(const char** pszName, u32 i) {
  if (i >= static_cast<u32>(N)) return 1;
  if (pszName) *pszName = Zips[i];
  return 0;
}

constexpr const char* kGhouls[] = {"ghouls.zip"};
constexpr const char* kFfight[] = {"ffight.zip"};
constexpr const char* kMegaman[] = {"megaman.zip"};
constexpr const char* kRockmanj[] = {"megaman.zip", "rockmanj.zip"};
constexpr const char* kSf2[] = {"sf2.zip"};
constexpr const char* kSf2ce[] = {"sf2ce.zip"};
constexpr const char* kSf2t[] = {"sf2ce.zip", "sf2t.zip"};

// Fields are filled by position, so their order here has to follow MorvDriverEntry. The short name
// goes in twice, the second time as the label.
#define ENTRY(shortname, fullname, zips)                                                  \
  MorvDriverEntry {                                                                       \
    shortname, fullname, shortname, ZipList<zips, std::size(zips)>, NoRom, NoRomName,     \
        NoInput, NoStart, NoOp, NoOp, CpsAreaScan, &bCpsRecalcPal, 384, 224               \
  }

// A row's position is its driver number, because the pointer table below takes the rows in this
// order.
const MorvDriverEntry kDrivers[] = {
    ENTRY("daimakai", "Dai Makai-Mura (Japan)", kGhouls),
    ENTRY("ffight", "Final Fight (World)", kFfight),
    ENTRY("ghoulsu", "Ghouls 'N Ghosts (US)", kGhouls),
    ENTRY("ghouls", "Ghouls 'N Ghosts (World)", kGhouls),
    ENTRY("megaman", "Mega Man - The Power Battle (Asia) ", kMegaman),
    ENTRY("rockmanj", "Rockman - The Power Battle (Japan)", kRockmanj),
    ENTRY("sf2ua", "Street Fighter 2 (US 910206)", kSf2),
    ENTRY("sf2ub", "Street Fighter 2 (US 910214)", kSf2),
    ENTRY("sf2", "Street Fighter 2 (World 910214)", kSf2),
    ENTRY("sf2cej", "Street Fighter 2 CE (Japan 920513)", kSf2ce),
    ENTRY("sf2red", "Street Fighter 2 CE (Red Wave)", kSf2ce),
    ENTRY("sf2ceua", "Street Fighter 2 CE (US 920313)", kSf2ce),
    ENTRY("sf2ceub", "Street Fighter 2 CE (US 920513)", kSf2t),
    ENTRY("sf2v004", "Street Fighter 2 CE (v004)", kSf2t),
    ENTRY("sf2ce", "Street Fighter 2 CE (World 920313)", kSf2ce),
    ENTRY("sf2tj", "Street Fighter 2 Turbo (Japan 921209)", kSf2t),
    ENTRY("sf2t", "Street Fighter 2 Turbo (US 921209)", kSf2t),
};
#undef ENTRY

}  // namespace

const MorvDriverEntry* const pMorvDriver[] = {
    &kDrivers[0], &kDrivers[1], &kDrivers[2],  &kDrivers[3],  &kDrivers[4],  &kDrivers[5],
    &kDrivers[6], &kDrivers[7], &kDrivers[8],  &kDrivers[9],  &kDrivers[10], &kDrivers[11],
    &kDrivers[12], &kDrivers[13], &kDrivers[14], &kDrivers[15], &kDrivers[16],
};
// Counts the rows of kDrivers, not the pointers above: a new game needs a row, a pointer and a
// higher MORV_DRIVER_COUNT.
static_assert(std::size(kDrivers) == MORV_DRIVER_COUNT);

// Board placeholders until the board code exists.
u8 bCpsRecalcPal = 0;
int CpsAreaScan(int, int*) { return 1; }
