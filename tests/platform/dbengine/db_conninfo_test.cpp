// The connection-string reader: what the client library is given for a name,
// and what it refuses.
#include "platform/dbengine/db_conninfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The keywords and values read, "key=value" blank-separated, without the
// ones added to every name (keepalives, timeout, application name, options).
std::string Read(const char* name, DbConnResult* result = nullptr) {
  static DbConnInfo info;
  DbConnResult r = DbConnRead(name, &info);
  if (result) *result = r;
  std::string out;
  for (int i = 0; i < info.count; ++i) {
    std::string key = info.keys[i];
    if (key.rfind("keepalives", 0) == 0 || key == "connect_timeout" || key == "application_name") continue;
    if (key == "options") {
      std::string v = info.values[i];
      v = v.substr(0, v.find("-c tcp_keepalives_idle"));
      if (v.empty()) continue;
      out += (out.empty() ? "" : " ") + key + "=" + v.substr(0, v.size() - 1);
      continue;
    }
    out += (out.empty() ? "" : " ") + key + "=" + info.values[i];
  }
  return out;
}

TEST(DbConnInfo, NamesReadIntoKeywords) {
  struct Case {
    const char* name;
    const char* read;
  } cases[] = {
      {"postgresql://estimator@127.0.0.1:5432/costs", "user=estimator host=127.0.0.1 port=5432 dbname=costs"},
      {"postgres://localhost/costs", "host=localhost dbname=costs"},
      {"POSTGRESQL:///costs", "dbname=costs"},
      {"postgresql://%2Fvar%2Frun%2Fdb/costs", "host=/var/run/db dbname=costs"},
      {"postgresql://[::1]:6432/costs", "host=::1 port=6432 dbname=costs"},
      {"postgresql://est%40office@dbhost/costs", "user=est@office host=dbhost dbname=costs sslmode=verify-full"},
      {"postgresql://a,b:6432/costs", "host=a,b port=,6432 dbname=costs sslmode=verify-full"},
      {"postgresql://dbhost/costs?sslmode=require", "host=dbhost dbname=costs sslmode=require"},
      {"postgresql://dbhost/costs?service=office", "host=dbhost dbname=costs service=office"},
      {"postgresql://127.0.0.1,dbhost/costs", "host=127.0.0.1,dbhost dbname=costs sslmode=verify-full"},
      {"postgresql://localhost/costs?hostaddr=10.1.2.3",
       "host=localhost dbname=costs hostaddr=10.1.2.3 sslmode=verify-full"},
      {"postgresql:///costs?options=-csearch_path%3Doffice", "dbname=costs options=-csearch_path=office"},
  };
  for (const Case& c : cases) {
    DbConnResult r;
    EXPECT_EQ(Read(c.name, &r), c.read) << c.name;
    EXPECT_EQ(r, kDbConnOkay) << c.name;
  }
}

TEST(DbConnInfo, RefusesPasswordsAndWhatIsNotWellFormed) {
  struct Case {
    std::string name;
    DbConnResult expected;
  } cases[] = {
      {"postgresql://estimator:secret@dbhost/costs", kDbConnPassword},
      {"postgresql://estimator:@dbhost/costs", kDbConnPassword},
      {"postgresql://dbhost/costs?password=secret", kDbConnPassword},
      {"postgresql://dbhost/costs?sslpassword=secret", kDbConnPassword},
      {"postgresql://dbhost/costs?pass%77ord=secret", kDbConnPassword},
      {"costs", kDbConnNotServer},
      {"DB\\DBASE", kDbConnNotServer},
      {"postgresql://dbhost/costs?nosuch=1", kDbConnBad},
      {"postgresql://dbhost/costs?sslmode=a&sslmode=b", kDbConnBad},
      {"postgresql://dbhost/costs?sslmode", kDbConnBad},
      {"postgresql://dbhost/costs?sslmode=a&", kDbConnBad},
      {"postgresql://dbhost/co%2", kDbConnBad},
      {"postgresql://dbhost/co%0Ast", kDbConnBad},
      {"postgresql://dbhost:0/costs", kDbConnBad},
      {"postgresql://dbhost:99999/costs", kDbConnBad},
      {"postgresql://[::1/costs", kDbConnBad},
      {"postgresql://a@b@dbhost/costs", kDbConnBad},
      {"postgresql://dbhost/costs?user=a&user=b", kDbConnBad},
      {"postgresql://" + std::string(3000, 'a'), kDbConnTooLong},
  };
  for (const Case& c : cases) {
    static DbConnInfo info;
    EXPECT_EQ(DbConnRead(c.name.c_str(), &info), c.expected) << c.name.substr(0, 60);
    EXPECT_EQ(info.count, 0) << c.name.substr(0, 60);
  }
}

TEST(DbConnInfo, EveryNameGetsKeepalivesOnBothEnds) {
  static DbConnInfo info;
  ASSERT_EQ(DbConnRead("postgresql://dbhost/costs?options=-csearch_path%3Doffice&keepalives_idle=7", &info),
            kDbConnOkay);
  EXPECT_STREQ(DbConnValue(&info, "keepalives"), "1");
  EXPECT_STREQ(DbConnValue(&info, "keepalives_idle"), "7") << "what the name gives stays";
  EXPECT_STREQ(DbConnValue(&info, "keepalives_count"), "4");
  EXPECT_STREQ(DbConnValue(&info, "options"),
               "-csearch_path=office -c tcp_keepalives_idle=20 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=4 "
               "-c synchronous_commit=on");
  EXPECT_FALSE(info.local);
}

TEST(DbConnInfo, DisplayNamesNameNoUserAndNoOptions) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"postgresql://estimator@dbhost:5432/costs?sslkey=/home/e/k", "costs on dbhost"},
      {"postgresql:///costs", "costs on the local server"},
      {"postgresql://%2Fvar%2Frun/costs", "costs on the local server"},
      {"postgresql://a,b/costs", "costs on a"},
      {"postgresql://dbhost", "the default database on dbhost"},
      {"postgresql://?service=office", "service office"},
      {"postgresql://estimator:secret@dbhost/costs", "a server database"},
  };
  for (const Case& c : cases) {
    char shown[64];
    DbConnDisplayName(c.name, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown) << c.name;
  }
  char tiny[6];
  EXPECT_EQ(DbConnDisplayName("postgresql://dbhost/costs", tiny, sizeof tiny), 5u);
  EXPECT_STREQ(tiny, "costs");
}

}  // namespace
