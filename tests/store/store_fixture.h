// A fixture that makes small estimate files in a temporary directory, with
// one-line verbs so each case reads as a short story:
//   Append(Item(1)); Commit(); CorruptByte(4, 'x'); EXPECT_EQ(Reopen(), 49);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

using Bytes = std::vector<uint8_t>;

// A 400-byte item whose tag (int32 at 16) tells it apart; `assembly` goes to
// the assembly index at 346.
inline Bytes Item(int32_t tag, int16_t assembly = 0, int16_t type = kTypeItem) {
  Bytes b(kItemSize, 0);
  RecordHeader rh{};
  rh.size = kItemSize;
  rh.recordType = type;
  rh.recordClass = kClassItem;
  std::memcpy(b.data(), &rh, sizeof rh);
  std::memcpy(b.data() + 16, &tag, 4);
  std::memcpy(b.data() + kItemAssemblyIndexOffset, &assembly, 2);
  return b;
}

inline int32_t TagOf(const uint8_t* item) {
  int32_t t;
  std::memcpy(&t, item + 16, 4);
  return t;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    StoreOpenSlotsSet(-1);
    path_ = dir_.File("job.est");
    blocksAtStart_ = MemLiveBlocks();
    ASSERT_EQ(Create(), kDone);
  }
  void TearDown() override {
    Close();
    StoreOpenSlotsSet(-1);
    EXPECT_EQ(MemLiveBlocks(), blocksAtStart_) << "blocks leaked";
  }

  Code Create() { return EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_); }
  Code Open(int flags = 0, unsigned style = OF_READWRITE) { return EstFileOpen(path_.c_str(), flags, style, &h_); }
  void Close(bool commit = false) {
    if (h_) {
      EXPECT_LT(EstFileClose(h_, commit), kFirstMessage);
    }
    h_ = nullptr;
  }
  // Closes with a commit and opens the file again.
  Code Reopen(int flags = 0) {
    Close(true);
    return Open(flags);
  }
  Code Commit() { return EstFileCommit(h_); }

  // Appends one item to `table` (0: every table of type 16); returns its index or -1.
  int32_t Append(const Bytes& rec, int16_t table = kTableLists, int16_t type = kTypeItem) {
    int32_t first = -1;
    Code c = RecordsAppend(h_, table, type, 1, rec.data(), rec.size(), &first);
    EXPECT_EQ(c, kDone);
    return first;
  }
  void AppendTags(int from, int to, int16_t table = kTableLists) {
    std::vector<uint8_t> all;
    for (int t = from; t < to; ++t) {
      Bytes b = Item(t);
      all.insert(all.end(), b.begin(), b.end());
    }
    int32_t first = -1;
    ASSERT_EQ(RecordsAppend(h_, table, kTypeItem, to - from, all.data(), kItemSize, &first), kDone);
  }
  int32_t Tag(int32_t index, int16_t table = kTableLists) {
    uint8_t b[kItemSize];
    if (RecordRead(h_, table, kTypeItem, index, b, sizeof b) != kDone) return -1;
    return TagOf(b);
  }
  std::vector<int32_t> Tags(int16_t table = kTableLists) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < TableCount(h_, table, kTypeItem); ++i) v.push_back(Tag(i, table));
    return v;
  }

  // Raw file surgery (the handle must be closed).
  Bytes FileBytes() {
    std::ifstream f(path_, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  void FileBytesSet(const Bytes& b) {
    std::ofstream f(path_, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void CorruptByte(size_t offset, uint8_t value) {
    Bytes b = FileBytes();
    ASSERT_LT(offset, b.size());
    b[offset] = value;
    FileBytesSet(b);
  }
  template <typename T>
  void Poke(size_t offset, T value) {
    Bytes b = FileBytes();
    ASSERT_LE(offset + sizeof value, b.size());
    std::memcpy(b.data() + offset, &value, sizeof value);
    FileBytesSet(b);
  }
  template <typename T>
  T Peek(size_t offset) {
    Bytes b = FileBytes();
    T v{};
    if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
  }
  void TruncateBy(size_t n) {
    Bytes b = FileBytes();
    b.resize(b.size() > n ? b.size() - n : 0);
    FileBytesSet(b);
  }
  // The directory as stored on disk.
  FileHeader DiskHeader() {
    FileHeader hd{};
    Bytes b = FileBytes();
    if (b.size() >= sizeof hd) std::memcpy(&hd, b.data(), sizeof hd);
    return hd;
  }
  // The checker's verdict, with its detail on failure.
  Code Check(std::string* why = nullptr) {
    char detail[300];
    Code c = EstFileCheck(path_.c_str(), detail, sizeof detail);
    if (why) *why = detail;
    return c;
  }

  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  long blocksAtStart_ = 0;
};

#define EXPECT_CHECK_CLEAN()            \
  do {                                  \
    std::string why_;                   \
    EXPECT_EQ(Check(&why_), 0) << why_; \
  } while (0)
