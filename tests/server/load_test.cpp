// targetshot-server-load against a real targetshot-server (its verifying workers as processes)
// over the test cluster: a few players playing real matches, every figure and check in its summary;
// the end's checks finding a board that was tampered with; and a clear line when no server answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "load/load.h"
#include "server/postgres_fixture.h"
#include "server/process_support.h"
#include "service/pg.h"
#include "targetshot-server-load/options.h"

// Checks the load generator at three levels: its command line and percentile arithmetic alone, its
// executable run as a child process, and load::RunLoad called in this process. ServerProcess
// supplies the other side for the two full runs: its constructor spawns the server on a fresh
// database and waits for a health answer, and its destructor stops it, so a test asserts up()
// before it plays. The child's JSON summary arrives through a pipe in RunLoad, while the
// in-process run returns a Summary and can change the database just before the final checks. The
// last test starts no server and expects a refusal.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using server_test::FreePort;
using server_test::ReadAll;

// targetshot-server with two verifying workers on a free port over a fresh database, stopped (and
// its workers with it) at the end. Every simulated player comes from 127.0.0.1, so the
// per-address limit is off; the per-token one stays.
class ServerProcess {
 public:
  ServerProcess() : database_(server_test::FreshDatabase()), port_(FreePort()) {
    // The process id in the name keeps test binaries that run side by side from writing to the
    // same file.
    out_ = fs::path(TS_BINARY_DIR) / ("load-test-server-" + std::to_string(getpid()) + ".out");
    std::vector<std::string> args = {TS_TARGETSHOT_SERVER_EXE,
                                     "--database",
                                     database_,
                                     "--listen",
                                     "127.0.0.1:" + std::to_string(port_),
                                     "--workers",
                                     "2",
                                     "--rate-per-address",
                                     "0"};
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn
    // has returned. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. Only the first open carries O_CREAT, so the
    // second one relies on the file being there already.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out_.c_str(), O_WRONLY | O_APPEND, 0644);
    // posix_spawn returns an error number, not -1. Setting pid_ to -1 makes the wait below end at
    // once and the destructor do nothing.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    httplib::Client client("127.0.0.1", port_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Any HTTP answer counts as up, whatever its status; only a failed request leaves the result
    // false. If 60 seconds pass without an answer, up_ stays false and the test's assertion prints
    // the server's output.
    while (pid_ > 0 && !(up_ = static_cast<bool>(client.Get("/v1/health"))) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    // SIGTERM goes to the server alone, which gets the chance to end its own workers before it
    // exits.
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has been
    // reaped. After 20 seconds SIGKILL follows, and the blocking waitpid then collects the child
    // so that no zombie stays.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove(out_, ec);
  }
  bool up() const { return up_; }
  int port() const { return port_; }
  const std::string& database() const { return database_; }
  // Reads the file anew on each call, so the text holds what the server had written by then.
  std::string output() const { return ReadAll(out_); }

 private:
  std::string database_;
  int port_;
  fs::path out_;
  // Stays above zero only after a successful spawn; the constructor's wait and the destructor both
  // test for that.
  pid_t pid_ = -1;
  bool up_ = false;
};

// Runs the load generator with args; its stdout, and its exit status in *status.
std::string RunLoad(const std::string& args, int* status) {
  // args reaches the shell unquoted, so a caller can pass several options and even a redirection
  // such as 2>&1. timeout ends a run that hangs after 240 seconds, with an exit status that is not
  // 0.
  const std::string line = "timeout 240 '" + std::string(TS_TARGETSHOT_SERVER_LOAD_EXE) + "' " + args;
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  // Here *status keeps the caller's value, which is why callers set it to -1 first: a pipe that
  // did not open cannot pass for success.
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the command and returns a wait status, not an exit code; an end by a signal
  // becomes -1.
  const int s = pclose(pipe);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

TEST(LoadOptions, EveryMistakeStopsWithOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string_view> args;
    // A fragment the error must contain, so the full wording can change without breaking the case.
    const char* says;
  };
  // Most server cases are near misses of a good URL: no scheme, the wrong scheme, no port, port 0,
  // a space in the host. A misspelt option must bring a suggestion.
  const Case cases[] = {
      {{"--server", "127.0.0.1:8090"}, "--server wants"},
      {{"--server", "https://127.0.0.1:8090"}, "--server wants"},
      {{"--server", "http://127.0.0.1"}, "--server wants"},
      {{"--server", "http://127.0.0.1:0"}, "--server wants"},
      {{"--server", "http://a b:80"}, "--server wants"},
      {{"--players", "0"}, "--players wants"},
      {{"--matches", "1.5"}, "--matches wants"},
      {{"--duration", "0"}, "--duration wants"},
      {{"--duration", "nan"}, "--duration wants"},
      {{"--matches", "2", "--duration", "10"}, "exclude each other"},
      {{"--bot", "lazy"}, "--bot wants"},
      {{"--processes", "0"}, "--processes wants"},
      {{"--player", "2"}, "did you mean --players?"},
      {{"--json=1"}, "--json takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const targetshot_server_load::ParseResult r = targetshot_server_load::ParseCommandLine(c.args);
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.error.rfind("targetshot-server-load: ", 0), 0u) << r.error;
  }
  // The slash after the port must be accepted and kept out of host and port, and a duration may be
  // a fraction.
  const std::vector<std::string_view> good = {"--server",   "http://localhost:9000/",
                                              "--players",  "7",
                                              "--duration", "2.5",
                                              "--bot",      "wild"};
  const targetshot_server_load::ParseResult r = targetshot_server_load::ParseCommandLine(good);
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->host, "localhost");
  EXPECT_EQ(r.options->port, 9000);
  EXPECT_EQ(r.options->players, 7);
  EXPECT_EQ(r.options->durationSeconds, 2.5);
  EXPECT_EQ(r.options->bot, sim::BotKind::Wild);
}

// Nearest rank takes the value at position ceil(p * n / 100) of the sorted list, with no
// interpolation. For 3 values p50 is position ceil(1.5) = 2 and p99 is ceil(2.97) = 3; an empty
// list gives 0.
TEST(LoadPercentiles, AreNearestRank) {
  std::vector<double> none;
  EXPECT_EQ(load::PercentilesOf(none).p99, 0);
  std::vector<double> hundred;
  // Filled from 100 down to 1, so picking by index without sorting would give wrong figures.
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const load::Percentiles p = load::PercentilesOf(hundred);
  EXPECT_EQ(p.p50, 50);
  EXPECT_EQ(p.p99, 99);
  EXPECT_EQ(p.max, 100);
  std::vector<double> three = {3, 1, 2};
  EXPECT_EQ(load::PercentilesOf(three).p50, 2);
  EXPECT_EQ(load::PercentilesOf(three).p99, 3);
}

TEST(Load, ThreePlayersPlayRealMatchesThatAllVerifyAndTheBoardsAgree) {
  const ServerProcess server;
  ASSERT_TRUE(server.up()) << server.output();
  int status = -1;
  const std::string out =
      RunLoad("--server http://127.0.0.1:" + std::to_string(server.port()) + " --players 3 --matches 1 --json",
              &status);
  // With exceptions off, bad JSON yields a discarded value, which is not an object; the next
  // assertion then prints the raw output.
  const nlohmann::json s = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(s.is_object()) << out;
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(s["ok"], true) << out;
  EXPECT_EQ(s["players"], 3);
  EXPECT_EQ(s["registered"], 3);
  EXPECT_EQ(s["matches"]["played"], 3);
  EXPECT_EQ(s["matches"]["unfinished"], 0);
  EXPECT_EQ(s["matches"]["submitted"], 3);
  // Compares the whole object, so a single verdict of another kind fails it too.
  EXPECT_EQ(s["verdicts"], (nlohmann::json{{"verified", 3}})) << out;
  EXPECT_EQ(s["errorAnswers"], 0) << out;
  EXPECT_TRUE(s["errorsByKind"].empty()) << out;
  EXPECT_EQ(s["verificationLag"]["count"], 3);
  EXPECT_GT(s["verificationLag"]["p50Ms"], 0);
  EXPECT_GE(s["verificationLag"]["p99Ms"], s["verificationLag"]["p50Ms"]);
  // A player with one match calls each of these endpoints exactly once, hence 3 requests for 3
  // players. A retry or a skipped step would change the count.
  for (const char* once : {"register", "name", "tournaments", "ticket", "result", "leaderboard", "replay"}) {
    SCOPED_TRACE(once);
    EXPECT_EQ(s["endpoints"][once]["requests"], 3) << out;
    EXPECT_EQ(s["endpoints"][once]["errors"], 0);
    EXPECT_GT(s["endpoints"][once]["perSecond"], 0);
  }
  EXPECT_GE(s["endpoints"]["match"]["requests"], 3) << "each player asks for its verdict until it shows";
  // Each player's one match is its row, on whichever board it played.
  EXPECT_EQ(s["check"]["rows"], 3) << out;
  EXPECT_EQ(s["check"]["foreignRows"], 0);
  EXPECT_EQ(s["check"]["players"], 3);
  EXPECT_TRUE(s["check"]["problems"].empty()) << out;
  EXPECT_EQ(server.output().find("worker stopped"), std::string::npos) << "no worker died: " << server.output();
}

// The same run in this process, with the board changed behind the players' backs before the end's
// checks: one player's verified score raised, another's verified result taken off the board.
TEST(Load, TheEndsChecksFindABoardThatIsNotThePlayersVerifiedResults) {
  const ServerProcess server;
  ASSERT_TRUE(server.up()) << server.output();
  load::LoadOptions o;
  o.port = server.port();
  o.players = 3;
  o.matches = 1;
  // The running executable here is the test binary, so the generator's own path has to be given.
  o.selfExe = TS_TARGETSHOT_SERVER_LOAD_EXE;
  // The hook captures server by reference and runs inside RunLoad below, while the server is still
  // up.
  o.beforeCheck = [&] {
    pg::Connection db(server.database());
    // The lowest and the highest id are different rows, since three matches make three results.
    // With ids 1, 2 and 3, row 1 gains 1000 points, row 3 is rejected and row 2 stays as it was.
    // Checking for one affected row proves that each change took hold.
    EXPECT_EQ(db.Run("raise", "UPDATE results SET replayed = replayed + 1000 WHERE id = (SELECT min(id) FROM results)")
                  .affected(),
              1);
    EXPECT_EQ(db.Run("hide",
                     "UPDATE results SET state = 'rejected', verdict = 'rejected' "
                     "WHERE id = (SELECT max(id) FROM results)")
                  .affected(),
              1);
  };
  const load::Summary s = load::RunLoad(o);
  EXPECT_FALSE(s.ok());
  // The verdicts were gathered before the hook ran, so the change does not show in them; only the
  // final checks can notice it.
  EXPECT_EQ(s.verdicts.at("verified"), 3) << "the players saw every match verified";
  EXPECT_EQ(s.errorAnswers, 0);
  std::string problems;
  for (const std::string& p : s.problems) problems += p + "\n";
  // This text belongs to the raised score and the next one to the rejected result, whose player no
  // longer has a row.
  EXPECT_NE(problems.find("not its best verified"), std::string::npos) << problems;
  EXPECT_NE(problems.find("sees it: null"), std::string::npos) << "the hidden one" << problems;
}

// The redirection joins both streams, so the message is found on either one, and counting newlines
// proves that nothing else was printed.
TEST(Load, NoServerIsOneClearLine) {
  int status = -1;
  const std::string out =
      RunLoad("--server http://127.0.0.1:" + std::to_string(FreePort()) + " --players 1 2>&1", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out.rfind("targetshot-server-load: no server answers at http://127.0.0.1:", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

}  // namespace
