/*
 * Checks the message table against the list of message codes, then the calls that look a text up,
 * copy it into a buffer and fill in its arguments. The table and the code list must cover the same
 * ids, which is checked in both directions. The out-of-memory messages stand apart: lookup finds
 * no entry for them, yet formatting still produces their text.
 */
#include "platform/os/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(StringTable, SortedAndWithinLimits) {
  ASSERT_GT(kStringTableCount, 0u);
  for (size_t i = 0; i < kStringTableCount; ++i) {
    const StringEntry& e = kStringTable[i];
    if (i > 0) {
      // Strictly rising ids also rule out duplicates.
      EXPECT_LT(kStringTable[i - 1].id, e.id);
    }
    EXPECT_EQ(std::strlen(e.text), e.length) << e.id;
    // 299 characters and the terminating null fill such a buffer exactly.
    EXPECT_LE(e.length, 299) << e.id;  // loaded texts go into 300-byte buffers
    EXPECT_GT(e.length, 0) << e.id;
  }
}

// Every message the code can name has its text, and every text has a name.
TEST(StringTable, EveryNamedMessageHasAText) {
  std::set<unsigned> named;
  for (Code id : kAllMessageIds) {
    EXPECT_NE(StringFind(id), nullptr) << "message " << id << " has no text";
    EXPECT_GE(id, 16) << id;
    // insert reports false for an id already in the set, which exposes a code listed twice.
    EXPECT_TRUE(named.insert(id).second) << "message " << id << " is named twice";
  }
  for (size_t i = 0; i < kStringTableCount; ++i)
    EXPECT_TRUE(named.count(kStringTable[i].id)) << "string " << kStringTable[i].id << " has no name";
  EXPECT_EQ(MessageOutOfMemoryText(kOutOfMemory)[0], 'T');
  for (Code oom : {kOutOfMemory, kOutOfMemoryMarkups, kOutOfMemoryTotals, kOutOfMemorySummarize, kOutOfMemoryLists,
                   kOutOfMemoryAssembly})
    EXPECT_EQ(StringFind(oom), nullptr) << "out-of-memory texts stay in the code";
}

TEST(StringTable, KnownTexts) {
  EXPECT_STREQ(StringFind(kMsgFileNotExist), "The file %s does not exist. Do you want to create it?");
  EXPECT_STREQ(StringFind(629), "Formula Codes must be non-zero numbers.");
  EXPECT_STREQ(StringFind(661), "Could not write the formula \"%s\" to the database");
  EXPECT_STREQ(StringFind(255), "DB error");
  EXPECT_STREQ(StringFind(256), "DB error: database not opened\n%s");
  EXPECT_STREQ(StringFind(309), "DB error: option is not implemented in this version\n%s");
  EXPECT_STREQ(StringFind(320), "DB System: no more space on file\n%s");
  EXPECT_STREQ(StringFind(347), "DB System: %s");
  EXPECT_STREQ(StringFind(365), "DB System: %s");
  // 310 lies in a gap of the numbering: lookup must give null, not a neighbouring text.
  EXPECT_EQ(StringFind(310), nullptr);
}

TEST(StringTable, LoadAndFormat) {
  char buf[300];
  EXPECT_EQ(LoadString(629, buf, sizeof buf), 39);
  // A size of 7 leaves room for six characters and the null; the result counts the characters
  // copied, not the full 39.
  EXPECT_EQ(LoadString(629, buf, 7), 6);
  EXPECT_STREQ(buf, "Formul");
  // An unknown id returns 0 and also clears the old text from the buffer.
  EXPECT_EQ(LoadString(9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");

  MessageFormat(buf, sizeof buf, kMsgFileNotExist, "JOB.EST");
  EXPECT_STREQ(buf, "The file JOB.EST does not exist. Do you want to create it?");
  // With no text to format, the id itself is printed.
  MessageFormat(buf, sizeof buf, 9999);
  EXPECT_STREQ(buf, "Error 9999");
  // This text has no placeholder, so the extra argument changes nothing.
  MessageFormat(buf, sizeof buf, kOutOfMemory, "ignored");
  EXPECT_STREQ(
      buf, "There is not enough memory to complete the operation.\nPlease close another application and try again.");
  MessageFormat(buf, sizeof buf, 661);  // a missing argument prints nothing
  EXPECT_STREQ(buf, "Could not write the formula \"\" to the database");
}

}  // namespace
