// The game table: seventeen CPS-1 games in five families. Within a family only
// the texts, the zip list and the ROM list differ; a game's ROM list is its
// family's full list with the rows that differ patched in. Today's names of
// each game's set and files come from today.tsv, made into cps_today.h when
// the library is built.
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "cps.h"

// In MHz. Sf2ceFrame turns it into cycles on each frame, so a change takes effect at the next one:
// 7 * 1000000 / 60 = 116666 cycles.
u8 nSf2ceSpeed = 7;
// Starts nonzero, so GhoulsFrame clears CpsInp001[3] while CpsInp001[0] or [1] is set; with 0 the
// inputs pass unchanged.
u8 bGhoulsDiagonals = 1;

namespace {

// ---------------------------------------------------------------------------
// ROM lists

constexpr u32 E = ROM_ESSENTIAL, G = ROM_GRAPHICS, S = ROM_SOUND;

// A row's position in its list is the ROM number that load steps, RomInfo and RomDiff use. nKind
// holds flag bits; 0 marks an empty entry.
struct RomRow {
  const char* szName;
  u32 nLength, nCrc32, nKind;
};

// A row that differs from the family list: new name and CRC, same length and kind.
struct RomDiff {
  // Row in the family's list, counted from 0 and including empty entries. ~0u lies past the end of
  // the lists here, which is how kNoDiff changes nothing.
  u32 nIndex;
  const char* szName;
  u32 nCrc32;
};

// A family's load steps, each naming its ROM in the family's list; a name
// that is not there, or a ROM of another kind, does not compile.
template <const auto& List>
struct Rows {
  // Turns a ROM name into its row while compiling. The function is consteval, so reaching a throw
  // stops the build instead of failing at run time. nCount is the number of consecutive rows the
  // step will read.
  static consteval u32 Row(std::string_view sName, u32 nKind, u32 nCount = 1) {
    for (u32 i = 0; i < std::size(List); ++i) {
      if (sName != List[i].szName) continue;
      // Tile steps store just the first row and the loader takes the following ones by number, so
      // their kinds are checked here too. Sf2ce::Tiles("01") finds row 3 and checks rows 3 to 6.
      // The names of the followers are not checked: their order in the list is up to whoever edits
      // it.
      for (u32 k = i; k < i + nCount; ++k)
        if (k >= std::size(List) || !(List[k].nKind & nKind)) throw "a ROM of another kind";
      return i;
    }
    throw "no ROM of that name";
  }
  static consteval CpsLoadStep Program(std::string_view s, u32 nAt, u32 nGap = 1) {
    return {.put = CpsPut::Program, .nRom = Row(s, E), .nOffset = nAt, .nGap = nGap};
  }
  // Takes no gap, since LoadLayout swaps nLength consecutive bytes from nOffset and so needs the
  // ROM stored without holes.
  static consteval CpsLoadStep ProgramSwapped(std::string_view s, u32 nAt) {
    return {.put = CpsPut::ProgramSwapped, .nRom = Row(s, E), .nOffset = nAt};
  }
  static consteval CpsLoadStep Tiles(std::string_view s, u32 nAt) {
    return {.put = CpsPut::Tiles, .nRom = Row(s, G, 4), .nOffset = nAt};
  }
  // Eight byte-wide ROMs make one group here, against four for Tiles, so eight rows in a run must
  // be graphics.
  static consteval CpsLoadStep TilesByte(std::string_view s, u32 nAt) {
    return {.put = CpsPut::TilesByte, .nRom = Row(s, G, 8), .nOffset = nAt};
  }
  // The offset is a filler: LoadLayout reads this ROM to the start of CpsZRom.
  static consteval CpsLoadStep Z80(std::string_view s) { return {.put = CpsPut::Z80, .nRom = Row(s, S), .nOffset = 0}; }
  static consteval CpsLoadStep Samples(std::string_view s, u32 nAt) {
    return {.put = CpsPut::Samples, .nRom = Row(s, S), .nOffset = nAt};
  }
};
// Names no ROM; row 0 is a filler that LoadLayout does not use for this step. nFrom may not exceed
// nTo, and nTo + nLength may not pass the graphics length, or LoadLayout leaves the step out
// without an error.
constexpr CpsLoadStep GfxShift(u32 nFrom, u32 nTo, u32 nLength) {
  return {.put = CpsPut::GfxShift, .nRom = 0, .nOffset = nFrom, .nTo = nTo, .nLength = nLength};
}

// Rows 3 to 14 are three tile groups of four, in the order the loader takes them: 01, 03, 02, 04
// and so on. Sorting them by name would give the loader the wrong ROMs, and would also misdirect
// kSf2tDiff, which patches rows 11 to 14 by number.
constexpr RomRow kSf2ceRoms[] = {
    {"23", 0x80000, 0x3F846B74, E}, {"22", 0x80000, 0x99F1CCA4, E}, {"21", 0x80000, 0x925A7877, E},
    {"01", 0x80000, 0x03B0D852, G}, {"03", 0x80000, 0x840289EC, G}, {"02", 0x80000, 0xCDB5F027, G},
    {"04", 0x80000, 0xE2799472, G}, {"05", 0x80000, 0xBA8A2761, G}, {"07", 0x80000, 0xE584BFB5, G},
    {"06", 0x80000, 0x21E3F87D, G}, {"08", 0x80000, 0xBEFC47DF, G}, {"10", 0x80000, 0x960687D5, G},
    {"12", 0x80000, 0x978ECD18, G}, {"11", 0x80000, 0xD6EC9A0A, G}, {"13", 0x80000, 0xED2C67F6, G},
    {"09", 0x10000, 0x08F6B60E, S}, {"18", 0x20000, 0x7F162009, S}, {"19", 0x20000, 0xBEADE53F, S},
};
using Sf2ce = Rows<kSf2ceRoms>;
// The three program ROMs of 0x80000 bytes fill the 0x180000 bytes that kSf2ceBoard asks for. Each
// tile group is 4 * 0x80000 = 0x200000 bytes, so the groups start at that spacing and end at
// 0x600000, the graphics length. The two sample ROMs fill 0x40000 in the same way.
constexpr CpsLoadStep kSf2ceLoad[] = {
    // The program in host word order already.
    Sf2ce::Program("23", 0x000000), Sf2ce::Program("22", 0x080000), Sf2ce::Program("21", 0x100000),
    Sf2ce::Tiles("01", 0x000000), Sf2ce::Tiles("05", 0x200000), Sf2ce::Tiles("10", 0x400000),
    Sf2ce::Z80("09"), Sf2ce::Samples("18", 0x00000), Sf2ce::Samples("19", 0x20000),
};

// The program ROMs come in pairs (rows 0 and 1, 2 and 3, ...), followed by three tile groups from
// rows 8, 12 and 16. The differences of sf2ua and sf2ub count on these positions.
constexpr RomRow kSf2Roms[] = {
    {"30", 0x20000, 0x57BD7051, E}, {"37", 0x20000, 0x62691CDD, E}, {"31", 0x20000, 0xA673143D, E},
    {"38", 0x20000, 0x4C2CCEF7, E}, {"28", 0x20000, 0x4009955E, E}, {"35", 0x20000, 0x8C1F3994, E},
    {"29", 0x20000, 0xBB4AF315, E}, {"36", 0x20000, 0xC02A13EB, E},
    {"06", 0x80000, 0x22C9CC8E, G}, {"08", 0x80000, 0x57213BE8, G}, {"05", 0x80000, 0xBA529B4F, G},
    {"07", 0x80000, 0x4B1B33A8, G}, {"15", 0x80000, 0x2C7E2229, G}, {"17", 0x80000, 0xB5548F17, G},
    {"14", 0x80000, 0x14B84312, G}, {"16", 0x80000, 0x5E9CD89A, G}, {"25", 0x80000, 0x994BFA58, G},
    {"27", 0x80000, 0x3E66AD9D, G}, {"24", 0x80000, 0xC1BEFAA8, G}, {"26", 0x80000, 0x0627C831, G},
    {"09", 0x10000, 0xA4823A1B, S}, {"18", 0x20000, 0x7F162009, S}, {"19", 0x20000, 0xBEADE53F, S},
};
using Sf2 = Rows<kSf2Roms>;
// With a gap of 2, ROM 30 goes to bytes 1, 3, ... up to 1 + 0x1FFFF * 2 = 0x3FFFF, and ROM 37
// fills the even bytes between. A pair therefore covers 0x40000 bytes, and four pairs fill the
// 0x100000 of the program region.
constexpr CpsLoadStep kSf2Load[] = {
    // Byte-wide pairs: the first ROM of each the 68000's even bytes (odd host bytes).
    Sf2::Program("30", 0x00001, 2), Sf2::Program("37", 0x00000, 2), Sf2::Program("31", 0x40001, 2),
    Sf2::Program("38", 0x40000, 2), Sf2::Program("28", 0x80001, 2), Sf2::Program("35", 0x80000, 2),
    Sf2::Program("29", 0xC0001, 2), Sf2::Program("36", 0xC0000, 2),
    Sf2::Tiles("06", 0x000000), Sf2::Tiles("15", 0x200000), Sf2::Tiles("25", 0x400000),
    Sf2::Z80("09"), Sf2::Samples("18", 0x00000), Sf2::Samples("19", 0x20000),
};

// Row 5 starts the four-ROM tile group; rows 9 and 17 start the two groups of eight. The eight
// names in a group do not run in number order, and the loader goes by position, so keep the rows
// as they stand.
constexpr RomRow kGhoulsRoms[] = {
    {"ghl29.bin", 0x20000, 0x166A58A2, E}, {"ghl30.bin", 0x20000, 0x7AC8407A, E},
    {"ghl27.bin", 0x20000, 0xF734B2BE, E}, {"ghl28.bin", 0x20000, 0x03D3E714, E},
    {"ghl17.bin", 0x80000, 0x3EA1B0F2, E},
    {"ghl5.bin", 0x80000, 0x0BA9C0B0, G},  {"ghl7.bin", 0x80000, 0x5D760AB9, G},
    {"ghl6.bin", 0x80000, 0x4BA90B59, G},  {"ghl8.bin", 0x80000, 0x4BDEE9DE, G},
    {"ghl09.bin", 0x10000, 0xAE24BB19, G}, {"ghl18.bin", 0x10000, 0xD34E271A, G},
    {"ghl13.bin", 0x10000, 0x3F70DD37, G}, {"ghl22.bin", 0x10000, 0x7E69E2E6, G},
    {"ghl11.bin", 0x10000, 0x37C9B6C6, G}, {"ghl20.bin", 0x10000, 0x2F1345B4, G},
    {"ghl15.bin", 0x10000, 0x3C2A212A, G}, {"ghl24.bin", 0x10000, 0x889AAC05, G},
    {"ghl10.bin", 0x10000, 0xBCC0F28C, G}, {"ghl19.bin", 0x10000, 0x2A40166A, G},
    {"ghl14.bin", 0x10000, 0x20F85C03, G}, {"ghl23.bin", 0x10000, 0x8426144B, G},
    {"ghl12.bin", 0x10000, 0xDA088D61, G}, {"ghl21.bin", 0x10000, 0x17E11DF0, G},
    {"ghl16.bin", 0x10000, 0xF187BA1C, G}, {"ghl25.bin", 0x10000, 0x29F79C78, G},
    {"ghl26.bin", 0x10000, 0x3692F6E5, S},
};
using Ghouls = Rows<kGhoulsRoms>;
// Order matters around the shift. After the first two tile steps the data ends at 0x280000; the
// shift moves 0x80000-0x27FFFF to 0x100000-0x2FFFFF and zeroes 0x80000-0xFFFFF. The last group
// then fills that hole. Run earlier, it would overwrite tiles of ghl5-ghl8. The family has no
// Samples step, in keeping with its nAdLen of 0.
constexpr CpsLoadStep kGhoulsLoad[] = {
    Ghouls::Program("ghl29.bin", 0x00001, 2), Ghouls::Program("ghl30.bin", 0x00000, 2),
    Ghouls::Program("ghl27.bin", 0x40001, 2), Ghouls::Program("ghl28.bin", 0x40000, 2),
    Ghouls::ProgramSwapped("ghl17.bin", 0x80000),
    // ghl5-ghl8 fill 0-0x1FFFFF and the first eight 8-bit ROMs the 0x80000 bytes
    // after; all but the first 0x80000 bytes then move up for the second eight.
    Ghouls::Tiles("ghl5.bin", 0x000000), Ghouls::TilesByte("ghl09.bin", 0x200000), GfxShift(0x80000, 0x100000, 0x200000),
    Ghouls::TilesByte("ghl10.bin", 0x080000),
    Ghouls::Z80("ghl26.bin"),
};

// The empty entry takes up row 3, so the tiles start at row 4 and rcm_09.rom is row 20. Removing
// it would renumber the rows that callers of RomInfo and RomName see, though the load steps, found
// by name, would follow.
constexpr RomRow kMegamanRoms[] = {
    {"rcma_23b.rom", 0x80000, 0x61E4A397, E}, {"rcma_22b.rom", 0x80000, 0x708268C4, E},
    {"rcma_21a.rom", 0x80000, 0x4376EA95, E},
    {"", 0, 0, 0},  // an empty entry of the list, which nothing loads
    {"rcm_01.rom", 0x80000, 0x6ECDF13F, G}, {"rcm_02.rom", 0x80000, 0x944D4F0F, G},
    {"rcm_03.rom", 0x80000, 0x36F3073C, G}, {"rcm_04.rom", 0x80000, 0x54E622FF, G},
    {"rcm_05.rom", 0x80000, 0x5DD131FD, G}, {"rcm_06.rom", 0x80000, 0xF0FAF813, G},
    {"rcm_07.rom", 0x80000, 0x826DE013, G}, {"rcm_08.rom", 0x80000, 0xFBFF64CF, G},
    {"rcm_10.rom", 0x80000, 0x4DC8ADA9, G}, {"rcm_11.rom", 0x80000, 0xF2B9EE06, G},
    {"rcm_12.rom", 0x80000, 0xFED5F203, G}, {"rcm_13.rom", 0x80000, 0x5069D4A9, G},
    {"rcm_14.rom", 0x80000, 0x303BE3BD, G}, {"rcm_15.rom", 0x80000, 0x4F2D372F, G},
    {"rcm_16.rom", 0x80000, 0x93D97FDE, G}, {"rcm_17.rom", 0x80000, 0x92371042, G},
    {"rcm_09.rom", 0x20000, 0x9632D6EF, S}, {"rcm_18.rom", 0x20000, 0x80F1F8AA, S},
    {"rcm_19.rom", 0x20000, 0xF257DBE1, S},
};
using Megaman = Rows<kMegamanRoms>;
// Four tile groups of 0x200000 bytes fill the 0x800000 that kMegamanBoard sets. The Z80 ROM is
// 0x20000 bytes long and needs the larger nZRomLen of that board: with 0x10000, Fits would refuse
// it and the region would go without its program.
constexpr CpsLoadStep kMegamanLoad[] = {
    Megaman::Program("rcma_23b.rom", 0x000000), Megaman::Program("rcma_22b.rom", 0x080000),
    Megaman::Program("rcma_21a.rom", 0x100000),
    Megaman::Tiles("rcm_01.rom", 0x000000), Megaman::Tiles("rcm_05.rom", 0x200000),
    Megaman::Tiles("rcm_10.rom", 0x400000), Megaman::Tiles("rcm_14.rom", 0x600000),
    // 128 KB, banked by the sound board.
    Megaman::Z80("rcm_09.rom"), Megaman::Samples("rcm_18.rom", 0x00000), Megaman::Samples("rcm_19.rom", 0x20000),
};

// A single tile group, rows 5 to 8, led by ff05-05m.bin; its order again differs from the order of
// the names.
constexpr RomRow kFfightRoms[] = {
    {"ff30-36.bin", 0x20000, 0xF9A5CE83, E},  {"ff35-42.bin", 0x20000, 0x65F11215, E},
    {"ff31-37.bin", 0x20000, 0xE1033784, E},  {"ff36-43.bin", 0x20000, 0x995E968A, E},
    {"ff32-32m.bin", 0x80000, 0xC747696E, E},
    {"ff05-05m.bin", 0x80000, 0x9C284108, G}, {"ff07-07m.bin", 0x80000, 0xA7584DFB, G},
    {"ff01-01m.bin", 0x80000, 0x0B605E44, G}, {"ff03-03m.bin", 0x80000, 0x52291CD2, G},
    {"ff09-09.bin", 0x10000, 0xB8367EB5, S},  {"ff18-18.bin", 0x20000, 0x375C66E7, S},
    {"ff19-19.bin", 0x20000, 0x1EF137F9, S},
};
using Ffight = Rows<kFfightRoms>;
// The two byte-wide pairs fill 0-0x7FFFF and ff32-32m.bin the rest up to 0xFFFFF. That ROM is read
// as it is, whereas the ghouls ROM at the same offset needs its bytes swapped.
constexpr CpsLoadStep kFfightLoad[] = {
    Ffight::Program("ff30-36.bin", 0x00001, 2), Ffight::Program("ff35-42.bin", 0x00000, 2),
    Ffight::Program("ff31-37.bin", 0x40001, 2), Ffight::Program("ff36-43.bin", 0x40000, 2),
    Ffight::Program("ff32-32m.bin", 0x80000),
    Ffight::Tiles("ff05-05m.bin", 0x000000),
    Ffight::Z80("ff09-09.bin"), Ffight::Samples("ff18-18.bin", 0x00000), Ffight::Samples("ff19-19.bin", 0x20000),
};

// Differences, applied in order over the family list (later rows win).
constexpr RomDiff kNoDiff[] = {{~0u, nullptr, 0}};
// Row 2 is not listed, so ROM 21 stays the one of sf2ce.
constexpr RomDiff kSf2cejDiff[] = {{0, "23", 0x140876C5}, {1, "22", 0x2FBB3BFE}};
constexpr RomDiff kSf2redDiff[] = {{0, "23", 0x40276ABB}, {1, "22", 0x18DAF387}, {2, "21", 0x52C486BB}};
constexpr RomDiff kSf2ceuaDiff[] = {{0, "23", 0xAC44415B}};
// Serves two purposes: it is the own list of no game but the base of sf2t, sf2tj, sf2ceub and
// sf2v004. A change here reaches all four, except in rows that their own lists patch again.
constexpr RomDiff kSf2tDiff[] = {
    {0, "23t", 0x89A1FC38}, {1, "22t", 0xAEA6E035}, {2, "21t", 0xFD200288}, {11, "10t", 0x3C042686},
    {12, "12t", 0x8B7E7183}, {13, "11t", 0x293C888C}, {14, "13t", 0x842B35A4},
};
// Applied over kSf2tDiff, not over the bare family list: row 0 changes once more, while 22t, 21t
// and the four graphics ROMs come from the base.
constexpr RomDiff kSf2tjDiff[] = {{0, "23t", 0xEA73B4DC}};
constexpr RomDiff kSf2ceubDiff[] = {{0, "23t", 0x996A3015}, {1, "22t", 0x2BBE15ED}, {2, "21t", 0xB383CB1C}};
// Row 2 has the same CRC as row 2 of sf2red, but under the name 21t instead of 21.
constexpr RomDiff kSf2v004Diff[] = {{0, "23t", 0x52D19F2C}, {1, "22t", 0x4B26FDE7}, {2, "21t", 0x52C486BB}};
// Covers the first three program pairs; rows 6 and 7 stay as in sf2.
constexpr RomDiff kSf2uaDiff[] = {
    {0, "30", 0x08BEB861}, {1, "37", 0xB7638D69}, {2, "31", 0x0D5394E0},
    {3, "38", 0x42D6A79E}, {4, "28", 0x387A175C}, {5, "35", 0xA1A5ADCC},
};
constexpr RomDiff kSf2ubDiff[] = {{1, "37", 0x4A54D479}};
// The names equal the family's and just the CRCs differ. They are still written out, because
// ApplyDiff replaces name and CRC together.
constexpr RomDiff kGhoulsuDiff[] = {
    {0, "ghl29.bin", 0x334D85B2}, {1, "ghl30.bin", 0xCEE8CEB5}, {2, "ghl27.bin", 0x4A524140},
    {3, "ghl28.bin", 0x94AAE205},
};
constexpr RomDiff kDaimakaiDiff[] = {
    {0, "ghl29.bin", 0x82FD1798}, {1, "ghl30.bin", 0x35366CCC}, {2, "ghl27.bin", 0xA17C170A},
    {3, "ghl28.bin", 0x6AF0B391},
};
// New names as well as new CRCs for the three program ROMs; graphics and sound remain megaman's
// rows.
constexpr RomDiff kRockmanjDiff[] = {{0, "rcm23a.bin", 0xEFD96CB2}, {1, "rcm22a.bin", 0x8729A689}, {2, "rcm21a.bin", 0x517CCDE2}};

// Length and kind are carried over from the family row, which is why one set of load steps, with
// its fixed offsets, fits every game of a family. The loop does not stop at a match, so a later
// entry for the same row replaces an earlier one.
template <const auto& Diff>
constexpr void ApplyDiff(RomRow& r, u32 i) {
  for (const RomDiff& d : Diff)
    if (d.nIndex == i) r = {d.szName, r.nLength, d.nCrc32, r.nKind};
}

// Resolves row i of one game: family row, then Base, then Own. For sf2tj, row 0 goes from "23" to
// "23t" with CRC 0x89A1FC38 and then to 0xEA73B4DC; row 11 becomes "10t" by the base alone; row 3
// stays "01". Being constexpr, it gives the build-time check and the running program the same
// answer.
template <const auto& Full, const auto& Base, const auto& Own>
constexpr bool FindRom(RomRow& r, u32 i) {
  // Past the end r is left untouched; the false also ends the loop in TodayRowsMatch.
  if (i >= std::size(Full)) return false;
  r = Full[i];
  ApplyDiff<Base>(r, i);
  ApplyDiff<Own>(r, i);
  return true;
}

// The template arguments make a separate function for each game, so a plain pointer without
// context fits the driver entry. An empty entry still returns 0, with length, CRC and kind 0: it
// does not end the list.
template <const auto& Full, const auto& Base, const auto& Own>
int RomInfo(MorvRomDesc* pDesc, u32 i) {
  RomRow r;
  if (!FindRom<Full, Base, Own>(r, i)) return 1;
  if (pDesc) *pDesc = {r.nLength, r.nCrc32, r.nKind};
  return 0;
}

// ---------------------------------------------------------------------------
// Today's names: the set that today's catalogues give each game, its parent,
// and the files of that set and of its parent that hold each ROM. They are
// the ROMs' other names (alias 1 and on), so a zip made under today's names is
// read like one of ours.

struct TodayRom {
  // The name after the game's differences are applied, for example "23t" and not "23" for sf2t.
  const char* szRom;  // our name
  u32 nLength, nCrc32;
  const char* szInSet;     // null: not in today's set
  const char* szInParent;  // null: not in its parent
};
struct TodayGame {
  const char* szGame;  // our short name
  const char* szSet;
  const char* szParent;  // the set itself when it is a parent
  // The rows of a game lie side by side, from nFirst to nFirst + nCount - 1.
  u32 nFirst, nCount;    // its rows of kTodayRoms
};
#include "cps_today.h"

// Used both while compiling, for the GAME rows, and at run time by MorvDrvTodaySet. ~0u for an
// unknown game is larger than any valid index, so a test against the table size catches it.
constexpr u32 TodayGameIndex(std::string_view sGame) {
  for (u32 g = 0; g < std::size(kTodayGames); g++)
    if (sGame == kTodayGames[g].szGame) return g;
  return ~0u;
}

// Name and CRC must both agree: "23t" alone stands for different ROMs in sf2t and sf2tj. nGame is
// used as an index without a check, so callers have to pass a valid one; RomName has its
// static_assert for that.
constexpr const TodayRom* TodayRomOf(u32 nGame, const RomRow& r) {
  const TodayGame& g = kTodayGames[nGame];
  for (u32 k = g.nFirst; k < g.nFirst + g.nCount; k++)
    if (std::string_view(kTodayRoms[k].szRom) == r.szName && kTodayRoms[k].nCrc32 == r.nCrc32) return &kTodayRoms[k];
  return nullptr;
}

// Every ROM of the game has its row of today's names, and no row is left over.
template <const auto& Full, const auto& Base, const auto& Own, u32 nGame>
constexpr bool TodayRowsMatch() {
  // Catches the ~0u of an unknown game before it is used as an index.
  if (nGame >= std::size(kTodayGames)) return false;
  u32 nRoms = 0;
  RomRow r{};
  for (u32 i = 0; FindRom<Full, Base, Own>(r, i); i++) {
    // The empty entry of the megaman list has no row among today's names and must not be counted.
    if (!r.nKind) continue;
    const TodayRom* t = TodayRomOf(nGame, r);
    if (!t || t->nLength != r.nLength) return false;
    nRoms++;
  }
  // The loop has found a row for each ROM; equal counts then show that no row is left over. The
  // megaman list has 23 entries, one of them empty, so its game needs exactly 22 rows.
  return nRoms == kTodayGames[nGame].nCount;
}

// Alias 0 is our name, then the name in today's set and the name in its
// parent, each only when it is another name.
template <const auto& Full, const auto& Base, const auto& Own, u32 nGame>
int RomName(const char** pszName, u32 i, int nAka) {
  // Checked when a GAME row instantiates this function, so a stale table or a short name missing
  // from it stops the build. It also guarantees that nGame is a valid index further down.
  static_assert(TodayRowsMatch<Full, Base, Own, nGame>(), "today.tsv and the game's ROM list differ");
  RomRow r;
  if (nAka < 0 || !FindRom<Full, Base, Own>(r, i)) return 1;
  // Three slots are enough: our name and at most two others. n counts the slots in use.
  const char* Names[3] = {r.szName};
  int n = 1;
  if (const TodayRom* t = TodayRomOf(nGame, r)) {
    // The set comes before the parent, but a missing or repeated name takes no number. If a ROM is
    // only in the parent, the parent's name becomes alias 1, so an alias number does not tell
    // which of the two sets it came from.
    for (const char* sz : {t->szInSet, t->szInParent}) {
      bool bNew = sz != nullptr;
      for (int k = 0; bNew && k < n; k++) bNew = std::strcmp(Names[k], sz) != 0;
      if (bNew) Names[n++] = sz;
    }
  }
  // The first alias past the end returns 1, so a caller can count up from 0 until then.
  if (nAka >= n) return 1;
  if (pszName) *pszName = Names[nAka];
  return 0;
}

// ---------------------------------------------------------------------------
// Input lists

constexpr MorvInputDesc Control(const char* szLabel, u8* pByte, const char* szTag) {
  // Keeps the address of the byte, not its value. The address of a global is a constant, so these
  // descriptions can be built while compiling.
  return {szLabel, INPUT_CONTROL, pByte, szTag};
}
// All settings share the tag "dip", including those that are no DIP switch, such as the CPU speed.
constexpr MorvInputDesc Setting(const char* szLabel, u8* pByte) { return {szLabel, INPUT_SETTING, pByte, "dip"}; }

// The shared descriptions below fix each control's port bit once for all families. Byte k supplies
// bit k, so the coin in CpsInp018[0] is bit 0 of that port.
constexpr MorvInputDesc P1Coin = Control("P1 Coin", &CpsInp018[0], "p1 coin");
constexpr MorvInputDesc P2Coin = Control("P2 Coin", &CpsInp018[1], "p2 coin");
constexpr MorvInputDesc Service = Control("Service", &CpsInp018[2], "service");
constexpr MorvInputDesc P1Start = Control("P1 Start", &CpsInp018[4], "p1 start");
constexpr MorvInputDesc P2Start = Control("P2 Start", &CpsInp018[5], "p2 start");
constexpr MorvInputDesc Diag = Control("Diagnostic", &CpsInp018[6], "diag");
// Both players use the same order of directions: 0 right, 1 left, 2 down, 3 up. GhoulsFrame relies
// on these positions in CpsInp001, so they cannot be moved here alone.
constexpr MorvInputDesc P1Up = Control("P1 Up", &CpsInp001[3], "p1 up");
constexpr MorvInputDesc P1Down = Control("P1 Down", &CpsInp001[2], "p1 down");
constexpr MorvInputDesc P1Left = Control("P1 Left", &CpsInp001[1], "p1 left");
constexpr MorvInputDesc P1Right = Control("P1 Right", &CpsInp001[0], "p1 right");
constexpr MorvInputDesc P2Up = Control("P2 Up", &CpsInp000[3], "p2 up");
constexpr MorvInputDesc P2Down = Control("P2 Down", &CpsInp000[2], "p2 down");
constexpr MorvInputDesc P2Left = Control("P2 Left", &CpsInp000[1], "p2 left");
constexpr MorvInputDesc P2Right = Control("P2 Right", &CpsInp000[0], "p2 right");
// A byte of its own, not part of a port array.
constexpr MorvInputDesc Reset = Control("Reset", &CpsInpReset, "reset");
// The three bytes are also what MorvDipByte hands out as banks 0 to 2. StartBoard writes the
// family's defaults into them on each start, so a value set before the start is lost.
constexpr MorvInputDesc DipA = Setting("Dip A", &CpsDipA);
constexpr MorvInputDesc DipB = Setting("Dip B", &CpsDipB);
constexpr MorvInputDesc DipC = Setting("Dip C", &CpsDipC);

// Buttons 1 to 3 of player 1 are 001[4..6] and of player 2 000[4..6]; the
// kicks of the six-button games are 177[0..2] and 177[4..6].
constexpr MorvInputDesc kSf2Inputs[] = {
    P1Coin, P1Start, P1Up, P1Down, P1Left, P1Right,
    Control("P1 Low Punch", &CpsInp001[4], "p1 fire 4"),
    Control("P1 Mid Punch", &CpsInp001[5], "p1 fire 5"),
    Control("P1 High Punch", &CpsInp001[6], "p1 fire 6"),
    Control("P1 Low Kick", &CpsInp177[0], "p1 fire 1"),
    Control("P1 Mid Kick", &CpsInp177[1], "p1 fire 2"),
    Control("P1 High Kick", &CpsInp177[2], "p1 fire 3"),
    P2Coin, P2Start, P2Up, P2Down, P2Left, P2Right,
    Control("P2 Low Punch", &CpsInp000[4], "p2 fire 4"),
    Control("P2 Mid Punch", &CpsInp000[5], "p2 fire 5"),
    Control("P2 High Punch", &CpsInp000[6], "p2 fire 6"),
    Control("P2 Low Kick", &CpsInp177[4], "p2 fire 1"),
    Control("P2 Mid Kick", &CpsInp177[5], "p2 fire 2"),
    Control("P2 High Kick", &CpsInp177[6], "p2 fire 3"),
    Diag, Reset, DipA, DipB, DipC,
};

// The sf2ce list is the sf2 list with the CPU speed setting at its end.
constexpr std::array<MorvInputDesc, std::size(kSf2Inputs) + 1> MakeSf2ceInputs() {
  // One slot longer than the sf2 list. That list has 29 entries, so the copies fill 0 to 28 and
  // the speed setting takes 29; an entry added to kSf2Inputs moves it along by itself.
  std::array<MorvInputDesc, std::size(kSf2Inputs) + 1> r{};
  for (size_t k = 0; k < std::size(kSf2Inputs); k++) r[k] = kSf2Inputs[k];
  r[std::size(kSf2Inputs)] = Setting("Cpu Speed (Mhz)", &nSf2ceSpeed);
  return r;
}
constexpr auto kSf2ceInputs = MakeSf2ceInputs();

// The one family here with both the service control and the DIP bytes in its list.
constexpr MorvInputDesc kGhoulsInputs[] = {
    P1Coin, P1Start, P1Up, P1Down, P1Left, P1Right,
    Control("P1 Fire", &CpsInp001[4], "p1 fire 1"),
    Control("P1 Jump", &CpsInp001[5], "p1 fire 2"),
    P2Coin, P2Start, P2Up, P2Down, P2Left, P2Right,
    Control("P2 Fire", &CpsInp000[4], "p2 fire 1"),
    Control("P2 Jump", &CpsInp000[5], "p2 fire 2"),
    Diag, Reset, Service, DipA, DipB, DipC,
    Setting("P1 Diagonals Ok", &bGhoulsDiagonals),
};

// No DIP entries: StartBoard sets all three bytes to 0 for this family, and this list offers no
// way to change them.
constexpr MorvInputDesc kMegamanInputs[] = {
    P1Coin, P1Start, P1Up, P1Down, P1Left, P1Right,
    Control("P1 Fire", &CpsInp001[4], "p1 fire 1"),
    Control("P1 Jump", &CpsInp001[5], "p1 fire 2"),
    Control("P1 Fire 3", &CpsInp001[6], "p1 fire 3"),
    P2Coin, P2Start, P2Up, P2Down, P2Left, P2Right,
    Control("P2 Fire", &CpsInp000[4], "p2 fire 1"),
    Control("P2 Jump", &CpsInp000[5], "p2 fire 2"),
    Control("P2 Fire 3", &CpsInp000[6], "p2 fire 3"),
    Diag, Service, Reset,
};

constexpr MorvInputDesc kFfightInputs[] = {
    P1Coin, P1Start, P1Up, P1Down, P1Left, P1Right,
    Control("P1 Attack", &CpsInp001[4], "p1 fire 1"),
    Control("P1 Jump", &CpsInp001[5], "p1 fire 2"),
    P2Coin, P2Start, P2Up, P2Down, P2Left, P2Right,
    Control("P2 Attack", &CpsInp000[4], "p2 fire 1"),
    Control("P2 Jump", &CpsInp000[5], "p2 fire 2"),
    Reset, Diag, DipA, DipB, DipC,
};

// Zip lists.
constexpr const char* kGhoulsZips[] = {"ghouls.zip"};
constexpr const char* kFfightZips[] = {"ffight.zip"};
constexpr const char* kMegamanZips[] = {"megaman.zip"};
// Two zips, since kRockmanjDiff replaces just the program ROMs and the other rows are those of
// megaman.
constexpr const char* kRockmanjZips[] = {"megaman.zip", "rockmanj.zip"};
constexpr const char* kSf2Zips[] = {"sf2.zip"};
constexpr const char* kSf2ceZips[] = {"sf2ce.zip"};
// Named by the four games built on kSf2tDiff, whose remaining rows are those of sf2ce.
constexpr const char* kSf2tZips[] = {"sf2ce.zip", "sf2t.zip"};

// Serves zip lists and input lists alike. The list is a template argument, so the result is a
// plain function that fits the driver entry. Index size and beyond return 1; a null pOut just
// tests whether the entry exists.
template <const auto& List, typename T>
int ListItem(T* pOut, u32 i) {
  if (i >= std::size(List)) return 1;
  if (pOut) *pOut = List[i];
  return 0;
}

// ---------------------------------------------------------------------------
// Families: the entry points and the input list they share.

struct Family {
  // GAME copies these four pointers into each entry. ROM functions are not among them because they
  // differ from game to game.
  int (*InputInfo)(MorvInputDesc*, u32);
  int (*Start)();
  int (*Stop)();
  int (*RunFrame)();
};

constexpr Family kSf2ceFamily = {ListItem<kSf2ceInputs, MorvInputDesc>, Sf2ceInit, Sf2ceExit, Sf2ceFrame};
constexpr Family kSf2Family = {ListItem<kSf2Inputs, MorvInputDesc>, Sf2Init, Sf2Exit, Sf2Frame};
constexpr Family kGhoulsFamily = {ListItem<kGhoulsInputs, MorvInputDesc>, GhoulsInit, GhoulsExit, GhoulsFrame};
// The frame goes straight to CpsFrame, without the CpsStopOpposites call that the other families'
// frames make first.
constexpr Family kMegamanFamily = {ListItem<kMegamanInputs, MorvInputDesc>, MegamanInit, MegamanExit, CpsFrame};
// Sf2Frame holds nothing special to sf2: it calls CpsStopOpposites and then CpsFrame, which suits
// this family as well.
constexpr Family kFfightFamily = {ListItem<kFfightInputs, MorvInputDesc>, FfightInit, FfightExit, Sf2Frame};

// The short name is also the label and, through TodayGameIndex, selects the rows of today's names
// while compiling; it must match szGame there exactly. base is applied before own, so own wins
// where both patch a row.
#define GAME(name, full, zips, family, roms, base, own)                                                        \
  MorvDriverEntry {                                                                                            \
    .szShortName = name, .szFullName = full, .szLabel = name, .ZipName = ListItem<zips, const char*>,          \
    .RomInfo = RomInfo<roms, base, own>, .RomName = RomName<roms, base, own, TodayGameIndex(name)>,            \
    .InputInfo = family.InputInfo, .Start = family.Start, .Stop = family.Stop, .RunFrame = family.RunFrame,    \
    .ScanState = CpsAreaScan, .pPaletteDirty = &bCpsRecalcPal, .nWidth = CPS_PICTURE_WIDTH,                    \
    .nHeight = CPS_PICTURE_HEIGHT                                                                              \
  }

// Sorted by full name. The position is the driver number by way of pMorvDriver, so inserting a
// game renumbers the ones after it.
const MorvDriverEntry kDrivers[] = {
    GAME("daimakai", "Dai Makai-Mura (Japan)", kGhoulsZips, kGhoulsFamily, kGhoulsRoms, kNoDiff, kDaimakaiDiff),
    GAME("ffight", "Final Fight (World)", kFfightZips, kFfightFamily, kFfightRoms, kNoDiff, kNoDiff),
    GAME("ghoulsu", "Ghouls 'N Ghosts (US)", kGhoulsZips, kGhoulsFamily, kGhoulsRoms, kNoDiff, kGhoulsuDiff),
    GAME("ghouls", "Ghouls 'N Ghosts (World)", kGhoulsZips, kGhoulsFamily, kGhoulsRoms, kNoDiff, kNoDiff),
    GAME("megaman", "Mega Man - The Power Battle (Asia) ", kMegamanZips, kMegamanFamily, kMegamanRoms, kNoDiff, kNoDiff),
    GAME("rockmanj", "Rockman - The Power Battle (Japan)", kRockmanjZips, kMegamanFamily, kMegamanRoms, kNoDiff, kRockmanjDiff),
    GAME("sf2ua", "Street Fighter 2 (US 910206)", kSf2Zips, kSf2Family, kSf2Roms, kNoDiff, kSf2uaDiff),
    GAME("sf2ub", "Street Fighter 2 (US 910214)", kSf2Zips, kSf2Family, kSf2Roms, kNoDiff, kSf2ubDiff),
    GAME("sf2", "Street Fighter 2 (World 910214)", kSf2Zips, kSf2Family, kSf2Roms, kNoDiff, kNoDiff),
    GAME("sf2cej", "Street Fighter 2 CE (Japan 920513)", kSf2ceZips, kSf2ceFamily, kSf2ceRoms, kNoDiff, kSf2cejDiff),
    GAME("sf2red", "Street Fighter 2 CE (Red Wave)", kSf2ceZips, kSf2ceFamily, kSf2ceRoms, kNoDiff, kSf2redDiff),
    GAME("sf2ceua", "Street Fighter 2 CE (US 920313)", kSf2ceZips, kSf2ceFamily, kSf2ceRoms, kNoDiff, kSf2ceuaDiff),
    GAME("sf2ceub", "Street Fighter 2 CE (US 920513)", kSf2tZips, kSf2ceFamily, kSf2ceRoms, kSf2tDiff, kSf2ceubDiff),
    GAME("sf2v004", "Street Fighter 2 CE (v004)", kSf2tZips, kSf2ceFamily, kSf2ceRoms, kSf2tDiff, kSf2v004Diff),
    GAME("sf2ce", "Street Fighter 2 CE (World 920313)", kSf2ceZips, kSf2ceFamily, kSf2ceRoms, kNoDiff, kNoDiff),
    GAME("sf2tj", "Street Fighter 2 Turbo (Japan 921209)", kSf2tZips, kSf2ceFamily, kSf2ceRoms, kSf2tDiff, kSf2tjDiff),
    GAME("sf2t", "Street Fighter 2 Turbo (US 921209)", kSf2tZips, kSf2ceFamily, kSf2ceRoms, kSf2tDiff, kNoDiff),
};
#undef GAME
// Guards this table alone. pMorvDriver has a fixed size, so forgetting a pointer there would
// compile and leave a null entry at its end.
static_assert(std::size(kDrivers) == MORV_DRIVER_COUNT);

// ---------------------------------------------------------------------------
// Sound-code classifiers: the music codes of each family, everything else an effect.

struct CodeRange {
  // Both ends belong to the range; a single code is written with the same value twice.
  int nLo, nHi;
};

// The ranges need no order, since any hit gives 2. A code outside all of them, including a
// negative one, counts as an effect.
template <const auto& Music>
int SoundKind(int nCode) {
  for (const CodeRange& r : Music)
    if (nCode >= r.nLo && nCode <= r.nHi) return 2;
  return 1;
}

// The gaps are effects: 0x8C is music, 0x8D and 0x8E are not, and 0x8F starts the next range.
constexpr CodeRange kSf2Music[] = {{0x01, 0x1E}, {0x34, 0x34}, {0x79, 0x83}, {0x8C, 0x8C}, {0x8F, 0xAC}, {0xC2, 0xC2}};
// Here code 0 counts as music, unlike in the other three lists; 0x07 and 0x08 are left out as
// effects.
constexpr CodeRange kGhoulsMusic[] = {{0x00, 0x06}, {0x09, 0x1F}};
constexpr CodeRange kMegamanMusic[] = {{0x01, 0x1E}};
constexpr CodeRange kFfightMusic[] = {{0x40, 0x57}, {0xA0, 0xB7}};

}  // namespace

// These can be used from cps_families.cpp although they are const, because cps.h declares them
// extern first; without that declaration they would be local to one source file. The counts come
// from the arrays, so a step added above is picked up.
const CpsLayout CpsSf2ceLayout = {.pStep = kSf2ceLoad, .nCount = std::size(kSf2ceLoad)};
const CpsLayout CpsSf2Layout = {.pStep = kSf2Load, .nCount = std::size(kSf2Load)};
const CpsLayout CpsGhoulsLayout = {.pStep = kGhoulsLoad, .nCount = std::size(kGhoulsLoad)};
const CpsLayout CpsMegamanLayout = {.pStep = kMegamanLoad, .nCount = std::size(kMegamanLoad)};
const CpsLayout CpsFfightLayout = {.pStep = kFfightLoad, .nCount = std::size(kFfightLoad)};

// Tests may swap an entry for a test double; nothing else writes the table.
const MorvDriverEntry* pMorvDriver[MORV_DRIVER_COUNT] = {
    &kDrivers[0],  &kDrivers[1],  &kDrivers[2],  &kDrivers[3],  &kDrivers[4],  &kDrivers[5],
    &kDrivers[6],  &kDrivers[7],  &kDrivers[8],  &kDrivers[9],  &kDrivers[10], &kDrivers[11],
    &kDrivers[12], &kDrivers[13], &kDrivers[14], &kDrivers[15], &kDrivers[16],
};

// The library operation of morv.h; the names live with the table.
int MorvDrvTodaySet(const char** pszSet, const char** pszParent) {
  // An index past the table means that no game is selected. On this and the next failure the
  // caller's pointers are left unwritten.
  if (nMorvDrvActive >= MORV_DRIVER_COUNT) return 1;
  // Looked up by name at run time, so an entry swapped into pMorvDriver gets a result if its short
  // name is in the table and 1 otherwise.
  const u32 g = TodayGameIndex(pMorvDriver[nMorvDrvActive]->szShortName);
  if (g >= std::size(kTodayGames)) return 1;
  const TodayGame& t = kTodayGames[g];
  if (pszSet) *pszSet = t.szSet;
  // A set that is its own parent is reported with an empty parent name, so callers need not
  // compare the two.
  if (pszParent) *pszParent = std::strcmp(t.szParent, t.szSet) == 0 ? "" : t.szParent;
  return 0;
}

// Plain functions around the template, so that each Board in cps_families.cpp can hold one by
// address. StartBoard installs it in MorvSoundCodeKind and StopBoard sets that back to null.
int Sf2SoundKind(int nCode) { return SoundKind<kSf2Music>(nCode); }
int GhoulsSoundKind(int nCode) { return SoundKind<kGhoulsMusic>(nCode); }
int MegamanSoundKind(int nCode) { return SoundKind<kMegamanMusic>(nCode); }
int FfightSoundKind(int nCode) { return SoundKind<kFfightMusic>(nCode); }
