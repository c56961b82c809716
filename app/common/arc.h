// arc.h - reading ROM archives: zips of any method, 7z (solid too) and plain
// folders, behind the four zip helpers of the ROM check.
//
//   ArcOpen(path);            // a .zip or .7z file (told by its contents) or a folder
//   ArcList(&list);           // names, lengths and CRC-32s from the directory
//   ArcWant(e, len);          // optional: entries the next read should also fetch
//   ArcRead(dest, len, &n, e);
//   ArcClose();
//
// At most one archive is open. Directories come from minizip (zip) and from
// our own reader of the 7z header (libarchive gives no CRCs); member data
// comes from libarchive, one pass through the archive for every entry wanted
// so far, so a solid 7z is decompressed once. A member is never decompressed
// past the length asked for. A folder is read as if it were a zip of its
// regular files (sub-folders give "sub/name"); links are followed only when
// they stay inside the folder that holds the set folder. File CRCs are
// computed when listed and kept, by path, size and modification time, for the
// whole run. Nothing is opened that is not a regular file or a folder (a FIFO
// or device is never waited on).
#pragma once
#include <string>
#include <vector>

#include "types.h"

struct ArcEntry {
  std::string szName;  // as stored, may hold folders
  u32 nLength;
  u32 nCrc32;
};

// Why an archive could not be opened or read.
// ARC_UNSUPPORTED: a member packed with a method or filter libarchive lacks.
enum : int { ARC_OK = 0, ARC_MISSING = 1, ARC_DAMAGED = 2, ARC_ENCRYPTED = 3, ARC_UNSUPPORTED = 4 };

// 0 success, 1 failure (ArcWhy says why).
int ArcOpen(const char* szPath);
int ArcClose();
int ArcList(std::vector<ArcEntry>* pList);
// Reads entry nEntry, at most nMaxLen bytes; 2 when its data fail their CRC, 1
// for any other failure (ArcWhy says ARC_DAMAGED when the archive is at fault).
int ArcRead(u8* pDest, int nMaxLen, int* pnWrote, int nEntry);
// Entry nEntry (at most nMaxLen bytes) is fetched by the next read pass too.
int ArcWant(int nEntry, int nMaxLen);
// ArcRead into a buffer of the archive layer's own, handed over (no copy).
int ArcTake(std::vector<u8>* pData, int nMaxLen, int nEntry);
// Why the last ArcOpen, ArcList or ArcRead failed.
int ArcWhy();
// Entry nEntry of the archive failed when read, and the archive has not
// changed since (kept for the run).
bool ArcKnownDamaged(const std::string& sPath, int nEntry);

// The directory of the archive at the path, without opening it as the current
// one; returns ARC_OK or why not.
int ArcListPath(const std::string& sPath, std::vector<ArcEntry>* pList);

// The 7z header reader (arc7z.cpp): the directory of a 7z file held in memory
// only from its end (the file's size is nFileSize; pRead fetches bytes).
using ArcReadAt = bool (*)(void* pCtx, u64 nPos, u8* pDest, size_t nLen);
int Arc7zList(ArcReadAt pRead, void* pCtx, u64 nFileSize, std::vector<ArcEntry>* pList);
// The 7z signature starts the 6 bytes.
bool Arc7zSignature(const u8* p, size_t n);
