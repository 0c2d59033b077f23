// The server side of the tests: the throwaway cluster that the CTest fixture
// "pg" starts (tests/support/pg_cluster.sh), and a fresh schema of its own
// for each database a test makes.
//
// Run outside ctest, the first use starts a cluster of the process's own and
// stops it at exit. Only when the server programs are absent is there none;
// the callers then skip with the reason.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace pgtest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

inline std::string& OwnState() {
  static std::string state;
  return state;
}

inline void OwnClusterStop() {
  std::string cmd = std::string(TARVIK_PG_CLUSTER) + " stop '" + OwnState() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "the test cluster did not stop\n");
}

// The state directory of the running cluster, or "" with *why.
inline std::string State(std::string* why) {
  static std::string state, reason;
  static bool done = false;
  if (done) {
    *why = reason;
    return state;
  }
  done = true;
  std::string shared = TARVIK_PG_STATE;
  if (!ReadFile(shared + "/url").empty()) return state = shared;
  if (!ReadFile(shared + "/absent").empty()) {
    *why = reason = ReadFile(shared + "/absent");
    return state;
  }
  static TempDir own;
  OwnState() = own.path();
  std::string cmd = std::string(TARVIK_PG_CLUSTER) + " start '" + OwnState() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    *why = reason = "the test cluster did not start";
    return state;
  }
  if (!ReadFile(OwnState() + "/absent").empty()) {
    *why = reason = ReadFile(OwnState() + "/absent");
    return state;
  }
  std::atexit(OwnClusterStop);
  return state = OwnState();
}

}  // namespace pgtest

// The cluster's base connection string (its postgres database), or "" and
// *why.
inline std::string PgTestUrl(std::string* why) {
  std::string state = pgtest::State(why);
  return state.empty() ? std::string() : pgtest::ReadFile(state + "/url");
}

// Runs one statement of the test's own on the cluster; true when it worked.
inline bool PgTestExec(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(c, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
    PQclear(r);
  }
  PQfinish(c);
  return ok;
}

// A new empty schema on the cluster: the connection string whose search path
// names it, or "" and *why.
inline std::string PgTestDatabase(std::string* why) {
  std::string url = PgTestUrl(why);
  if (url.empty()) return url;
  static int counter = 0;
  std::string schema = "t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  if (!PgTestExec(url, "CREATE SCHEMA " + schema)) {
    *why = "the test cluster refused a new schema";
    return "";
  }
  return url + "?options=-csearch_path%3D" + schema;
}
