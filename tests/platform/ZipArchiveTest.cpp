/*
 * Builds small zips in memory, some with altered headers, and checks what the archive reader gives
 * back or how it refuses them. Most tests go through one helper that opens an archive, reads its
 * largest text and folds a failed open into the same result code as a failed read, so a table row
 * needs just a code and a text. Reading by entry name and telling archives from plain files are
 * tested directly. The memory test also changes a global allocation limit, which it has to put
 * back before other tests run.
 */
#include "platform/ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZipWriter.h"
#include "platform/Memory.h"

namespace {

using platform::ZipArchive;
using Result = platform::ZipArchive::Result;
using testsupport::MakeZip;
using testsupport::ZipEntry;

// The text stays empty unless the result is kOk, so a case that expects a refusal also checks that
// no partial text comes out.
struct Read {
  Result result;
  std::string text;
};

Read ReadText(const std::string& zip, std::uint64_t limit = ZipArchive::kMaxTextSize) {
  auto archive = ZipArchive::Open(zip.data(), zip.size());
  if (!archive) return {Result::kBroken, {}};
  ZipArchive::Text text = archive->ReadLargestText(limit);
  if (text.result != Result::kOk) return {text.result, {}};
  // The buffer holds one byte more than its size, a closing NUL. For the empty entry size is 0 and
  // bytes[0] must still be readable.
  EXPECT_EQ(text.bytes[text.size], '\0');
  return {text.result, std::string(text.bytes.get(), text.size)};
}

TEST(ZipArchive, TheLargestTextEntryIsTheBook) {
  // A complete archive used as an entry of another: the reader must not descend into it, so its
  // inner.txt doesn't count and the result is kNoText.
  const std::string inner = MakeZip({{"inner.txt", "inside"}});
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    Result result;
    std::string text;
  };
  const Case cases[] = {
      {"one text", {{"book.txt", "本文"}}, Result::kOk, "本文"},
      {"stored", {{"book.txt", "plain", true}}, Result::kOk, "plain"},
      {"in a folder, any case", {{"aozora/BOOK.TXT", "text"}}, Result::kOk, "text"},
      {"the largest text",
       {{"small.txt", "ab"}, {"large.txt", "abcdef"}, {"huge.png", std::string(100, 'x')}},
       Result::kOk,
       "abcdef"},
      {"a Shift_JIS name", {{"\x95\xa8\x8c\xea.txt", "monogatari"}}, Result::kOk, "monogatari"},
      {"a name that climbs out",
       {{"../../escape.txt", "stays in memory"}},
       Result::kOk,
       "stays in memory"},
      {"an empty text", {{"empty.txt", ""}}, Result::kOk, ""},
      {"no text", {{"readme.md", "x"}, {"txt", "y"}, {"a.txt/", ""}}, Result::kNoText, ""},
      {"a zip inside the zip", {{"inner.zip", inner}}, Result::kNoText, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string zip = MakeZip(c.entries);
    ASSERT_FALSE(zip.empty());
    const Read read = ReadText(zip);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.text, c.text);
  }
}

TEST(ZipArchive, BrokenAndHostileArchivesAreRefused) {
  const std::string book(5000, 'a');
  const std::string good = MakeZip({{"book.txt", book}});
  ASSERT_FALSE(good.empty());
  // The unaltered archive has to read first; otherwise the refusals below could come from the zip
  // writer and not from the change made to each copy.
  ASSERT_EQ(ReadText(good).result, Result::kOk);
  struct Case {
    const char* name;
    std::string zip;
    Result result;
  };
  const Case cases[] = {
      {"0 bytes", "", Result::kBroken},
      {"only the first half", good.substr(0, good.size() / 2), Result::kBroken},
      {"without its last byte", good.substr(0, good.size() - 1), Result::kBroken},
      {"not a zip", "PK\3\4 is how it starts, and no more", Result::kBroken},
      {"claims more than it holds", testsupport::WithClaimedSize(good, 6000), Result::kBroken},
      {"claims less than it holds", testsupport::WithClaimedSize(good, 4000), Result::kBroken},
      {"claims past the limit", testsupport::WithClaimedSize(good, 0xF0000000u), Result::kTooLarge},
      {"encrypted", testsupport::WithEncryptionFlag(good), Result::kEncrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadText(c.zip).result, c.result);
  }
}

// A small archive that inflates far past what it may: refused, and no block larger than the
// limit is ever asked for, whatever the header says.
TEST(ZipArchive, AZipBombNeverGetsItsMemory) {
  // 16 MiB of zeros deflate to less than 64 KiB, the ratio this test depends on.
  const std::string bomb = MakeZip({{"bomb.txt", std::string(16 << 20, '\0')}});
  ASSERT_FALSE(bomb.empty());
  ASSERT_LT(bomb.size(), 64u << 10);
  // Set after the last ASSERT, so an early return can't leave the limit on for later tests. At 2
  // MiB it is above the 1 MiB read limit, so the first read must fail on its size and not on
  // memory.
  platform::SetAllocationLimitForTesting(2 << 20);
  EXPECT_EQ(ReadText(bomb, 1 << 20).result, Result::kTooLarge);
  // A header that lies small: reading stops one byte past what it claimed.
  EXPECT_EQ(ReadText(testsupport::WithClaimedSize(bomb, 1000)).result, Result::kBroken);
  // A header that lies large: the block it asks for is more than memory allows.
  EXPECT_EQ(ReadText(testsupport::WithClaimedSize(bomb, 100u << 20)).result, Result::kNoMemory);
  platform::SetAllocationLimitForTesting(0);
}

// Either sign is enough: BOOK.ZIP holding plain text counts, and so does a .txt starting with
// PK\3\4. A file named just "zip", or a folder ending in .zip, doesn't.
TEST(ZipArchive, ArchivesAreKnownByNameOrByTheirFirstBytes) {
  struct Case {
    const char16_t* path;
    std::string bytes;
    bool archive;
  };
  const Case cases[] = {
      {u"/b/book.zip", "", true},
      {u"/b/BOOK.ZIP", "text", true},
      {u"/b/book.txt", "PK\3\4...", true},
      {u"/b/book.txt", "PK text", false},
      {u"/b/zip", "", false},
      {u"/b.zip/book.txt", "text", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZipArchive::IsArchive(c.path, c.bytes.data(), c.bytes.size()), c.archive) << c.bytes;
  }
}

}  // namespace

namespace {

// An entry is found by its whole name, at the top or in a folder, and its size is held to the
// limit before it inflates, so a bomb stops at the header.
TEST(ZipArchive, AnEntryIsReadByName) {
  // xfig2.png is there to catch a bare suffix match: asking for fig2.png must fail, because a
  // shorter name matches only after a folder separator.
  const std::string zip = MakeZip({{"book.txt", "text"},
                                   {"pictures/fig1.png", "png bytes"},
                                   {"xfig2.png", "not fig2"},
                                   {"big.png", std::string(100000, 'z')}});
  auto archive = ZipArchive::Open(zip.data(), zip.size());
  ASSERT_TRUE(archive);
  struct Case {
    const char* name;
    Result result;
    std::string bytes;
  };
  const Case cases[] = {
      {"fig1.png", Result::kOk, "png bytes"},       {"pictures/fig1.png", Result::kOk, "png bytes"},
      {"fig2.png", Result::kNoText, ""},            {"ig1.png", Result::kNoText, ""},
      {"", Result::kNoText, ""},                    {"big.png", Result::kTooLarge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a limit of 1000, big.png at 100000 bytes is refused while the 9 bytes of fig1.png pass.
    const ZipArchive::Text entry = archive->ReadEntry(c.name, 1000);
    EXPECT_EQ(entry.result, c.result);
    if (entry.result == Result::kOk) {
      EXPECT_EQ(std::string(entry.bytes.get(), entry.size), c.bytes);
    }
  }
}

}  // namespace
