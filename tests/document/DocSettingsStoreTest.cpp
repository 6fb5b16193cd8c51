/*
 * Checks the fixed-size binary record that holds a book's settings, and the store functions that
 * write and read it. The record tests encode a sample, overwrite single words at known offsets,
 * and decode the result, which shows the layout, the range each field is held to and the records
 * that are refused. The store tests go through the registry instead, where one save writes the
 * book's record, "DefaultVal" and "ResumeFile" together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ReaderFixture.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"

namespace {

using testsupport::ReaderFixture;

// Copies the bytes out instead of casting the pointer, which would break the aliasing rules. The
// offset must leave four bytes in the record.
std::int32_t Word(const DocSettingsRecord& r, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, r.data() + offset, 4);  // the test machine is little-endian, as the record
  return v;
}

// Changes a word after encoding, so a test can hold values that never passed through the encoder.
void SetWord(DocSettingsRecord& r, std::size_t offset, std::int32_t v) {
  std::memcpy(r.data() + offset, &v, 4);
}

// Every value set here lies inside the range decoding allows, or the round trip would not give it
// back. The numbers the tests later expect to become 0 are not 0 here, so a 0 has to come from the
// decoder.
DocSettings Sample() {
  DocSettings s;
  s.m_nFontSize = 20;
  s.m_nRubySize = 10;
  s.m_nLineSpacing = 12;
  s.m_bShowRuby = 1;
  s.m_nRubyGap = 2;
  s.m_nTopLine = 345;
  s.m_nLayout = 4;
  s.m_nDocType = 2;
  s.m_nKinsokuArea = 3;
  s.m_bBold = 1;
  s.m_strFontFace = u"IPAゴシック";
  return s;
}

// Compares field by field so that a failure names the field. A setting added to the record needs a
// line here and a value in Sample before the round trip can say anything about it.
void ExpectSame(const DocSettings& a, const DocSettings& b) {
  EXPECT_EQ(a.m_nFontSize, b.m_nFontSize);
  EXPECT_EQ(a.m_nRubySize, b.m_nRubySize);
  EXPECT_EQ(a.m_nLineSpacing, b.m_nLineSpacing);
  EXPECT_EQ(a.m_bShowRuby, b.m_bShowRuby);
  EXPECT_EQ(a.m_nRubyGap, b.m_nRubyGap);
  EXPECT_EQ(a.m_nTopLine, b.m_nTopLine);
  EXPECT_EQ(a.m_nLayout, b.m_nLayout);
  EXPECT_EQ(a.m_nDocType, b.m_nDocType);
  EXPECT_EQ(a.m_nKinsokuArea, b.m_nKinsokuArea);
  EXPECT_EQ(a.m_bBold, b.m_bBold);
  EXPECT_EQ(a.m_strFontFace, b.m_strFontFace);
}

TEST(DocSettingsRecord, LayoutOfAWrittenRecord) {
  const DocSettingsRecord r = EncodeDocSettings(Sample());
  // Fifteen words fill offsets 0 to 56. The word at 36 is the bold flag, the one at 40 marks that
  // a face is present, and those at 44 and 48 are the place index and check, -1 when unset. The
  // face starts at 60 with room for 64 units of two bytes, which ends the record at 188.
  const std::int32_t fields[] = {20, 10, 12, 1, 2, 345, 4, 2, 3, 1, 200, -1, -1, -1, -1};
  for (std::size_t k = 0; k < std::size(fields); ++k) EXPECT_EQ(Word(r, 4 * k), fields[k]) << k;
  const std::u16string face = u"IPAゴシック";
  for (std::size_t k = 0; k < face.size(); ++k)
    EXPECT_EQ(r[60 + 2 * k] | (r[61 + 2 * k] << 8), face[k]);
  // The face has seven units, so its terminating NUL is the two bytes at 74 and 75.
  EXPECT_EQ(r[60 + 2 * face.size()], 0);
  EXPECT_EQ(r[61 + 2 * face.size()], 0);
}

TEST(DocSettingsRecord, RoundTripKeepsEveryFieldAndAKinsokuAreaOfThree) {
  const DocSettingsRecord r = EncodeDocSettings(Sample());
  const auto back = DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY);
  ASSERT_TRUE(back);
  ExpectSame(*back, Sample());
}

TEST(DocSettingsRecord, FaceNamesAreCutToSixtyThreeAndReadToSixtyFour) {
  DocSettings s = Sample();
  // Eighty units are more than the field holds; the encoder keeps 63 so that a NUL fits in the
  // last place.
  s.m_strFontFace = std::u16string(80, u'字');
  DocSettingsRecord r = EncodeDocSettings(s);
  EXPECT_EQ(DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY)->m_strFontFace,
            std::u16string(63, u'字'));
  // Byte 126 of the field is the low half of unit 63, the last one. Its high half is already 0, so
  // the unit becomes 'Z'.
  r[60 + 126] = 'Z';  // no NUL within the field: all 64 units are the name
  EXPECT_EQ(DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY)->m_strFontFace,
            std::u16string(63, u'字') + u"Z");
}

TEST(DocSettingsRecord, OutOfRangeFieldsBecomeZero) {
  struct Case {
    std::size_t offset;
    std::int32_t stored;
    int DocSettings::*field;
    int expected;
  };
  // These fields fall back to 0 and not to the nearest limit: layout 6 reads as 0 although 5 is
  // allowed. The highest values accepted are 5 for the layout, and 3 for both the document type
  // and the kinsoku area. The bold flag takes only 0 or 1, so -1 turns it off.
  const Case cases[] = {
      {24, 6, &DocSettings::m_nLayout, 0},      {24, -1, &DocSettings::m_nLayout, 0},
      {24, 5, &DocSettings::m_nLayout, 5},      {28, 3, &DocSettings::m_nDocType, 3},
      {28, 4, &DocSettings::m_nDocType, 0},     {28, -1, &DocSettings::m_nDocType, 0},
      {32, 4, &DocSettings::m_nKinsokuArea, 0}, {32, -1, &DocSettings::m_nKinsokuArea, 0},
      {32, 3, &DocSettings::m_nKinsokuArea, 3}, {36, 2, &DocSettings::m_bBold, 0},
      {36, -1, &DocSettings::m_bBold, 0},
  };
  for (const Case& c : cases) {
    DocSettingsRecord r = EncodeDocSettings(Sample());
    SetWord(r, c.offset, c.stored);
    const auto s = DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s).*c.field, c.expected) << "offset " << c.offset << " value " << c.stored;
  }
}

// Every field of a damaged record reads back inside the range the rest of the program can work
// with, or the record is missing.
void ExpectHeldToRanges(const DocSettings& s) {
  // The limits come from the field table itself, so a range changed there is followed here without
  // an edit.
  for (const DocSettingsField& f : kDocSettingsFields) {
    // A field whose outside values are kept reads back as stored, so there is no limit to compare
    // it with.
    if (f.outside == OutOfRange::Kept) continue;
    EXPECT_GE(s.*f.field, f.low) << "offset " << f.offset;
    EXPECT_LE(s.*f.field, f.high) << "offset " << f.offset;
  }
}

TEST(DocSettingsRecord, DamagedWordsAreHeldToTheirRanges) {
  struct Case {
    std::size_t offset;
    std::int32_t stored;
    int DocSettings::*field;
    int expected;
  };
  // These fields move to the nearest limit instead of 0: a font size of 5 becomes 6, and a huge
  // one becomes 24. The top line has a lower limit only, so INT32_MAX passes through; whether it
  // fits the book is settled when the book is loaded.
  const Case cases[] = {
      {0, 5, &DocSettings::m_nFontSize, 6},
      {0, INT32_MAX, &DocSettings::m_nFontSize, 24},
      {4, INT32_MIN, &DocSettings::m_nRubySize, 5},
      {4, INT32_MAX, &DocSettings::m_nRubySize, 12},
      {8, INT32_MAX, &DocSettings::m_nLineSpacing, 24},
      {8, -3, &DocSettings::m_nLineSpacing, 0},
      // A flag is on for any value but 0, as it was always read, and is stored back as 1.
      {12, 2, &DocSettings::m_bShowRuby, 1},
      {12, -1, &DocSettings::m_bShowRuby, 1},
      {12, 0, &DocSettings::m_bShowRuby, 0},
      {16, -1, &DocSettings::m_nRubyGap, 0},
      {16, INT32_MAX, &DocSettings::m_nRubyGap, 3},
      {20, -1, &DocSettings::m_nTopLine, 0},
      {20, INT32_MIN, &DocSettings::m_nTopLine, 0},
      {20, INT32_MAX, &DocSettings::m_nTopLine, INT32_MAX},
      {44, INT32_MIN, &DocSettings::m_nPlaceIndex, -1},
      {44, 77, &DocSettings::m_nPlaceIndex, 77},
      // Below -1 a check is the book file's size (-2 an empty file's), and reads back as stored.
      {48, -2, &DocSettings::m_nPlaceCheck, -2},
      {48, INT32_MIN, &DocSettings::m_nPlaceCheck, INT32_MIN},
  };
  for (const Case& c : cases) {
    DocSettingsRecord r = EncodeDocSettings(Sample());
    SetWord(r, c.offset, c.stored);
    const auto s = DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s).*c.field, c.expected) << "offset " << c.offset << " value " << c.stored;
  }
  // Every word at once at each of the values a damaged record holds most often.
  for (std::int32_t stored : {INT32_MIN, INT32_MAX, -1, 0}) {
    DocSettingsRecord r{};
    for (std::size_t offset = 0; offset < 60; offset += 4) SetWord(r, offset, stored);
    // Decoding may refuse the record, which is also a good result. INT32_MIN, -1 and 0 are refused
    // for their font size, so of the four only INT32_MAX reaches the range check.
    if (const auto s = DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY)) {
      SCOPED_TRACE(stored);
      ExpectHeldToRanges(*s);
    }
  }
}

// The fuzzer's record: sizes whose sum overflowed the line pitch.
TEST(DocSettingsRecord, TheFuzzersLinePitchOverflowIsHeld) {
  const std::string bytes =
      testsupport::ReadBytes(TANZAKU_SOURCE_DIR "/tests/fixtures/fuzz/record-line-pitch-overflow");
  // Makes sure a whole record follows the first byte, so the pointer step below stays inside the
  // data.
  ASSERT_GE(bytes.size(), 1u + kDocSettingsRecordSize);
  // The fuzzer's first byte picks the value's type (3, binary); the record follows.
  const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1;
  const auto s = DecodeDocSettings(record, bytes.size() - 1, platform::REG_BINARY);
  ASSERT_TRUE(s);
  ExpectHeldToRanges(*s);
}

TEST(DocSettingsRecord, NoFaceMarkerGivesTheDefaultFace) {
  DocSettingsRecord r = EncodeDocSettings(Sample());
  // Offset 40 is the face marker. The name's bytes stay in the record both times, so the marker
  // alone decides between them and the default.
  SetWord(r, 40, -1);
  EXPECT_EQ(DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY)->m_strFontFace,
            u"ＭＳ ゴシック");
  SetWord(r, 40, 0);  // any marker but -1 means the record holds a face
  EXPECT_EQ(DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY)->m_strFontFace,
            u"IPAゴシック");
}

TEST(DocSettingsRecord, UnusableRecordsAreMissing) {
  const DocSettingsRecord good = EncodeDocSettings(Sample());
  // The same good bytes are refused for being one byte short, and then for each wrong type.
  EXPECT_FALSE(DecodeDocSettings(good.data(), 187, platform::REG_BINARY));
  EXPECT_FALSE(DecodeDocSettings(good.data(), 188, platform::REG_SZ));
  EXPECT_FALSE(DecodeDocSettings(good.data(), 188, platform::REG_DWORD));
  // The stored numbers are judged before any range is applied: 14 with -14 has no line pitch left
  // and is refused, although holding the spacing to 0 would have made it usable. Only the last
  // pair is accepted.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {// font size, line spacing
                                                         {0, 8},
                                                         {-14, 8},
                                                         {14, -14},
                                                         {14, -20},
                                                         {INT32_MAX, INT32_MAX}};
  for (const auto& [fontSize, spacing] : sizes) {
    DocSettingsRecord r = good;
    SetWord(r, 0, fontSize);
    SetWord(r, 8, spacing);
    // The sum is taken in 64 bits because INT32_MAX twice would overflow an int.
    const bool usable = fontSize > 0 && std::int64_t(fontSize) + spacing > 0;
    EXPECT_EQ(DecodeDocSettings(r.data(), r.size(), platform::REG_BINARY).has_value(), usable)
        << fontSize << " " << spacing;
  }
}

// A suite of its own, because googletest does not allow TEST and TEST_F under one suite name.
class DocSettingsStoreTest : public ReaderFixture {};

TEST_F(DocSettingsStoreTest, SavingWritesRecordDefaultAndResumeFile) {
  // The settings are written twice, under the book's path and as "DefaultVal"; the last argument
  // becomes "ResumeFile".
  StoreDocSettings(u"/books/a.txt", Sample(), u"/books/a.txt");
  ExpectSame(*ReadDocSettings(u"/books/a.txt"), Sample());
  ExpectSame(*ReadDocSettings(u"DefaultVal"), Sample());
  EXPECT_EQ(settings::ReadString(settings::kResumeFile), u"/books/a.txt");

  StoreDocSettings(u"", DocSettings{}, u"");  // the program ended without a document
  // The empty path is stored like any other name, and "DefaultVal" is replaced too, so the font
  // size goes from 20 back to the built-in 14.
  EXPECT_TRUE(ReadDocSettings(u""));
  EXPECT_EQ(ReadDocSettings(u"DefaultVal")->m_nFontSize, 14);
  EXPECT_EQ(settings::ReadString(settings::kResumeFile), u"");
}

TEST_F(DocSettingsStoreTest, StoredValuesThatAreNotRecordsAreMissing) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  const DocSettingsRecord good = EncodeDocSettings(Sample());
  std::vector<std::uint8_t> longer(good.begin(), good.end());
  // One byte too many, 189, makes the value missing; it is not read as a record with something
  // after it.
  longer.push_back(0);
  key->SetValue(u"long", platform::REG_BINARY, longer.data(), longer.size());
  key->SetValue(u"short", platform::REG_BINARY, good.data(), 100);
  // The size is right here and only the type is wrong.
  key->SetValue(u"string", platform::REG_SZ, good.data(), good.size());
  for (const char16_t* name : {u"long", u"short", u"string", u"absent"})
    EXPECT_FALSE(ReadDocSettings(name)) << platform::Utf16ToUtf8(name);
}

}  // namespace

namespace {

// The record, "DefaultVal" and "ResumeFile" go together: a write failing on any of them keeps all
// three as they were.
TEST_F(DocSettingsStoreTest, AFailedSaveKeepsRecordDefaultAndResumeFileTogether) {
  DocSettings old = Sample();
  StoreDocSettings(u"/book.txt", old, u"/book.txt");
  DocSettings changed = Sample();
  // The save below differs from the stored state in the settings and in the resume path, so a
  // partly written save would show in at least one of the three checks.
  changed.m_nTopLine = 999;
  changed.m_nFontSize = 9;
  // Each pass makes a different one of the three writes fail.
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    platform::Registry::FailWriteForTesting(failing);
    // Keeps what the failing save prints out of the test's output; the text itself is not checked.
    testing::internal::CaptureStderr();
    StoreDocSettings(u"/book.txt", changed, u"/other.txt");
    testing::internal::GetCapturedStderr();
    // Switched off before the checks, so the failure set up for one pass cannot reach the next.
    platform::Registry::FailWriteForTesting(0);
    ExpectSame(*ReadDocSettings(u"/book.txt"), old);
    ExpectSame(*ReadDocSettings(u"DefaultVal"), old);
    EXPECT_EQ(settings::ReadString(settings::kResumeFile), u"/book.txt");
  }
}

}  // namespace
