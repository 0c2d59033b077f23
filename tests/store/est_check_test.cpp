// The structural check against files damaged on purpose, one rule a row.
#include "store/est_check.h"

#include "store/store_fixture.h"

namespace {

// The fixture file: items in (2,16) at directory entry 0, 3 records.
struct Layout {
  FileHeader header;
  int32_t chunk;         // chunk of (2,16)
  int32_t firstRecord;   // offset of item 0
  int32_t secondRecord;  // offset of item 1
};

class EstCheckTest;

struct Damage {
  const char* name;
  void (*apply)(EstCheckTest* t, const Layout& l);
  const char* detail;  // part of the checker's description
};

class EstCheckTest : public StoreTest, public ::testing::WithParamInterface<Damage> {
 public:
  template <typename T>
  void Set(size_t offset, T v) {
    Poke<T>(offset, v);
  }
  // Copies 16 bytes within the file.
  void Copy16(size_t to, size_t from) {
    Bytes b = FileBytes();
    std::memcpy(b.data() + to, b.data() + from, 16);
    FileBytesSet(b);
  }
};

void Entry0(EstCheckTest* t, size_t field, int32_t v) { t->Set<int32_t>(48 + field, v); }

const Damage kDamages[] = {
    {"ChunkMisaligned", [](EstCheckTest* t, const Layout& l) { Entry0(t, 12, l.chunk + 16); }, "chunk offset"},
    {"ChunkBeyondFile", [](EstCheckTest* t, const Layout&) { Entry0(t, 12, 1 << 24); }, "chunk offset"},
    {"CountAbove496", [](EstCheckTest* t, const Layout&) { Entry0(t, 0, 497); }, "count 497"},
    {"ChunkOfAnotherTable", [](EstCheckTest* t, const Layout& l) { t->Set<int16_t>(l.chunk + 8, 7); }, "header says"},
    {"ChunkCountBehindEntry", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.chunk + 16, 2); },
     "header count 2, directory count 3"},
    {"StraySlotAfterCount", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.chunk + 64 + 4 * 10, 5200); },
     "unused slot 10"},
    {"ZeroOffset", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.chunk + 64, 0); }, "offset 0"},
    {"RecordBeyondFile", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.chunk + 64, 1 << 24); },
     "outside the file"},
    {"RecordMisaligned", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.chunk + 64, l.firstRecord + 8); },
     "size"},
    {"RecordOfAnotherType", [](EstCheckTest* t, const Layout& l) { t->Set<int16_t>(l.firstRecord + 8, 20); },
     "has type 20"},
    {"RecordOfWrongSize", [](EstCheckTest* t, const Layout& l) { t->Set<int32_t>(l.firstRecord, 416); }, "needs 400"},
    {"RecordsOverlap",
     [](EstCheckTest* t, const Layout& l) {
       // Item 1 claims to start inside item 0.
       t->Set<int32_t>(l.chunk + 64 + 4, l.firstRecord + 16);
       t->Copy16(l.firstRecord + 16, l.secondRecord);
     },
     "overlap"},
    {"EntryBehindTheEnd",
     [](EstCheckTest* t, const Layout&) {
       // Entry 1 goes free (chunk offset 0) while entry 2 still holds a table.
       t->Set<int32_t>(48 + 20 + 12, 0);
     },
     "behind the end"},
    {"SharedChunk",
     [](EstCheckTest* t, const Layout& l) {
       t->Set<int32_t>(48 + 20 * 3 + 12, l.chunk);  // a free entry
     },
     "share chunk"},
    {"HeaderPointerSlot", [](EstCheckTest* t, const Layout&) { t->Set<int32_t>(20, 1); }, "bytes 20..23"},
    {"InformationBlockType", [](EstCheckTest* t, const Layout&) { t->Set<int16_t>(4096 + 8, 2); }, "information block"},
};

TEST_P(EstCheckTest, FindsTheDamage) {
  AppendTags(0, 3);
  ASSERT_EQ(TableEnsure(h_, 2, 20), kDone);
  ASSERT_EQ(TableEnsure(h_, 2, 21), kDone);
  ASSERT_EQ(TableDrop(h_, 2, 21), kDone);  // leaves a free entry with its chunk at 2
  ASSERT_EQ(TableEnsure(h_, 2, 64), kDone);
  ASSERT_EQ(TableEnsure(h_, 2, 65), kDone);
  ASSERT_EQ(TableDrop(h_, 2, 65), kDone);  // a free entry with a chunk at 3
  Close(true);
  ASSERT_EQ(Check(), kDone);
  Layout l{};
  l.header = DiskHeader();
  ASSERT_EQ(l.header.dir[0].tableId, 2);
  ASSERT_EQ(l.header.dir[0].recordType, 16);
  ASSERT_NE(l.header.dir[3].chunkOffset, 0);
  l.chunk = l.header.dir[0].chunkOffset;
  l.firstRecord = Peek<int32_t>(l.chunk + 64);
  l.secondRecord = Peek<int32_t>(l.chunk + 68);
  GetParam().apply(this, l);
  std::string why;
  Code c = Check(&why);
  EXPECT_GE(c, kFirstMessage);
  EXPECT_NE(why.find(GetParam().detail), std::string::npos) << why;
  // The engine never crashes on it either: it opens or refuses, and reads give codes.
  if (Open() == kDone) {
    uint8_t b[kItemSize];
    for (int32_t i = 0; i < 4; ++i) (void)RecordRead(h_, 2, 16, i, b, sizeof b);
    Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, EstCheckTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
