// Crash safety. A long random series of appends, writes, deletes and drops
// runs again and again; each time the file layer stops it at the next write:
//  - cut: that write and every later one never happen (a killed process:
//    every earlier write is on disk);
//  - power: the machine loses power there (every write since the last
//    commit is lost).
// Each resulting file must open, check clean and hold every change committed
// before; the interrupted change is either wholly there or not at all (in
// between, a record may be listed twice, never one missing).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/os/file_fault.h"
#include "platform/os/file_impl.h"
#include "store/store_fixture.h"
#include "store/store_hooks.h"

namespace {

constexpr int16_t kSort = 96;  // a sort table by SortKey(tag): items go in at their sorted places

int32_t SortKeyOf(int32_t tag) { return tag % 97; }

int CompareKeys(void*, EstFileHandle*, const TableSort*, const uint8_t* a, const uint8_t* b, Code*) {
  return SortKeyOf(TagOf(a)) - SortKeyOf(TagOf(b));
}
constexpr int16_t kMarkups = 20;

struct Model {
  std::vector<int32_t> items;    // tags of (2,16)
  std::vector<int32_t> sorted;   // tags of (96,16)
  std::vector<int32_t> markups;  // tags of (2,20); empty and absent alike
  std::map<int32_t, int32_t> values;
};

enum OpKind { kAppendOne, kAppendMany, kWrite, kDelete, kMarkupAdd, kMarkupDrop, kCommit, kMarkupDelete, kBulk };

struct Op {
  OpKind kind;
  int32_t n;  // count, index or value
};

std::vector<Op> Series(unsigned seed, int length) {
  std::mt19937 rng(seed);
  std::vector<Op> ops;
  for (int i = 0; i < length; ++i) {
    int r = static_cast<int>(rng() % 100);
    Op op{};
    if (r < 20)
      op = {kAppendOne, 1};
    else if (r < 30)
      op = {kAppendMany, static_cast<int32_t>(50 + rng() % 300)};
    else if (r < 50)
      op = {kWrite, static_cast<int32_t>(rng())};
    else if (r < 70)
      op = {kDelete, static_cast<int32_t>(rng())};
    else if (r < 82)
      op = {kMarkupAdd, 1};
    else if (r < 85)
      op = {kMarkupDrop, 0};
    else if (r < 92)
      op = {kCommit, 0};
    else
      op = {kMarkupDelete, static_cast<int32_t>(rng())};
    ops.push_back(op);
  }
  return ops;
}

// Bulk sessions between single operations: each appends items (the item and
// sort tables grow), deletes an item and a markup (their tables shrink) and
// adds markups, all flushed together at its end.
std::vector<Op> BulkSeries(unsigned seed, int length) {
  std::mt19937 rng(seed);
  std::vector<Op> ops;
  for (int i = 0; i < length; ++i) {
    int r = static_cast<int>(rng() % 100);
    if (r < 40)
      ops.push_back({kBulk, static_cast<int32_t>(rng())});
    else if (r < 60)
      ops.push_back({kMarkupAdd, 1});
    else if (r < 75)
      ops.push_back({kDelete, static_cast<int32_t>(rng())});
    else if (r < 90)
      ops.push_back({kAppendMany, static_cast<int32_t>(20 + rng() % 200)});
    else
      ops.push_back({kWrite, static_cast<int32_t>(rng())});
  }
  return ops;
}

Bytes Markup(int32_t tag) {
  Bytes b(88, 0);
  std::memcpy(b.data() + 16, &tag, 4);
  return b;
}

class CrashTest : public StoreTest {
 protected:
  void TearDown() override {
    FileFaultRemove();
    StoreTest::TearDown();
  }

  // Applies `op` to the file (when `h` is given) and to `m`. Gives the file's
  // code; *commits tells whether the operation committed the file.
  Code Apply(EstFileHandle* h, const Op& op, Model& m, int32_t& nextTag, bool* commits = nullptr) {
    Code c = kDone;
    bool committed = op.kind != kWrite;
    switch (op.kind) {
      case kAppendOne:
      case kAppendMany: {
        Bytes all;
        std::vector<int32_t> tags;
        for (int i = 0; i < op.n; ++i) {
          Bytes b = Item(nextTag);
          tags.push_back(nextTag++);
          all.insert(all.end(), b.begin(), b.end());
        }
        int32_t first = 0;
        if (h) c = RecordsAppend(h, 0, kTypeItem, op.n, all.data(), kItemSize, &first);
        m.items.insert(m.items.end(), tags.begin(), tags.end());
        for (int32_t t : tags) {
          auto at = std::upper_bound(m.sorted.begin(), m.sorted.end(), t,
                                     [](int32_t x, int32_t y) { return SortKeyOf(x) < SortKeyOf(y); });
          m.sorted.insert(at, t);
        }
        for (int32_t t : tags) m.values[t] = 0;
        break;
      }
      case kWrite: {
        if (m.items.empty()) break;  // nothing written
        int32_t i = static_cast<int32_t>(static_cast<uint32_t>(op.n) % m.items.size());
        Bytes b = Item(m.items[i]);
        int32_t value = op.n | 1;
        std::memcpy(b.data() + 20, &value, 4);
        if (h) c = RecordWrite(h, kTableLists, kTypeItem, i, b.data(), b.size());
        m.values[m.items[i]] = value;
        break;
      }
      case kDelete: {
        committed = !m.items.empty();
        if (m.items.empty()) break;
        int32_t i = static_cast<int32_t>(static_cast<uint32_t>(op.n) % m.items.size());
        if (h) c = RecordDelete(h, kTableLists, kTypeItem, i);
        int32_t tag = m.items[i];
        m.items.erase(m.items.begin() + i);
        m.sorted.erase(std::find(m.sorted.begin(), m.sorted.end(), tag));
        break;
      }
      case kMarkupAdd: {
        Bytes b = Markup(nextTag);
        int32_t first = 0;
        if (h) c = RecordsAppend(h, kTableLists, kMarkups, 1, b.data(), b.size(), &first);
        m.markups.push_back(nextTag++);
        break;
      }
      case kMarkupDelete: {
        committed = !m.markups.empty();
        if (m.markups.empty()) break;
        int32_t i = static_cast<int32_t>(static_cast<uint32_t>(op.n) % m.markups.size());
        if (h) c = RecordDelete(h, kTableLists, kMarkups, i);
        m.markups.erase(m.markups.begin() + i);
        break;
      }
      case kMarkupDrop:
        committed = h && TableExists(h, kTableLists, kMarkups);
        if (h) c = TableDrop(h, kTableLists, kMarkups);
        m.markups.clear();
        break;
      case kCommit:
        if (h) c = EstFileCommit(h);
        break;
      case kBulk: {
        if (h) EstFileBulkBegin(h);
        uint32_t r = static_cast<uint32_t>(op.n);
        Code step = Apply(h, Op{kAppendMany, static_cast<int32_t>(1 + r % 400)}, m, nextTag);
        if (step == kDone && !m.items.empty()) step = Apply(h, Op{kDelete, static_cast<int32_t>(r / 7)}, m, nextTag);
        if (step == kDone && !m.markups.empty())
          step = Apply(h, Op{kMarkupDelete, static_cast<int32_t>(r / 11)}, m, nextTag);
        for (uint32_t k = 0; k < 1 + r % 3 && step == kDone; ++k) step = Apply(h, Op{kMarkupAdd, 1}, m, nextTag);
        c = h ? EstFileBulkEnd(h) : kDone;
        if (c == kDone) c = step;
        break;
      }
    }
    if (commits) *commits = committed;
    return c;
  }

  std::vector<int32_t> ListOf(int16_t table, int16_t type) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < TableCount(h_, table, type); ++i) {
      int32_t tag = -1;
      EXPECT_EQ(RecordReadPart(h_, table, type, i, &tag, 16, 4), kDone) << table << "," << type << " #" << i;
      v.push_back(tag);
    }
    return v;
  }

  static std::vector<int32_t> FirstOccurrences(const std::vector<int32_t>& v) {
    std::vector<int32_t> out;
    std::set<int32_t> seen;
    for (int32_t x : v)
      if (seen.insert(x).second) out.push_back(x);
    return out;
  }

  // After a power loss the list on disk is the one before or the one after the
  // interrupted change (a record may be listed twice on the way). After a cut
  // an append or a paste may be partly there: what before and after agree on
  // is listed, and nothing else than what either lists. Where the list must
  // keep an order (`ordered`), it is before or after exactly.
  void ExpectBetween(const std::vector<int32_t>& disk, const std::vector<int32_t>& before,
                     const std::vector<int32_t>& after, bool ordered, const char* what) {
    std::vector<int32_t> seen = FirstOccurrences(disk);
    if (ordered) {
      EXPECT_TRUE(seen == before || seen == after)
          << what << ": " << disk.size() << " listed, before " << before.size() << ", after " << after.size();
      return;
    }
    std::set<int32_t> on(disk.begin(), disk.end()), b(before.begin(), before.end()), a(after.begin(), after.end());
    for (int32_t x : b)
      if (a.count(x)) {
        EXPECT_TRUE(on.count(x)) << what << ": " << x << " is missing";
      }
    for (int32_t x : on) EXPECT_TRUE(b.count(x) || a.count(x)) << what << ": " << x << " is foreign";
  }

  // Runs the series until write `failAt` (never when -1). Returns the number of
  // writes the layer saw, or -1 when the series was stopped and verified.
  long RunSeries(const std::vector<Op>& ops, long failAt, bool cut) { return RunSeriesOf(ops, failAt, cut); }

  long RunSeriesOf(const std::vector<Op>& ops, long failAt, bool cut) {
    Close();
    std::remove(path_.c_str());
    EXPECT_EQ(Create(), kDone);
    g_hookItemsCompare.Set(CompareKeys);
    TableSort sort{};
    sort.keyCount = 1;
    EXPECT_EQ(TableSortSet(h_, kSort, kTypeItem, sort), kDone);
    Close(true);
    FileFaultPlan plan;
    plan.failWriteAt = failAt;
    plan.sticky = true;  // nothing after the cut reaches the disk
    FileFaultInstall(plan);
    EXPECT_EQ(Open(), kDone);
    Model durable, now;
    std::map<int32_t, std::set<int32_t>> seenValues;  // values since the last commit, by tag
    int32_t nextTag = 1;
    for (const Op& op : ops) {
      Model after = now;
      int32_t tagAfter = nextTag;
      int32_t nextTagBefore = nextTag;
      Apply(nullptr, op, after, tagAfter);
      bool commits = false;
      Code c = Apply(h_, op, now, nextTag, &commits);
      if (std::getenv("CRASH_TRACE"))
        std::fprintf(stderr, "op %d n %d -> %u (writes %ld)\n", op.kind, op.n, c, FileFaultCountsGet().writes);
      if (c != kDone) {
        if (!cut) FileFaultPowerLoss();
        (void)EstFileClose(h_, false);
        h_ = nullptr;
        FileFaultRemove();
        // A table may leave its slot during a bulk session and be flushed
        // then: the session's changes can be partly durable.
        if (op.kind == kBulk) {
          // Whatever the session appended may be listed, even when it deleted it again.
          for (int32_t t = nextTagBefore; t < tagAfter; ++t) {
            after.items.push_back(t);
            after.sorted.push_back(t);
            after.markups.push_back(t);
          }
        }
        Verify(durable, after, seenValues, cut || op.kind == kBulk, op.kind == kBulk);
        return -1;
      }
      for (auto& [tag, v] : now.values) seenValues[tag].insert(v);
      // A committing operation makes everything before it durable.
      if (commits) {
        durable = now;
        seenValues.clear();
        for (auto& [tag, v] : now.values) seenValues[tag].insert(v);
      }
    }
    long writes = FileFaultCountsGet().writes;
    Close(true);
    FileFaultRemove();
    return writes;
  }

  void Verify(const Model& before, const Model& after, std::map<int32_t, std::set<int32_t>>& values, bool cut,
              bool bulk = false) {
    std::string why;
    ASSERT_EQ(Check(&why), kDone) << why;
    ASSERT_EQ(Open(), kDone);
    // A sort table flagged out of date is rebuilt before its next use; any
    // other must be in order.
    uint16_t flags = 0;
    ASSERT_EQ(TableFlagsGet(h_, kSort, kTypeItem, &flags), kDone);
    ExpectBetween(ListOf(kTableLists, kTypeItem), before.items, after.items, !cut, "items");
    ExpectBetween(ListOf(kSort, kTypeItem), before.sorted, after.sorted, !bulk && !(flags & kTableFlagOutOfDate),
                  "sort table");
    ExpectBetween(ListOf(kTableLists, kMarkups), before.markups, after.markups, !cut, "markups");
    for (auto& [tag, v] : after.values) values[tag].insert(v);
    for (int32_t i = 0; i < TableCount(h_, kTableLists, kTypeItem); ++i) {
      uint8_t b[kItemSize];
      ASSERT_EQ(RecordRead(h_, kTableLists, kTypeItem, i, b, sizeof b), kDone);
      int32_t value;
      std::memcpy(&value, b + 20, 4);
      EXPECT_TRUE(values[TagOf(b)].count(value)) << "item " << TagOf(b) << " holds " << value;
    }
    // The file goes on working.
    Bytes more = Item(999999);
    int32_t first = 0;
    EXPECT_EQ(RecordsAppend(h_, 0, kTypeItem, 1, more.data(), more.size(), &first), kDone);
    if (TableCount(h_, kTableLists, kTypeItem) > 1) {
      EXPECT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 0), kDone);
    }
    Close(true);
    ASSERT_EQ(Check(&why), kDone) << why;
  }

  void EveryWrite(unsigned seed, int length, bool cut) { EveryWriteOf(Series(seed, length), seed, cut); }

  void EveryWriteOf(const std::vector<Op>& ops, unsigned seed, bool cut) {
    long writes = RunSeries(ops, -1, cut);
    ASSERT_GT(writes, 0);
    for (long n = 0; n < writes && !HasFatalFailure(); ++n) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (cut ? " cut" : " power loss") << " at write " << n);
      EXPECT_EQ(RunSeries(ops, n, cut), -1);
      if (HasFailure()) break;
    }
    std::printf("seed %u: %ld writes\n", seed, writes);
  }
};

TEST_F(CrashTest, CutAtEveryWrite) {
  for (unsigned seed : {1u, 2u}) EveryWrite(seed, 40, true);
}

TEST_F(CrashTest, PowerLossAtEveryWrite) {
  for (unsigned seed : {3u, 4u}) EveryWrite(seed, 40, false);
}

TEST_F(CrashTest, BulkSessionsCutAtEveryWrite) { EveryWriteOf(BulkSeries(5, 8), 5, true); }

TEST_F(CrashTest, BulkSessionsPowerLossAtEveryWrite) { EveryWriteOf(BulkSeries(6, 8), 6, false); }

// The end of a bulk session flushes every changed table with two commits,
// however many tables changed (here four, growing and shrinking; a delete
// flushes what is pending before it).
TEST_F(CrashTest, BulkEndCommitsTwiceForAllTables) {
  AppendTags(0, 40);
  Bytes markup = Markup(1), set(144, 0);
  int32_t first = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(RecordsAppend(h_, kTableLists, kTypeMarkup, 1, markup.data(), markup.size(), &first), kDone);
    ASSERT_EQ(RecordsAppend(h_, kTableLists, kTypeMarkupSet, 1, set.data(), set.size(), &first), kDone);
  }
  Close(true);
  StoreOpenSlotsSet(kOpenSlotsExtraMax);  // every table keeps its slot: no flush before the end
  FileFaultInstall(FileFaultPlan{});
  ASSERT_EQ(Open(), kDone);
  StoreOpenSlotsSet(-1);
  EstFileBulkBegin(h_);
  ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeItem, 3), kDone);
  ASSERT_EQ(RecordDelete(h_, kTableLists, kTypeMarkup, 0), kDone);
  AppendTags(40, 45);
  ASSERT_EQ(RecordsAppend(h_, kTableLists, kTypeMarkupSet, 1, set.data(), set.size(), &first), kDone);
  long before = FileFaultCountsGet().commits;
  ASSERT_EQ(EstFileBulkEnd(h_), kDone);
  EXPECT_EQ(FileFaultCountsGet().commits - before, 2);
  Close(true);
  FileFaultRemove();
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeItem), 44);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeMarkup), 2);
  EXPECT_EQ(TableCount(h_, kTableLists, kTypeMarkupSet), 4);
}

// One append makes its record durable, then its index: two commits.
TEST_F(CrashTest, OneAppendCommitsTwice) {
  AppendTags(0, 1);
  Close(true);
  FileFaultInstall(FileFaultPlan{});
  ASSERT_EQ(Open(), kDone);
  AppendTags(1, 2);
  EXPECT_EQ(FileFaultCountsGet().commits, 2);
}

// A file layer that models the other way a disk may lose power: writes in
// place over committed bytes survive, but what was appended since the last
// commit is gone (its blocks were never allocated on disk). Commit number
// `failAt` fails without syncing, as the machine dies there.
struct AppendLoss {
  static inline long failAt = -1;
  static inline long commits = 0;
  static inline int64_t committedLength = 0;
  static FileStatus Commit(OsFile* f) {
    if (commits++ == failAt) return kFileIoError;
    FileStatus st = FileOpsPosix()->commit(f);
    if (st == kFileOk) (void)FileOpsPosix()->size(f, &committedLength);
    return st;
  }
  static FileStatus Open(const char* path, unsigned style, OsFile** out);
  static const FileOps* Ops() {
    static FileOps ops = [] {
      FileOps o = *FileOpsPosix();
      o.open = Open;
      o.commit = Commit;
      return o;
    }();
    return &ops;
  }
};

FileStatus AppendLoss::Open(const char* path, unsigned style, OsFile** out) {
  FileStatus st = FileOpsPosix()->open(path, style, out);
  if (st == kFileOk && *out) (*out)->ops = Ops();  // later calls of this handle come here
  return st;
}

// Why one append takes two commits: a disk that keeps the header written in
// place but loses the record appended behind it would leave the directory
// listing a record that is not there. Failing each commit of an append in
// turn and then losing the appended bytes leaves a sound file with every
// committed record (with one commit before the header, the first case
// leaves a header that lists beyond the end of the file).
TEST_F(CrashTest, LostAppendsNeverLeaveTheHeaderListingThem) {
  AppendTags(0, 3);
  Close(true);
  for (long fail = 0; fail < 2; ++fail) {
    SCOPED_TRACE(testing::Message() << "commit " << fail << " fails");
    AppendLoss::failAt = fail;
    AppendLoss::commits = 0;
    FileOpsSet(AppendLoss::Ops());
    ASSERT_EQ(Open(), kDone);
    AppendLoss::committedLength = static_cast<int64_t>(FileBytes().size());
    Bytes one = Item(100 + static_cast<int32_t>(fail));
    int32_t first = 0;
    Code c = RecordsAppend(h_, kTableLists, kTypeItem, 1, one.data(), one.size(), &first);
    (void)EstFileClose(h_, false);
    h_ = nullptr;
    FileOpsSet(nullptr);
    Bytes b = FileBytes();
    b.resize(static_cast<size_t>(AppendLoss::committedLength));
    FileBytesSet(b);
    std::string why;
    ASSERT_EQ(Check(&why), kDone) << why << " (append gave " << c << ")";
    ASSERT_EQ(Open(), kDone);
    std::vector<int32_t> tags = Tags();
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(tags.begin(), tags.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    Close(true);
  }
}

// A real process killed at a random moment while it appends and deletes.
TEST_F(CrashTest, SigkillWhileAppending) {
  Close(true);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    EstFileHandle* h = nullptr;
    if (EstFileOpen(path_.c_str(), 0, OF_READWRITE, &h) != kDone) _exit(1);
    for (int32_t tag = 1;; ++tag) {
      Bytes b = Item(tag);
      int32_t first = 0;
      if (RecordsAppend(h, 0, kTypeItem, 1, b.data(), b.size(), &first) != kDone) _exit(2);
      if (tag % 7 == 0 && RecordDelete(h, kTableLists, kTypeItem, 0) != kDone) _exit(3);
      // Reported only once committed.
      if (write(fds[1], &tag, sizeof tag) != sizeof tag) _exit(4);
    }
  }
  close(fds[1]);
  int32_t last = 0;
  std::mt19937 rng(7);
  long wanted = 200 + static_cast<long>(rng() % 300);
  for (long i = 0; i < wanted; ++i)
    if (read(fds[0], &last, sizeof last) != sizeof last) break;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // What the writer committed before it died, including reports not read yet.
  for (int32_t tag; read(fds[0], &tag, sizeof tag) == sizeof tag;) last = tag;
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
  EXPECT_CHECK_CLEAN();
  ASSERT_EQ(Open(), kDone);
  // Every committed change is there; the one under way may be there too (a
  // record listed twice on the way counts once).
  std::vector<int32_t> committed;
  for (int32_t t = 1; t <= last; ++t) {
    committed.push_back(t);
    if (t % 7 == 0) committed.erase(committed.begin());
  }
  std::vector<int32_t> appended = committed;
  appended.push_back(last + 1);
  std::vector<int32_t> appendedAndDeleted(appended.begin() + 1, appended.end());
  std::vector<int32_t> tags = FirstOccurrences(Tags());
  EXPECT_TRUE(tags == committed || tags == appended || ((last + 1) % 7 == 0 && tags == appendedAndDeleted))
      << tags.size() << " listed after " << last << " committed appends";
}

}  // namespace
