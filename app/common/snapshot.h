// snapshot.h - the whole machine in memory, exactly: the libretro core's state
// format (rewind, run-ahead, netplay) and the desktop program's run-ahead.
//
// A 32-byte header, then every area of a SCAN_VOLATILE | SCAN_FULL scan in
// scan order, raw: the .qs areas plus what they leave out, so that a run
// goes on frame for frame and sample for sample after a load. No compression,
// no files; host byte order (like the areas themselves).
//
// Header (host-order 32-bit words): "QRNLSNAP", version, whole size, the
// game's short name ("%.8s", zero-padded), the sample rate, the areas' size.
// A load checks all of it before it touches the machine: a state of another
// size, format, version, game or rate is refused and the machine is left as
// it was.
#pragma once
#include <cstddef>
#include <string>

// 2: the YM2151 as the chip computes it, with its round-by-round inner state.
// 3: and the C2 outputs of its last round.
constexpr unsigned SNAPSHOT_VERSION = 3;
constexpr size_t SNAPSHOT_HEADER_LEN = 32;

// Bytes of a state of the running game; 0 when none runs.
size_t SnapshotSize();
// false when no game runs or the buffer is too small.
bool SnapshotSave(void* pDest, size_t nLen);
// A refused state of this format but another version sets sWhy to say so.
bool SnapshotLoad(const void* pSrc, size_t nLen, std::string* pWhy = nullptr);
