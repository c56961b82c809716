// The directory of a 7z archive: names, sizes and CRC-32s of its files, read
// from the header at the archive's end (decompressed with liblzma when the
// header is packed, as 7-Zip writes it by default). The data of the files is
// libarchive's business; this reader only gives the CRCs it does not expose.
//
// Every count and size comes from a stranger's file: each is checked against
// what is left of the header before anything is allocated from it.
#include <lzma.h>
#include <zlib.h>

#include <cstring>

#include "arc.h"

namespace {

// Property ids of the header.
enum : u8 {
  kEnd = 0x00, kHeader = 0x01, kArchiveProperties = 0x02, kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04, kFilesInfo = 0x05, kPackInfo = 0x06, kUnPackInfo = 0x07,
  kSubStreamsInfo = 0x08, kSize = 0x09, kCRC = 0x0A, kFolder = 0x0B, kCodersUnPackSize = 0x0C,
  kNumUnPackStream = 0x0D, kEmptyStream = 0x0E, kName = 0x11, kEncodedHeader = 0x17,
};

constexpr u8 kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// Caps the header as stored as well as the packed and unpacked sizes in UnpackHeader, so a claimed
// size cannot make the vectors there huge.
constexpr u64 kMaxHeader = 64u << 20;  // a header of a million files fits
constexpr u64 kMaxFiles = 1u << 20;
constexpr u8 kAes[] = {0x06, 0xF1, 0x07, 0x01};
constexpr u8 kLzma[] = {0x03, 0x01, 0x01};
constexpr u8 kLzma2[] = {0x21};
constexpr u8 kCopy[] = {0x00};

// Arc7zList catches it, empties the list and returns ARC_DAMAGED, so the readers below need no
// error returns.
struct Bad {};  // thrown inside this file only: the header is damaged
// Thrown by ReadFolder on an AES coder; Arc7zList turns it into ARC_ENCRYPTED.
struct Encrypted {};

struct Coder {
  std::vector<u8> Id, Props;
  u64 nIn = 1, nOut = 1;
};
// One chain of coders. ReadFolder fills the coders and binds and only sizes UnpackSizes;
// ReadUnpackInfo fills in the sizes and the CRC, which come later in the header.
struct Folder {
  std::vector<Coder> Coders;
  std::vector<u64> UnpackSizes;  // one per out stream
  std::vector<std::pair<u64, u64>> Binds;  // (in index, out index)
  bool bCrc = false;
  u32 nCrc = 0;
  // With out streams 0 and 1 and the bind (0, 1), stream 1 feeds another coder, so UnpackSizes[0]
  // is the folder's final size. ReadFolder reads one bind fewer than there are out streams, so at
  // least one stays unbound.
  u64 UnpackSize() const {  // of the out stream no bind pair takes
    for (size_t o = 0; o < UnpackSizes.size(); o++) {
      bool bBound = false;
      for (const auto& b : Binds) bBound |= b.second == o;
      if (!bBound) return UnpackSizes[o];
    }
    return 0;
  }
};
// Sizes, HasCrc and Crcs run in parallel, one element per sub-stream; ReadFiles walks them with a
// single index.
struct Streams {
  u64 nPackPos = 0;
  std::vector<u64> PackSizes;
  std::vector<Folder> Folders;
  // Sub-streams (the files' data), in folder order.
  std::vector<u64> Sizes;
  std::vector<bool> HasCrc;
  std::vector<u32> Crcs;
};

// A cursor over bytes it does not own: they must outlive the Reader and the pointers Take returns.
// Reading past the end throws Bad and at_ stays within n_.
class Reader {
 public:
  Reader(const u8* p, size_t n) : p_(p), n_(n) {}
  size_t Left() const { return n_ - at_; }
  u8 Byte() {
    if (at_ >= n_) throw Bad{};
    return p_[at_++];
  }
  const u8* Take(u64 n) {
    // Compared with what is left rather than added to at_, since a huge n could wrap the sum.
    if (n > Left()) throw Bad{};
    const u8* q = p_ + at_;
    at_ += static_cast<size_t>(n);
    return q;
  }
  u32 U32() {
    const u8* q = Take(4);
    // Little-endian. The top byte is widened to unsigned first, because shifting it as an int
    // could reach the sign bit.
    return q[0] | q[1] << 8 | q[2] << 16 | static_cast<u32>(q[3]) << 24;
  }
  // The header's variable-length number: the leading one bits of the first
  // byte count the bytes that follow, the rest of it is the top.
  u64 Number() {
    const u8 b = Byte();
    u64 v = 0;
    // For the bytes 81 02, the top bit of 81 is set, so 02 becomes the low byte; the next bit is
    // clear, so the remaining 01 goes above it, giving 0x102 = 258. A first byte of FF takes eight
    // more bytes and adds no bits of its own.
    for (int i = 0, mask = 0x80; i < 8; i++, mask >>= 1) {
      if (!(b & mask)) return v | static_cast<u64>(b & (mask - 1)) << (8 * i);
      v |= static_cast<u64>(Byte()) << (8 * i);
    }
    return v;
  }
  // A count of things each taking at least nEach bytes of what is left.
  u64 Count(u64 nEach = 1) {
    const u64 n = Number();
    // Dividing avoids the overflow that n * nEach could have. The bound is loose by one: with 10
    // bytes left and nEach 3, counts up to 4 pass, and the reads that follow catch the shortage.
    if (nEach && n > Left() / nEach + 1) throw Bad{};
    return n;
  }
  // Highest bit first: for n = 3 the byte A0 gives true, false, true, and the unused five bits are
  // skipped. The vector is allocated before any byte is read, so the caller has to bound n.
  std::vector<bool> Bits(u64 n) {
    std::vector<bool> v(static_cast<size_t>(n));
    u8 b = 0;
    for (u64 i = 0; i < n; i++) {
      if (i % 8 == 0) b = Byte();
      v[static_cast<size_t>(i)] = b & (0x80 >> (i % 8));
    }
    return v;
  }
  std::vector<bool> Defined(u64 n) {
    // A nonzero first byte means that the whole set is defined and no bit field follows.
    if (Byte()) return std::vector<bool>(static_cast<size_t>(n), true);
    return Bits(n);
  }
  void Digests(u64 n, std::vector<bool>* pHas, std::vector<u32>* pCrc) {
    *pHas = Defined(n);
    // Items without a CRC take no bytes in the header and stay 0 here; only *pHas tells them from
    // a real CRC of 0.
    pCrc->assign(static_cast<size_t>(n), 0);
    for (u64 i = 0; i < n; i++)
      if ((*pHas)[static_cast<size_t>(i)]) (*pCrc)[static_cast<size_t>(i)] = U32();
  }
  void Expect(u8 id) {
    if (Byte() != id) throw Bad{};
  }

 private:
  const u8* p_;
  size_t n_, at_ = 0;
};

bool Is(const std::vector<u8>& Id, const u8* p, size_t n) { return Id.size() == n && std::memcmp(Id.data(), p, n) == 0; }

void ReadPackInfo(Reader& r, Streams& s) {
  s.nPackPos = r.Number();
  const u64 n = r.Count();
  for (u8 id = r.Byte(); id != kEnd; id = r.Byte()) {
    if (id == kSize) {
      for (u64 i = 0; i < n; i++) s.PackSizes.push_back(r.Number());
    } else if (id == kCRC) {
      // The CRCs of the packed streams are read just to move past them.
      std::vector<bool> Has;
      std::vector<u32> Crc;
      r.Digests(n, &Has, &Crc);
    } else {
      throw Bad{};
    }
  }
}

Folder ReadFolder(Reader& r) {
  Folder f;
  const u64 nCoders = r.Count(2);
  // Together with the limit of 64 streams per coder, this keeps nIn and nOut at 4096 or below,
  // which bounds the loops and UnpackSizes.
  if (nCoders == 0 || nCoders > 64) throw Bad{};
  u64 nIn = 0, nOut = 0;
  for (u64 c = 0; c < nCoders; c++) {
    Coder co;
    // The low four bits give the id's length, 0x10 says stream counts follow, 0x20 that properties
    // do. So 23 means a 3-byte id, one stream in and one out, then a length and the properties.
    const u8 b = r.Byte();
    if (b & 0x80) throw Bad{};  // alternative methods: never written
    const u8* id = r.Take(b & 0x0F);
    co.Id.assign(id, id + (b & 0x0F));
    if (b & 0x10) {
      co.nIn = r.Number();
      co.nOut = r.Number();
      if (co.nIn > 64 || co.nOut > 64) throw Bad{};
    }
    if (b & 0x20) {
      const u64 n = r.Number();
      const u8* q = r.Take(n);
      co.Props.assign(q, q + n);
    }
    // Thrown even when the names themselves are readable: one encrypted folder makes the whole
    // listing ARC_ENCRYPTED.
    if (Is(co.Id, kAes, sizeof kAes)) throw Encrypted{};
    nIn += co.nIn;
    nOut += co.nOut;
    f.Coders.push_back(std::move(co));
  }
  if (nOut == 0) throw Bad{};
  // Written as i + 1 < nOut so that nothing is subtracted from an unsigned count.
  for (u64 i = 0; i + 1 < nOut; i++) {
    const u64 in = r.Number(), out = r.Number();
    f.Binds.push_back({in, out});
  }
  const u64 nPacked = nIn - f.Binds.size();
  // If there are more binds than in streams, nPacked has wrapped; this throws before it is used.
  if (nIn < f.Binds.size()) throw Bad{};
  // The indices of the packed streams are present only when there are several. They are skipped,
  // but must be consumed to reach the next folder.
  if (nPacked > 1)
    for (u64 i = 0; i < nPacked; i++) r.Number();
  f.UnpackSizes.assign(static_cast<size_t>(nOut), 0);
  return f;
}

void ReadUnpackInfo(Reader& r, Streams& s) {
  r.Expect(kFolder);
  const u64 n = r.Count(3);
  if (r.Byte() != 0) throw Bad{};  // folders kept elsewhere: never written
  for (u64 i = 0; i < n; i++) s.Folders.push_back(ReadFolder(r));
  // The sizes follow after the last folder, in folder order, one per out stream.
  r.Expect(kCodersUnPackSize);
  for (Folder& f : s.Folders)
    for (u64& u : f.UnpackSizes) u = r.Number();
  for (u8 id = r.Byte(); id != kEnd; id = r.Byte()) {
    if (id != kCRC) throw Bad{};
    std::vector<bool> Has;
    std::vector<u32> Crc;
    r.Digests(n, &Has, &Crc);
    for (size_t i = 0; i < s.Folders.size(); i++) {
      s.Folders[i].bCrc = Has[i];
      s.Folders[i].nCrc = Crc[i];
    }
  }
}

void ReadSubStreamsInfo(Reader& r, Streams& s) {
  // Without a kNumUnPackStream section each folder holds exactly one file.
  std::vector<u64> nPer(s.Folders.size(), 1);
  u8 id = r.Byte();
  if (id == kNumUnPackStream) {
    for (u64& k : nPer) k = r.Count();
    id = r.Byte();
  }
  for (size_t i = 0; i < s.Folders.size(); i++) {
    if (nPer[i] == 0) continue;
    // The last size of a folder is not stored but derived: a folder of 100 bytes with 3 files
    // lists, say, 30 and 50, and the third gets 100 - 80 = 20.
    u64 nSum = 0;
    if (id == kSize)
      for (u64 k = 1; k < nPer[i]; k++) {
        const u64 n = r.Number();
        s.Sizes.push_back(n);
        nSum += n;
      }
    const u64 nAll = s.Folders[i].UnpackSize();
    if (nSum > nAll) throw Bad{};
    // Several files in a folder cannot be told apart without their sizes.
    if (id != kSize && nPer[i] > 1) throw Bad{};
    s.Sizes.push_back(nAll - nSum);
  }
  if (id == kSize) id = r.Byte();
  // CRCs: a folder of one stream with a CRC of its own gives it; the others are listed.
  size_t nMissing = 0;
  // Must count the same folders that the loop below skips, or the listed CRCs would shift to the
  // wrong files.
  for (size_t i = 0; i < s.Folders.size(); i++)
    if (!(nPer[i] == 1 && s.Folders[i].bCrc)) nMissing += static_cast<size_t>(nPer[i]);
  std::vector<bool> Has;
  std::vector<u32> Crc;
  for (; id != kEnd; id = r.Byte()) {
    if (id != kCRC) throw Bad{};
    r.Digests(nMissing, &Has, &Crc);
  }
  // Index into the listed CRCs, moved on only for folders that do not supply their own. With no
  // kCRC section Has is empty, and those files are marked as having none.
  size_t k = 0;
  for (size_t i = 0; i < s.Folders.size(); i++) {
    if (nPer[i] == 1 && s.Folders[i].bCrc) {
      s.HasCrc.push_back(true);
      s.Crcs.push_back(s.Folders[i].nCrc);
      continue;
    }
    for (u64 j = 0; j < nPer[i]; j++, k++) {
      s.HasCrc.push_back(k < Has.size() && Has[k]);
      s.Crcs.push_back(k < Crc.size() ? Crc[k] : 0);
    }
  }
}

// ReadSubStreamsInfo works from the folders' sizes and CRCs, so it relies on the unpack info
// having been read before it.
Streams ReadStreamsInfo(Reader& r) {
  Streams s;
  bool bSub = false;
  for (u8 id = r.Byte(); id != kEnd; id = r.Byte()) {
    if (id == kPackInfo) ReadPackInfo(r, s);
    else if (id == kUnPackInfo) ReadUnpackInfo(r, s);
    else if (id == kSubStreamsInfo) {
      ReadSubStreamsInfo(r, s);
      bSub = true;
    } else throw Bad{};
  }
  if (!bSub)  // one stream per folder
    for (const Folder& f : s.Folders) {
      s.Sizes.push_back(f.UnpackSize());
      s.HasCrc.push_back(f.bCrc);
      s.Crcs.push_back(f.nCrc);
    }
  return s;
}

// The files of the plain header.
void ReadFiles(Reader& r, const Streams& s, std::vector<ArcEntry>* pList) {
  const u64 n = r.Count();
  if (n > kMaxFiles) throw Bad{};
  // Without a kEmptyStream property, each file is taken to have data.
  std::vector<bool> Empty(static_cast<size_t>(n), false);
  std::vector<std::string> Names(static_cast<size_t>(n));
  for (u64 id = r.Number(); id != kEnd; id = r.Number()) {
    const u64 nSize = r.Number();
    // The property's bytes get a Reader of their own and r is already past them, so unknown
    // properties are skipped and a bad one cannot run into the next.
    Reader p(r.Take(nSize), static_cast<size_t>(nSize));
    if (id == kEmptyStream) {
      Empty = p.Bits(n);
    } else if (id == kName) {
      if (p.Byte() != 0) throw Bad{};
      for (std::string& sName : Names) {
        for (;;) {  // UTF-16LE up to a zero, as UTF-8
          u32 c = p.Byte();
          c |= static_cast<u32>(p.Byte()) << 8;
          if (c == 0) break;
          if (c >= 0xD800 && c < 0xDC00) {
            u32 lo = p.Byte();
            lo |= static_cast<u32>(p.Byte()) << 8;
            // Each half of a surrogate pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + ((lo - 0xDC00) & 0x3FF);
          }
          if (c < 0x80) {
            sName += static_cast<char>(c);
          } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits (3) go into the lead byte, the low six (29 hex)
            // into the next.
            sName += static_cast<char>(0xC0 | c >> 6);
            sName += static_cast<char>(0x80 | (c & 0x3F));
          } else if (c < 0x10000) {
            sName += static_cast<char>(0xE0 | c >> 12);
            sName += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sName += static_cast<char>(0x80 | (c & 0x3F));
          } else {
            sName += static_cast<char>(0xF0 | c >> 18);
            sName += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            sName += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sName += static_cast<char>(0x80 | (c & 0x3F));
          }
        }
      }
    }
  }
  // Only files with data own a sub-stream: of A, an empty B and C, A takes Sizes[0] and C takes
  // Sizes[1], while B keeps length and CRC 0.
  size_t k = 0;
  for (size_t i = 0; i < Names.size(); i++) {
    ArcEntry e{Names[i], 0, 0};
    if (!Empty[i]) {
      if (k >= s.Sizes.size()) throw Bad{};
      // ArcEntry holds 32-bit lengths, so a larger file is listed as 0xFFFFFFFF.
      e.nLength = s.Sizes[k] > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(s.Sizes[k]);
      e.nCrc32 = s.HasCrc[k] ? s.Crcs[k] : 0;
      k++;
    }
    pList->push_back(std::move(e));
  }
}

// Unpacks a packed header: one folder of one coder (LZMA, LZMA2 or copy).
std::vector<u8> UnpackHeader(const Streams& s, ArcReadAt pRead, void* pCtx, u64 nFileSize) {
  if (s.Folders.empty() || s.PackSizes.empty()) throw Bad{};
  const Folder& f = s.Folders[0];
  const u64 nPack = s.PackSizes[0], nUnpack = f.UnpackSize();
  // Pack positions count from the end of the 32-byte start header.
  const u64 nAt = 32 + s.nPackPos;
  // nAt is compared with the file size before the subtraction on the next line, which could
  // otherwise wrap.
  if (f.Coders.size() != 1 || nPack > kMaxHeader || nUnpack > kMaxHeader || nAt > nFileSize ||
      nPack > nFileSize - nAt)
    throw Bad{};
  std::vector<u8> In(static_cast<size_t>(nPack)), Out(static_cast<size_t>(nUnpack));
  if (!pRead(pCtx, nAt, In.data(), In.size())) throw Bad{};
  const Coder& c = f.Coders[0];
  if (Is(c.Id, kCopy, sizeof kCopy)) {
    if (nPack != nUnpack) throw Bad{};
    Out = In;
  } else {
    // The second filter stays LZMA_VLI_UNKNOWN, which ends the list for liblzma.
    lzma_filter Filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (Is(c.Id, kLzma, sizeof kLzma)) Filters[0].id = LZMA_FILTER_LZMA1;
    else if (Is(c.Id, kLzma2, sizeof kLzma2)) Filters[0].id = LZMA_FILTER_LZMA2;
    else throw Bad{};
    if (lzma_properties_decode(&Filters[0], nullptr, c.Props.data(), c.Props.size()) != LZMA_OK) throw Bad{};
    lzma_stream z = LZMA_STREAM_INIT;
    const lzma_ret rInit = lzma_raw_decoder(&z, Filters);
    // lzma_properties_decode allocated the options with malloc, as it was given no allocator. They
    // are freed before rInit is tested, so a failed start does not leak them.
    free(Filters[0].options);
    if (rInit != LZMA_OK) throw Bad{};
    z.next_in = In.data();
    z.avail_in = In.size();
    z.next_out = Out.data();
    z.avail_out = Out.size();
    lzma_ret r = LZMA_OK;
    while (z.avail_out && r == LZMA_OK) r = lzma_code(&z, LZMA_FINISH);
    // Success is judged by a full output, not by the return code, since raw LZMA data may carry no
    // end marker. lzma_end comes before the throw so that the decoder's memory is released either
    // way.
    const bool bFull = z.avail_out == 0;
    lzma_end(&z);
    if (!bFull) throw Bad{};
  }
  if (f.bCrc && crc32(0, Out.data(), static_cast<uInt>(Out.size())) != f.nCrc) throw Bad{};
  return Out;
}

}  // namespace

bool Arc7zSignature(const u8* p, size_t n) { return n >= 6 && std::memcmp(p, kSignature, 6) == 0; }

int Arc7zList(ArcReadAt pRead, void* pCtx, u64 nFileSize, std::vector<ArcEntry>* pList) {
  pList->clear();
  try {
    u8 Start[32];
    if (nFileSize < 32 || !pRead(pCtx, 0, Start, 32) || !Arc7zSignature(Start, 32)) return ARC_DAMAGED;
    // Bytes 8 to 11 hold the CRC of the 20 bytes after them: the header's offset, size and CRC.
    if (crc32(0, Start + 12, 20) != (Reader(Start + 8, 4).U32())) return ARC_DAMAGED;
    Reader sh(Start + 12, 20);
    const u64 nOffset = sh.U32() | static_cast<u64>(sh.U32()) << 32;
    const u64 nSize = sh.U32() | static_cast<u64>(sh.U32()) << 32;
    const u32 nCrc = sh.U32();
    if (nSize == 0) return ARC_OK;  // an empty archive
    // The order keeps the subtractions from wrapping: in a file of 132 bytes nOffset may be at
    // most 100, and with an offset of 60, nSize at most 40.
    if (nOffset > nFileSize - 32 || nSize > nFileSize - 32 - nOffset || nSize > kMaxHeader) return ARC_DAMAGED;
    std::vector<u8> Header(static_cast<size_t>(nSize));
    if (!pRead(pCtx, 32 + nOffset, Header.data(), Header.size())) return ARC_DAMAGED;
    if (crc32(0, Header.data(), static_cast<uInt>(Header.size())) != nCrc) return ARC_DAMAGED;
    // A packed header may unpack to another packed one. The fourth round must find a plain header,
    // otherwise the archive counts as damaged; this also ends a header that keeps unpacking to
    // itself.
    for (int nDepth = 0; nDepth < 4; nDepth++) {
      Reader r(Header.data(), Header.size());
      const u8 id = r.Byte();
      if (id == kEncodedHeader) {
        const Streams s = ReadStreamsInfo(r);
        // This replaces the bytes r points into, so r must not be used afterwards; the next round
        // makes a new Reader.
        Header = UnpackHeader(s, pRead, pCtx, nFileSize);
        continue;
      }
      if (id != kHeader) return ARC_DAMAGED;
      Streams s;
      u8 nId = r.Byte();
      if (nId == kArchiveProperties) {
        for (u64 t = r.Number(); t != 0; t = r.Number()) r.Take(r.Number());
        nId = r.Byte();
      }
      if (nId == kAdditionalStreamsInfo) {
        // Parsed only to get past it; the result is dropped.
        ReadStreamsInfo(r);
        nId = r.Byte();
      }
      if (nId == kMainStreamsInfo) {
        s = ReadStreamsInfo(r);
        nId = r.Byte();
      }
      // With no main streams s is empty, and a file not marked empty then makes ReadFiles throw.
      // With no files section the list stays empty and the result is still ARC_OK.
      if (nId == kFilesInfo) ReadFiles(r, s, pList);
      return ARC_OK;
    }
    return ARC_DAMAGED;
  } catch (const Encrypted&) {
    pList->clear();
    return ARC_ENCRYPTED;
  } catch (const Bad&) {
    // ReadFiles may have added entries before it threw; the caller gets no partial list.
    pList->clear();
    return ARC_DAMAGED;
  } catch (const std::bad_alloc&) {
    pList->clear();
    return ARC_DAMAGED;
  }
}
