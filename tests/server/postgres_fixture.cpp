#include "server/postgres_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "service/pg.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

std::string g_url;
fs::path g_dir;

std::string Script() { return std::string(TS_SOURCE_DIR) + "/tools/server/postgres.sh"; }

// Runs the script with a bound on its time; its stdout.
std::string RunScript(const std::string& command, int* status) {
  const std::string line =
      "TS_PG_FAST=1 timeout 120 bash '" + Script() + "' " + command + " '" + g_dir.string() + "' 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  if (!pipe) {
    *status = -1;
    return out;
  }
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  *status = pclose(pipe);
  return out;
}

// Clusters of test runs that died before stopping theirs (the folder names a process that is gone)
// are stopped and removed, so they do not pile up.
void SweepStale() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(TS_BINARY_DIR, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = "server-test-db-";
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::exists("/proc/" + pid)) continue;
    const fs::path saved = g_dir;
    g_dir = entry.path();
    int status = 0;
    RunScript("stop", &status);
    g_dir = saved;
    fs::remove_all(entry.path(), ec);
  }
}

class Cluster : public ::testing::Environment {
 public:
  void SetUp() override {
    SweepStale();
    g_dir = fs::path(TS_BINARY_DIR) / ("server-test-db-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    int status = 0;
    std::string out = RunScript("start", &status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
      // The cluster's user (postgres, under root) cannot reach the build folder: a folder of the
      // system's temporary space instead.
      fs::remove_all(g_dir, ec);
      std::string pattern = (fs::temp_directory_path() / "targetshot-server-test-XXXXXX").string();
      if (mkdtemp(pattern.data())) {
        // Open to pass through; the cluster's own folder inside is its user's alone.
        fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, ec);
        g_dir = fs::path(pattern) / "db";
        out = RunScript("start", &status);
      }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    if (status != 0 || out.rfind("postgresql://", 0) != 0) {
      ADD_FAILURE() << "the test cluster did not start: " << out;
      return;
    }
    g_url = out;
  }
  void TearDown() override {
    int status = 0;
    const std::string out = RunScript("stop", &status);
    EXPECT_EQ(status, 0) << out;
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    if (g_dir.filename() == "db") fs::remove(g_dir.parent_path(), ec);
  }
};

const ::testing::Environment* const g_cluster = ::testing::AddGlobalTestEnvironment(new Cluster);

}  // namespace

const std::string& ClusterUrl() {
  if (g_url.empty()) ADD_FAILURE() << "no test cluster";
  return g_url;
}

std::string FreshDatabase() {
  static std::atomic<int> next{0};
  const std::string url = ClusterUrl();
  if (url.empty()) return url;
  const std::string name = "test_" + std::to_string(++next);
  pg::Connection admin(url);
  // A name cannot be a statement parameter; this one is made here, not taken from outside.
  admin.Run("drop_" + name, "DROP DATABASE IF EXISTS " + name);
  admin.Run("create_" + name, "CREATE DATABASE " + name);
  const size_t slash = url.find("/targetshot?");
  return url.substr(0, slash) + "/" + name + url.substr(slash + std::string("/targetshot").size());
}

}  // namespace server_test
