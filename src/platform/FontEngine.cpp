/*
 * Turns logical font requests into measured fonts and draws their glyphs, using fontconfig to
 * choose font files and FreeType to rasterise. A request passes through MakeFont, which matches a
 * file, opens the face and scales it so that ascent plus descent fill the requested cell height.
 * Characters are then resolved through FontInstance::Lookup, which tries the primary face first
 * and builds the sorted fallback list when that face has no glyph. Faces, sizes, match results and
 * glyphs live in one shared engine and are borrowed by the fonts. Clearing the glyph cache raises
 * a generation number, and each font compares it with its own before trusting the glyph pointers
 * it remembers.
 */
#include "platform/FontEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Utf.h"

namespace platform {

namespace {

// Past this many cached glyphs the cache starts afresh; a book needs a few thousand per font.
constexpr std::size_t kMaxCachedGlyphs = 60000;

// Whatever changes a glyph's pixels must be part of this key, or two different renderings would
// share one cache entry. The face and the cell height are both covered by sizeId, which is unique
// to each FaceSize.
struct GlyphKey {
  std::uint32_t sizeId = 0;
  std::uint32_t glyphIndex = 0;
  std::uint8_t quarterTurns = 0;
  bool embolden = false;
  bool slant = false;
  bool smooth = false;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

// The size id fills the upper 32 bits and the glyph index the lower. The turn and the three flags
// pack into one small number, for example turn 2 with smooth gives 2*8 + 4 = 20, which is
// multiplied to spread it over the word. The shifts and the second multiplication then mix high
// bits into low ones, since neighbouring glyph indices differ only in their low bits.
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::uint64_t h = (std::uint64_t(k.sizeId) << 32) | k.glyphIndex;
    h ^= (std::uint64_t(k.quarterTurns) << 3 | std::uint64_t(k.smooth) << 2 |
          std::uint64_t(k.slant) << 1 |
          std::uint64_t(k.embolden)) *
         0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return std::size_t(h);
  }
};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Lone surrogates become U+FFFD: fontconfig takes only valid UTF-8.
std::string FaceNameToUtf8(std::u16string_view face) {
  std::u16string clean(face);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const char16_t c = clean[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 &&
        clean[i + 1] <= 0xDFFF) {
      // Steps over the low half of a valid pair; otherwise the next round would take it for a lone
      // surrogate and replace it.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      clean[i] = 0xFFFD;
    }
  }
  return Utf16ToUtf8(clean);
}

// Gives the first value stored for the object, or an empty string when there is none. The text
// belongs to the pattern, so it is copied before the pattern can be destroyed.
std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
    return {};
  return reinterpret_cast<const char*>(value);
}

// Accepts a number stored either as an integer or as a double, cutting off the fraction of the
// latter. Any other kind of value, or none, gives the fallback.
int PatternInt(FcPattern* pattern, const char* object, int fallback) {
  int value = 0;
  if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch) return value;
  double d = 0;
  if (FcPatternGetDouble(pattern, object, 0, &d) == FcResultMatch) return int(d);
  return fallback;
}

// A glyph's pixels as one byte each over a w x h box whose top-left corner is (left, top)
// relative to the pen point: 0 no ink, else the coverage (255 for a solid glyph's ink).
struct Mask {
  int left = 0;
  int top = 0;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> levels;
  std::uint8_t& At(int x, int y) {
    return levels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
  }
};

// Rebuilds a pixel box from either form a glyph is kept in: smooth glyphs carry coverage that
// already has the box's layout, others carry only runs, which are painted in at 255. A blank glyph
// gives a mask with no levels.
Mask MaskOf(const Glyph& glyph) {
  const CRect& b = glyph.box;
  Mask mask{b.left, b.top, b.Width(), b.Height(), {}};
  if (!glyph.coverage.empty()) {
    mask.levels = glyph.coverage;
    return mask;
  }
  mask.levels.assign(std::size_t(mask.w) * std::size_t(mask.h), 0);
  for (const GlyphRun& r : glyph.runs)
    std::fill_n(&mask.At(r.x0 - b.left, r.y - b.top), r.x1 - r.x0, std::uint8_t(255));
  return mask;
}

// The glyph's runs and box from the inked pixels of `mask`, trimmed to them, and with `smooth`
// their coverage. The advance is left as it is.
void FillFromMask(const Mask& mask, bool smooth, Glyph& glyph) {
  glyph.runs.clear();
  glyph.coverage.clear();
  glyph.box = CRect();
  // These start out inverted, so the first inked pixel sets all four and a maxX still at -1 means
  // no ink was found.
  int minX = mask.w, maxX = -1, minY = mask.h, maxY = -1;
  for (int y = 0; y < mask.h; ++y) {
    const std::uint8_t* line = &mask.levels[std::size_t(y) * std::size_t(mask.w)];
    for (int x = 0; x < mask.w; ++x) {
      if (!line[x]) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = y;
    }
  }
  // A blank glyph, such as a space, ends here with an empty box, no runs and no coverage.
  if (maxX < 0) return;
  // Right and bottom are exclusive, hence the + 1. With mask.left = -1 and ink in columns 2 to 4,
  // the box runs from x = 1 to x = 4 and is 3 pixels wide.
  glyph.box = CRect(mask.left + minX, mask.top + minY, mask.left + maxX + 1, mask.top + maxY + 1);
  if (smooth) glyph.coverage.reserve(std::size_t(maxX - minX + 1) * std::size_t(maxY - minY + 1));
  for (int y = minY; y <= maxY; ++y) {
    const std::uint8_t* line = &mask.levels[std::size_t(y) * std::size_t(mask.w)];
    // Takes the whole trimmed row, zeros included, so that coverage stays a plain array with the
    // box's width as its stride. MaskOf depends on that layout.
    if (smooth) glyph.coverage.insert(glyph.coverage.end(), line + minX, line + maxX + 1);
    for (int x = minX; x <= maxX;) {
      if (!line[x]) {
        ++x;
        continue;
      }
      // Each run is half-open, from its first inked pixel to one past its last. In a smooth glyph
      // a run also spans partly covered pixels, since any level above zero counts as ink.
      int end = x;
      while (end <= maxX && line[end]) ++end;
      glyph.runs.push_back({mask.top + y, mask.left + x, mask.left + end});
      x = end;
    }
  }
}

// The device glyph of a quarter turn about the pen point. An ink pixel whose top-left corner is
// (u, v) in the font's frame lands on the device pixel whose top-left corner is, per turn:
// (u, v), (v, -u-1), (-u-1, -v-1), (-v-1, u).
Glyph Rotate(const Glyph& upright, int quarterTurns) {
  // The advance is carried over unturned, as a length along the writing direction, and a blank
  // glyph still keeps it.
  Glyph out;
  out.advance = upright.advance;
  if (upright.box.IsRectEmpty()) return out;
  const CRect& b = upright.box;
  CRect box;
  // The box turns by its edges and so needs no - 1, unlike the pixels below, which are named by
  // their top-left corner. An upright box of x 0 to 3 and y -5 to 0 becomes x -5 to 0 and y -3 to
  // 0 after one turn; its pixel (2, -5) goes to (-5, -3), the new top-left corner. Turn 0 must not
  // come here, as the default case handles turn 3.
  switch (quarterTurns) {
    case 1: box = CRect(b.top, -b.right, b.bottom, -b.left); break;
    case 2: box = CRect(-b.right, -b.bottom, -b.left, -b.top); break;
    default: box = CRect(-b.bottom, b.left, -b.top, b.right); break;
  }
  Mask from = MaskOf(upright);
  Mask to{box.left, box.top, box.Width(), box.Height(), {}};
  to.levels.assign(std::size_t(to.w) * std::size_t(to.h), 0);
  for (int row = 0; row < from.h; ++row) {
    const int v = from.top + row;
    for (int col = 0; col < from.w; ++col) {
      const std::uint8_t level = from.At(col, row);
      if (!level) continue;
      const int u = from.left + col;
      int dx = 0;
      int dy = 0;
      switch (quarterTurns) {
        case 1:
          dx = v;
          dy = -u - 1;
          break;
        case 2:
          dx = -u - 1;
          dy = -v - 1;
          break;
        default:
          dx = -v - 1;
          dy = u;
          break;
      }
      to.At(dx - box.left, dy - box.top) = level;
    }
  }
  // Coverage is kept only if the upright glyph had it, so a turned glyph has the same form as its
  // source. The runs have to be found again because rows have become columns.
  FillFromMask(to, !upright.coverage.empty(), out);
  return out;
}

// A font file read through pread as FreeType asks for its parts, not mapped: a mapped CJK font
// faults in megabytes of its glyph table around the few glyphs a page needs, and all of that
// counts as the process's memory. FreeType asks a few bytes at a time, so reads go through a
// few small blocks of the file.
struct FileStream {
  static constexpr std::size_t kBlockSize = 4 * 1024;
  static constexpr int kBlocks = 16;
  struct Block {
    unsigned long start = 0;
    unsigned long length = 0;  // 0 while empty
    unsigned char bytes[kBlockSize];
  };

  FT_StreamRec rec{};  // first, so that FreeType's stream is this object
  int fd = -1;
  Block blocks[kBlocks];
  int nextVictim = 0;

  // The bytes at `offset` to the end of their block, read in when no block holds them.
  const Block* BlockAt(unsigned long offset) {
    // A linear search is enough for so few blocks. An empty block is skipped by its zero length,
    // whatever its start says.
    for (const Block& b : blocks)
      if (b.length != 0 && offset >= b.start && offset < b.start + b.length) return &b;
    // Blocks are replaced in turn, not by how recently they were used. The pointer returned is
    // therefore good only until a later miss reuses its block, and Read copies the bytes out
    // before asking again.
    Block& b = blocks[nextVictim];
    nextVictim = (nextVictim + 1) % kBlocks;
    // Blocks begin at multiples of the block size: offset 10000 is served by the block starting at
    // 8192. The length is zeroed before reading, so a failed read leaves the block empty instead
    // of describing its former bytes.
    b.start = offset - offset % kBlockSize;
    b.length = 0;
    // The last block of a file is shorter. The unsigned subtraction relies on the offset not being
    // past rec.size, which Read checks first.
    const std::size_t want = std::min<unsigned long>(kBlockSize, rec.size - b.start);
    while (b.length < want) {
      const ssize_t n = ::pread(fd, b.bytes + b.length, want - b.length,
                                static_cast<off_t>(b.start + b.length));
      // A signal that interrupts the read before any byte arrives is no error, so the read is
      // tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      b.length += static_cast<unsigned long>(n);
    }
    // Null means the offset is at the end of the file or its bytes could not be read; Read then
    // returns the shorter count it has reached.
    return offset < b.start + b.length ? &b : nullptr;
  }

  unsigned long Read(unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A seek (count 0) answers 0 when it lands inside the file, anything else when not.
    if (offset > rec.size) return count == 0 ? 1 : 0;
    unsigned long done = 0;
    // A large read goes straight to the file; small ones come from the blocks.
    if (count >= kBlockSize) {
      while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
      }
      return done;
    }
    // A small read may straddle two blocks: 10 bytes at offset 4090 take 6 from the first block
    // and 4 from the next.
    while (done < count) {
      const Block* b = BlockAt(offset + done);
      if (b == nullptr) break;
      const unsigned long from = offset + done - b->start;
      const unsigned long n = std::min(count - done, b->length - from);
      std::memcpy(buffer + done, b->bytes + from, n);
      done += n;
    }
    return done;
  }
};

// Returns a stream that owns both the descriptor and its own memory; its close callback releases
// the two together, so the caller must not free them once FreeType has the stream. An unreadable
// or empty file gives null with nothing left open.
FT_Stream OpenFileStream(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  auto* stream = new FileStream;
  stream->fd = fd;
  stream->rec.size = static_cast<unsigned long>(info.st_size);
  // The callbacks receive only the FT_Stream, and this pointer is how they find their FileStream
  // again.
  stream->rec.descriptor.pointer = stream;
  stream->rec.read = [](FT_Stream s, unsigned long offset, unsigned char* buffer,
                        unsigned long count) {
    return static_cast<FileStream*>(s->descriptor.pointer)->Read(offset, buffer, count);
  };
  stream->rec.close = [](FT_Stream s) {
    auto* self = static_cast<FileStream*>(s->descriptor.pointer);
    ::close(self->fd);
    delete self;
  };
  return &stream->rec;
}

// An opened face and the sizes made from it. Ascent and descent are in font units, with the
// descent counted as positive below the baseline. Both this object and its sizes sit behind
// unique_ptr, so the bare pointers that fonts and FaceSize::owner hold stay valid while the maps
// grow.
struct LoadedFace {
  FT_Face ftFace = nullptr;
  int winAscent = 0;
  int winDescent = 0;
  int unitsPerEm = 0;
  std::map<int, std::unique_ptr<FaceSize>> sizes;  // by cell height
};

}  // namespace

// One face scaled to one cell height, with its metrics in pixels. Its FT_Size is released by the
// engine's Impl, not by this struct, because that has to happen before the face itself is closed.
struct FaceSize {
  LoadedFace* owner = nullptr;
  FT_Size ftSize = nullptr;
  std::uint32_t id = 0;
  int cellHeight = 0;
  int ascent = 0;
  int emboldenPixels = 1;  // synthetic bold widens stems by this many pixels
  int notdefAdvance = 0;
};

namespace {

// A candidate for characters the primary face lacks. The charset lets Lookup pass over a font
// without opening its file.
struct FallbackFont {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  FcCharSet* charset = nullptr;  // owned copy
};

}  // namespace

// Shared by the fonts made for the same face name and boldness. It owns the charset copies, so
// copying the list is ruled out: two lists would each release the same charsets.
struct FallbackList {
  std::vector<FallbackFont> fonts;
  FallbackList() = default;
  FallbackList(const FallbackList&) = delete;
  FallbackList& operator=(const FallbackList&) = delete;
  ~FallbackList() {
    for (FallbackFont& f : fonts) {
      if (f.charset != nullptr) FcCharSetDestroy(f.charset);
    }
  }
};

namespace {

// The result of matching one (face name, bold) request, kept for the run.
struct MatchResult {
  // Set only when the match named a file; MakeFont refuses the request otherwise.
  bool found = false;
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  std::string family;
  PatternPtr substituted;  // the request after substitution, for the fallback sort
  std::shared_ptr<FallbackList> fallbacks;
};

}  // namespace

// Holds everything fonts borrow from: faces by file and index, match results by name and boldness,
// and glyphs by GlyphKey. Clearing the glyphs leaves faces, sizes and matches in place.
struct FontEngine::Impl {
  bool ready = false;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<LoadedFace>> faces;
  std::map<std::pair<std::string, bool>, MatchResult> matches;
  std::unordered_map<GlyphKey, std::unique_ptr<Glyph>, GlyphKeyHash> glyphs;
  std::uint32_t nextSizeId = 1;
  // Starts at 1, which leaves 0 free as the id of an empty CFont.
  std::uint64_t nextFontId = 1;

  // The order matters to FreeType: closing a face also frees its sizes, and closing the library
  // frees its faces, so sizes go first, then the face, then the library.
  ~Impl() {
    for (auto& [key, face] : faces) {
      if (face == nullptr) continue;  // a face that failed to open is remembered as null
      for (auto& [height, size] : face->sizes) FT_Done_Size(size->ftSize);
      FT_Done_Face(face->ftFace);
    }
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Opens a face once per file and index and reads its vertical metrics. A failure is stored as
  // null, so a bad file is not opened again for each request.
  LoadedFace* OpenFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    FT_Face ftFace = nullptr;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = OpenFileStream(file);
    // FreeType closes the stream itself once it has it, even when the face fails.
    if (args.stream == nullptr || FT_Open_Face(library, &args, index, &ftFace) != 0) {
      faces.emplace(key, nullptr);
      return nullptr;
    }
    FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);
    auto face = std::make_unique<LoadedFace>();
    face->ftFace = ftFace;
    face->unitsPerEm = ftFace->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
    // FreeType reports a missing OS/2 table by version 0xFFFF. The sources are tried in turn, and
    // one is taken only if its ascent and descent add up to more than zero, because SizeFor
    // divides by that sum.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      face->winAscent = os2->usWinAscent;
      face->winDescent = os2->usWinDescent;
    } else if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
      face->winAscent = hhea->Ascender;
      // The descender is negative below the baseline here, so its sign is turned to match
      // usWinDescent.
      face->winDescent = -hhea->Descender;
    } else if (FT_IS_SCALABLE(ftFace) && ftFace->ascender - ftFace->descender > 0) {
      face->winAscent = ftFace->ascender;
      face->winDescent = -ftFace->descender;
    } else {
      // With no usable metrics the em is split four to one, 800 and 200 for an em of 1000. Without
      // an em it is 4 and 1, which still gives a sum above zero.
      face->winAscent = face->unitsPerEm > 0 ? face->unitsPerEm * 4 / 5 : 4;
      face->winDescent = face->unitsPerEm > 0 ? face->unitsPerEm - face->winAscent : 1;
    }
    LoadedFace* result = face.get();
    it = faces.emplace(key, std::move(face)).first;
    return result;
  }

  // Finds or makes the scaled size for a cell height. A failure returns null and is not stored
  // here; Lookup keeps its own note of fallbacks it has tried.
  FaceSize* SizeFor(LoadedFace& face, int cellHeight) {
    auto it = face.sizes.find(cellHeight);
    if (it != face.sizes.end()) return it->second.get();
    const std::int64_t sum = std::int64_t(face.winAscent) + face.winDescent;
    const std::int64_t upem = face.unitsPerEm > 0 ? face.unitsPerEm : sum;
    // The em in 26.6 pixels that makes the Windows ascent + descent the cell height; a face whose
    // metrics claim a cell far smaller than its em is held to an em of 8 cells.
    const std::int64_t nominal =
        std::clamp<std::int64_t>((std::int64_t(cellHeight) * 64 * upem + sum / 2) / sum, 1,
                                 std::int64_t(cellHeight) * 64 * 8);
    FT_Size ftSize = nullptr;
    if (FT_New_Size(face.ftFace, &ftSize) != 0) return nullptr;
    // FT_Request_Size changes whichever size is active on the face, so the new one must be
    // activated first or another cell height's size would be rescaled.
    FT_Activate_Size(ftSize);
    // The resolutions stay zero, so FreeType reads the height as 26.6 pixels, and a zero width
    // makes the horizontal scale follow the vertical one.
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    req.width = 0;
    req.height = FT_Long(nominal);
    if (FT_Request_Size(face.ftFace, &req) != 0) {
      FT_Done_Size(ftSize);
      return nullptr;
    }
    auto size = std::make_unique<FaceSize>();
    size->owner = &face;
    size->ftSize = ftSize;
    size->id = nextSizeId++;
    size->cellHeight = cellHeight;
    // In the same example the baseline lies (20*880 + 600) / 1200 = 15 pixels below the cell's
    // top. The clamp keeps it inside the cell even when a face has odd metrics.
    size->ascent = int((std::int64_t(cellHeight) * face.winAscent + sum / 2) / sum);
    size->ascent = std::clamp(size->ascent, 0, cellHeight);
    const int ppem = int((nominal + 32) / 64);
    // Synthetic bold grows with the em: 1 pixel up to an em of 35 pixels, then 2 from 36, where
    // (36 + 12) / 24 = 2.
    size->emboldenPixels = std::max(1, (ppem + 12) / 24);
    size->notdefAdvance = ppem;
    // Glyph 0 is the face's own missing-character glyph. Its advance, rounded from 26.6 to whole
    // pixels, spaces out characters that cannot be drawn; if it fails to load, the em width stands
    // in.
    if (FT_Load_Glyph(face.ftFace, 0, FT_LOAD_TARGET_MONO) == 0) {
      size->notdefAdvance = int((face.ftFace->glyph->advance.x + 32) >> 6);
    }
    FaceSize* result = size.get();
    face.sizes.emplace(cellHeight, std::move(size));
    return result;
  }

  MatchResult& Match(const std::string& face, bool bold) {
    auto key = std::make_pair(face, bold);
    auto it = matches.find(key);
    if (it != matches.end()) return it->second;
    // The entry is made before matching, so an unsuccessful match is remembered too. References
    // into a std::map survive later insertions, which lets callers hold on to the result.
    MatchResult& result = matches[key];
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return result;
    const char* family = face.empty() ? "sans-serif" : face.c_str();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // The language steers the match towards faces that cover Japanese when the family name alone
    // does not decide it.
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // fontconfig expects both substitution steps before a match or a sort. The finished pattern is
    // kept, so EnsureFallbacks sorts by the very request that chose the primary face.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult fcResult = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &fcResult));
    if (match) {
      result.file = PatternString(match.get(), FC_FILE);
      result.index = PatternInt(match.get(), FC_INDEX, 0);
      result.weight = PatternInt(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
      // fontconfig's synthetic rule marks a regular face matched for bold and calls it bold.
      FcBool embolden = FcFalse;
      if (FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
        // Recording the weight as regular makes MakeFont see that the file has no real bold and
        // turn on the engine's own widening.
        result.weight = FC_WEIGHT_REGULAR;
      }
      result.family = PatternString(match.get(), FC_FAMILY);
      result.found = !result.file.empty();
    }
    result.substituted = std::move(pattern);
    return result;
  }
};

FontInstance::~FontInstance() = default;

// Resolves a character to a glyph and the font it came from, and remembers the answer, including a
// failure to find one. Source 0 is the primary face and i + 1 the fallback at position i.
const FontInstance::Entry& FontInstance::Lookup(char32_t ch) {
  FontEngine& engine = FontEngine::Instance();
  // Entries point at glyphs the engine owns. If its cache has been cleared since the last lookup,
  // those pointers are dead and must be dropped before any is followed.
  if (m_nGeneration != engine.m_nGeneration) {
    m_mapEntries.clear();
    m_nGeneration = engine.m_nGeneration;
  }
  auto it = m_mapEntries.find(ch);
  if (it != m_mapEntries.end()) return it->second;

  Entry entry;
  // Until something better is found the answer is the font's own blank glyph, which has an advance
  // but no ink.
  entry.glyph = &m_missing;
  // Surrogate values and numbers above 0x10FFFF are not characters, so no face is asked for them.
  const bool drawable = !(ch >= 0xD800 && ch <= 0xDFFF) && ch <= 0x10FFFF;
  if (drawable) {
    FT_Face primary = m_pPrimary->owner->ftFace;
    if (const FT_UInt gi = FT_Get_Char_Index(primary, ch); gi != 0) {
      entry.glyph = engine.GetGlyph(*m_pPrimary, gi, m_nQuarterTurns, m_bSyntheticBold, m_bSmooth,
                                    m_bSlant);
      entry.source = 0;
    } else {
      engine.EnsureFallbacks(*this);
      static const std::vector<FallbackFont> kNone;
      const std::vector<FallbackFont>& fonts = m_pFallbacks ? m_pFallbacks->fonts : kNone;
      for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].charset == nullptr || !FcCharSetHasChar(fonts[i].charset, ch)) continue;
        // Marked before opening, so a fallback that cannot be opened or scaled costs one attempt
        // per font, not one for each character it claims to cover.
        if (!m_aFallbackTried[i]) {
          m_aFallbackTried[i] = true;
          m_aFallbackSizes[i] = engine.SizeFor(fonts[i].file, fonts[i].index, m_nCellHeight);
        }
        FaceSize* size = m_aFallbackSizes[i];
        if (size == nullptr || size == m_pPrimary) continue;
        const FT_UInt gi = FT_Get_Char_Index(size->owner->ftFace, ch);
        // The charset and the face's character map may disagree; the search then moves on to the
        // next font.
        if (gi == 0) continue;
        // Boldness is judged for each fallback separately: one that is already bold is left alone
        // even when the primary face is being widened, and the other way round.
        const bool embolden = m_bBold && fonts[i].weight < FC_WEIGHT_DEMIBOLD;
        entry.glyph = engine.GetGlyph(*size, gi, m_nQuarterTurns, embolden, m_bSmooth, m_bSlant);
        entry.source = int(i) + 1;
        break;
      }
    }
    // The engine may have started its cache afresh while fetching this glyph.
    if (m_nGeneration != engine.m_nGeneration) {
      // Only the older entries are dead. The glyph just fetched was stored after the clearing, so
      // it can be added to the emptied map.
      m_mapEntries.clear();
      m_nGeneration = engine.m_nGeneration;
    }
  }
  if (entry.glyph == nullptr) {
    entry.glyph = &m_missing;
    entry.source = -1;
  }
  return m_mapEntries.emplace(ch, entry).first->second;
}

// The reference may point into the engine's cache, so it must not be kept across lookups that
// could clear that cache. When memory runs out the blank glyph is returned.
const Glyph& FontInstance::GetGlyph(char32_t ch) {
  try {
    return *Lookup(ch).glyph;
  } catch (const std::bad_alloc&) {
    return m_missing;
  }
}

int FontInstance::GlyphSource(char32_t ch) {
  try {
    return Lookup(ch).source;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

namespace {
// Joined by the first font made, or at exit when none was.
struct Initialising {
  std::thread thread;
  void Join() {
    if (thread.joinable()) thread.join();
  }
  // Destroying a std::thread that is still joinable ends the program, so a run that makes no font
  // has to join here.
  ~Initialising() { Join(); }
};
Initialising g_initialising;
}  // namespace

void FontEngine::StartInitialising() {
  // Assigning over a joinable thread would also end the program, so a second call does nothing
  // while the first has not been joined.
  if (g_initialising.thread.joinable()) return;
  try {
    g_initialising.thread = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // Without a thread the first font reads the configuration itself.
  }
}

FontEngine& FontEngine::Instance() {
  static FontEngine engine;
  return engine;
}

FontEngine::FontEngine() : m_pImpl(std::make_unique<Impl>()) {
  // The early start must have finished before the engine goes on. FcInit then returns at once if
  // the configuration is loaded, or loads it here if no thread ever ran.
  g_initialising.Join();
  // When either library fails to start, ready stays false, and font creation and the family
  // queries then return empty results.
  m_pImpl->ready = FcInit() && FT_Init_FreeType(&m_pImpl->library) == 0;
}

FontEngine::~FontEngine() = default;

std::size_t FontEngine::CachedGlyphCount() const { return m_pImpl->glyphs.size(); }

// Destroys the glyphs and raises the generation in the same step; without the second part, fonts
// would go on following pointers to freed glyphs.
void FontEngine::ClearGlyphCache() {
  m_pImpl->glyphs.clear();
  ++m_nGeneration;
}

FaceSize* FontEngine::SizeFor(const std::string& file, int index, int cellHeight) {
  LoadedFace* face = m_pImpl->OpenFace(file, index);
  return face != nullptr ? m_pImpl->SizeFor(*face, cellHeight) : nullptr;
}

std::shared_ptr<FontInstance> FontEngine::CreateFont(const LOGFONT& request) {
  try {
    return MakeFont(request);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<FontInstance> FontEngine::MakeFont(const LOGFONT& request) {
  if (!m_pImpl->ready) return nullptr;
  // The height is the full cell height in pixels and must be positive; zero and negative heights
  // are refused.
  if (request.lfHeight < 1 || request.lfHeight > kMaxCellHeight) return nullptr;
  // Escapement is in tenths of a degree, so only whole quarter turns, multiples of 900, are
  // accepted.
  if (request.lfEscapement % 900 != 0) return nullptr;
  const bool bold = request.lfWeight >= 600;
  const std::string face = FaceNameToUtf8(GetFaceName(request));
  MatchResult& match = m_pImpl->Match(face, bold);
  if (!match.found) return nullptr;
  FaceSize* size = SizeFor(match.file, match.index, request.lfHeight);
  if (size == nullptr) return nullptr;

  auto font = std::make_shared<FontInstance>(FontInstance::Token{});
  font->m_request = request;
  font->m_nId = m_pImpl->nextFontId++;
  font->m_nCellHeight = request.lfHeight;
  font->m_nAscent = size->ascent;
  // Brings any multiple into 0 to 3, negative ones included: -900 gives -1, then 3, and 3600 gives
  // 0.
  font->m_nQuarterTurns = ((request.lfEscapement / 900) % 4 + 4) % 4;
  font->m_bBold = bold;
  // Widening is meant for a bold request that was answered with a lighter face; a face that is
  // truly bold is drawn as it is.
  font->m_bSyntheticBold = bold && match.weight < FC_WEIGHT_DEMIBOLD;
  font->m_bSlant = request.lfItalic != 0;
  font->m_bSmooth = request.lfQuality == ANTIALIASED_QUALITY;
  font->m_strFamily = match.family;
  font->m_strFile = match.file;
  font->m_pPrimary = size;
  font->m_missing.advance = size->notdefAdvance;
  font->m_nGeneration = m_nGeneration;
  return font;
}

// Sorting all installed fonts is costly, so it waits until a font first meets a character its
// primary face lacks. The sorted list is then shared through the match result, while sizes are
// kept per font because cell heights differ.
void FontEngine::EnsureFallbacks(FontInstance& font) {
  if (font.m_pFallbacks) return;
  const bool bold = font.m_bBold;
  MatchResult& match = m_pImpl->Match(FaceNameToUtf8(GetFaceName(font.m_request)), bold);
  if (!match.fallbacks) {
    auto list = std::make_shared<FallbackList>();
    if (match.substituted) {
      FcResult fcResult = FcResultNoMatch;
      // Asking for a trimmed list leaves out fonts that add no characters beyond those ranked
      // before them.
      FontSetPtr set(FcFontSort(nullptr, match.substituted.get(), FcTrue, nullptr, &fcResult));
      for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FallbackFont f;
        f.file = PatternString(p, FC_FILE);
        f.index = PatternInt(p, FC_INDEX, 0);
        f.weight = PatternInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcCharSet* charset = nullptr;
        if (f.file.empty() || FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) != FcResultMatch)
          continue;
        // The primary face has already been tried by the time fallbacks are used.
        if (f.file == match.file && f.index == match.index) continue;
        // The charset belongs to a pattern that goes away with the set, so the list takes its own
        // hold on it.
        f.charset = FcCharSetCopy(charset);
        list->fonts.push_back(std::move(f));
      }
    }
    match.fallbacks = std::move(list);
  }
  font.m_pFallbacks = match.fallbacks;
  // Both arrays run parallel to the shared list and are indexed by the same i in Lookup.
  font.m_aFallbackSizes.assign(font.m_pFallbacks->fonts.size(), nullptr);
  font.m_aFallbackTried.assign(font.m_pFallbacks->fonts.size(), false);
}

// Returns a cached glyph or makes and stores it. A glyph that fails to load or render is stored
// blank, so the failure is not repeated while the cache lasts.
const Glyph* FontEngine::GetGlyph(FaceSize& size, unsigned glyphIndex, int quarterTurns,
                                  bool embolden, bool smooth, bool slant) {
  GlyphKey key{size.id, glyphIndex, std::uint8_t(quarterTurns), embolden, slant, smooth};
  auto& glyphs = m_pImpl->glyphs;
  if (auto it = glyphs.find(key); it != glyphs.end()) return it->second.get();
  // Clearing comes before the new glyph is made, so the pointer returned belongs to the new
  // generation.
  if (glyphs.size() >= kMaxCachedGlyphs) ClearGlyphCache();

  if (quarterTurns != 0) {
    // Turned glyphs are derived from the upright one, which is cached as well, so hinting is done
    // once in the upright position. The upright pointer stays valid through the insertion below
    // because the glyph itself is held by unique_ptr.
    const Glyph* upright = GetGlyph(size, glyphIndex, 0, embolden, smooth, slant);
    if (upright == nullptr) return nullptr;
    auto turned = std::make_unique<Glyph>(Rotate(*upright, quarterTurns));
    return glyphs.emplace(key, std::move(turned)).first->second.get();
  }

  ++m_nRasterised;
  auto glyph = std::make_unique<Glyph>();
  glyph->advance = size.notdefAdvance;
  FT_Face face = size.owner->ftFace;
  // Sizes of one face share a single FT_Face, and the last one used may have been another, so this
  // size is made active before loading.
  FT_Activate_Size(size.ftSize);
  const FT_Int32 target = smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(face, glyphIndex, target) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // Taken before any slant or widening, so synthetic styles keep the advance of the plain glyph.
    glyph->advance = int((slot->advance.x + 32) >> 6);
    const int strength = size.emboldenPixels;
    bool overstrike = false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (slant) {
        // A shear of about 12 degrees about the baseline, as oblique faces lean.
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (embolden) {
        // Widened by whole pixels on the right only, so hinted stems stay on the pixel grid.
        FT_Outline_EmboldenXY(&slot->outline, strength * 64, 0);
        FT_Outline_Translate(&slot->outline, strength * 32, 0);
      }
      const FT_Render_Mode mode = smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
      if (FT_Render_Glyph(slot, mode) != 0) slot = nullptr;
    } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
      // A bitmap has no outline to widen, so it is instead drawn several times below, each copy
      // one pixel further right. The slant is not applied to bitmaps.
      overstrike = embolden;
    } else {
      slot = nullptr;
    }
    if (slot != nullptr) {
      const FT_Bitmap& bm = slot->bitmap;
      const int w = int(bm.width);
      const int h = int(bm.rows);
      const int extra = overstrike ? strength : 0;
      const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
      const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
      if ((mono || gray) && w > 0 && h > 0 && bm.buffer != nullptr) {
        const int pitch = bm.pitch;
        // A negative pitch means the rows run upwards from the end of the buffer.
        const unsigned char* top =
            pitch >= 0 ? bm.buffer : bm.buffer - std::ptrdiff_t(pitch) * (h - 1);
        // At least 2 levels are assumed, so the division by grays - 1 below cannot be by zero.
        const int grays = std::max(2, int(bm.num_grays));
        const int threshold = std::max(1, grays / 2);
        // FreeType measures bitmap_top upwards from the baseline while the mask's y runs
        // downwards, hence the sign: a top of 12 becomes -12. The extra columns make room for the
        // shifted copies.
        Mask mask{slot->bitmap_left, -slot->bitmap_top, w + extra, h, {}};
        mask.levels.assign(std::size_t(mask.w) * std::size_t(h), 0);
        for (int row = 0; row < h; ++row) {
          const unsigned char* src = top + std::ptrdiff_t(pitch) * row;
          for (int col = 0; col < w; ++col) {
            int level = 0;
            if (mono) {
              // Monochrome rows hold eight pixels to a byte, leftmost in the highest bit: column
              // 10 is byte 1, shifted right by 5.
              level = ((src[col >> 3] >> (7 - (col & 7))) & 1) != 0 ? 255 : 0;
            } else if (smooth) {
              // Scales to 0 to 255 with rounding. With 16 levels, a value of 8 gives (8*255 + 7) /
              // 15 = 136.
              level = (int(src[col]) * 255 + (grays - 1) / 2) / (grays - 1);
            } else {
              level = src[col] >= threshold ? 255 : 0;
            }
            if (!level) continue;
            // With a strength of 1, ink in column 4 marks columns 4 and 5. Where copies overlap
            // the darker level wins, so a faint edge cannot lighten a solid stem.
            for (int k = 0; k <= extra; ++k) {
              std::uint8_t& at = mask.At(col + k, row);
              at = std::max(at, std::uint8_t(std::min(level, 255)));
            }
          }
        }
        FillFromMask(mask, smooth, *glyph);
      }
    }
  }
  return glyphs.emplace(key, std::move(glyph)).first->second.get();
}

// Lists the first family name of each installed font. The empty pattern matches every font, and
// styles of one family repeat its name, so the list is sorted to bring duplicates together before
// unique removes them.
std::vector<std::u16string> FontEngine::FamilyList() const {
  std::vector<std::u16string> families;
  if (!m_pImpl->ready) return families;
  PatternPtr pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (pattern && objects != nullptr) {
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects));
    for (int i = 0; set && i < set->nfont; ++i) {
      const std::string family = PatternString(set->fonts[i], FC_FAMILY);
      if (!family.empty()) families.push_back(Utf8ToUtf16(family));
    }
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

// Names the family fontconfig would really use. Each call matches afresh, without the engine's
// stored results, and the answer can be a third family when neither name is installed.
std::u16string FontEngine::MatchedFamily(std::u16string_view family, std::string_view generic) {
  if (!m_pImpl->ready) return {};
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return {};
  const std::string name = FaceNameToUtf8(family);
  const std::string fallback(generic);
  // The named family binds strongly: the generic one answers only when it is not installed.
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback.c_str()));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult fcResult = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &fcResult));
  return match ? Utf8ToUtf16(PatternString(match.get(), FC_FAMILY)) : std::u16string();
}

// Going through Instance means the first call may create the engine, and so wait for the
// configuration to be read.
std::vector<std::u16string> EnumFontFamilies() { return FontEngine::Instance().FamilyList(); }

std::u16string MatchedFamily(std::u16string_view family, std::string_view generic) {
  return FontEngine::Instance().MatchedFamily(family, generic);
}

}  // namespace platform
