// targetshot-server as it is run: its command line, its worker processes verifying a real match
// submitted over HTTP, and a clean stop of the API and every worker on SIGTERM.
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
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/replay.h"
#include "server/input.h"
#include "server/postgres_fixture.h"
#include "server/process_support.h"
#include "server/verify.h"
#include "sim/match.h"
#include "targetshot-server/options.h"
#include "tournament_local/local_service.h"

// Covers the server's command line as a plain function, then its whole life as a process. The
// second test is one chain in which each step needs the one before: the health answer, a player's
// token, a ticket, a match played locally from the ticket's seeds, its submission, the verdict and
// the leaderboard. The replay is computed twice, here by the simulator and there by a worker, and
// both must reach the same score. At the end SIGTERM goes to the parent only, and ChildrenOf
// counts processes through /proc, which ties the test to Linux.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using server_test::FreePort;
using server_test::ReadAll;

TEST(ServerOptions, EveryMistakeStopsWithOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string_view> args;
    const char* says;
  };
  // Each row spoils one thing and keeps the rest valid, so the error can only come from that
  // option. A tournament is five fields split by commas: name, level, none or cash, hours and
  // attempts. The rows try a missing field, an unknown word, an empty name and a period of zero;
  // the last one uses the name Cup twice.
  const Case cases[] = {
      {{}, "--database is needed"},
      {{"--database", "x", "--listen", "localhost:80"}, "--listen wants"},
      {{"--database", "x", "--listen", "127.0.0.1:0"}, "--listen wants"},
      {{"--database", "x", "--listen", "127.0.0.256:80"}, "--listen wants"},
      {{"--database", "x", "--workers", "-1"}, "--workers wants"},
      {{"--database", "x", "--workers", "257"}, "--workers wants"},
      {{"--database", "x", "--worker", "--workers", "2"}, "--worker is a worker itself"},
      {{"--database", "x", "--threds", "2"}, "did you mean --threads?"},
      {{"--database", "x", "--ticket-minutes", "0"}, "--ticket-minutes wants"},
      {{"--database", "x", "--tournament", "Cup,10,none,24"}, "--tournament wants"},
      {{"--database", "x", "--tournament", "Cup,10,maybe,24,5"}, "--tournament wants"},
      {{"--database", "x", "--tournament", ",10,none,24,5"}, "--tournament wants"},
      {{"--database", "x", "--tournament", "Cup,10,none,0,5"}, "--tournament wants"},
      {{"--database", "x", "--tournament", "Cup,10,none,24,5", "--tournament", "Cup,11,cash,1,5"},
       "--tournament wants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const targetshot_server::ParseResult r = targetshot_server::ParseCommandLine(c.args);
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // Position 0 makes rfind a prefix test: the message has to begin with the program's name.
    EXPECT_EQ(r.error.rfind("targetshot-server: ", 0), 0u) << r.error;
  }
  // Mixes both ways to give a value, after an equals sign and as the next argument. Zero workers
  // is a valid choice, unlike -1 above.
  const std::vector<std::string_view> good = {"--database", "postgresql://x", "--listen=10.0.0.1:9000", "--workers",
                                              "0",          "--tournament",   "Sim Cup,12,cash,1.5,3"};
  const targetshot_server::ParseResult r = targetshot_server::ParseCommandLine(good);
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->listenHost, "10.0.0.1");
  EXPECT_EQ(r.options->listenPort, 9000);
  EXPECT_EQ(r.options->workers, 0);
  ASSERT_EQ(r.options->lineUp.size(), 1u);
  EXPECT_EQ(r.options->lineUp[0].name, "Sim Cup");
  EXPECT_EQ(r.options->lineUp[0].level, 12);
  EXPECT_TRUE(r.options->lineUp[0].cash);
  // The period is given in hours and kept in seconds: 1.5 * 3600 = 5400.
  EXPECT_EQ(r.options->lineUp[0].periodSeconds, 5400);
  EXPECT_EQ(r.options->lineUp[0].attemptsPerPeriod, 3);
}

// Processes whose parent is pid.
int ChildrenOf(pid_t pid) {
  // Entries of /proc that are not processes have no readable stat line and are skipped, as is a
  // process that ends during the walk. One that has exited but was not yet reaped still counts.
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The line reads pid, name in parentheses, state, parent. The name may itself hold spaces and
    // parentheses, so parsing starts after the last one. From "42 (a) b) S 7" the rest is "S 7",
    // which gives parent 7; splitting at the first parenthesis would misread it.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    n += parent == pid;
  }
  return n;
}

TEST(ServerProcess, ItsWorkersVerifyASubmittedMatchAndSigtermStopsThemAll) {
  const std::string database = server_test::FreshDatabase();
  ASSERT_FALSE(database.empty());
  const int port = FreePort();
  const fs::path out = fs::path(TS_BINARY_DIR) / ("server-process-" + std::to_string(getpid()) + ".out");
  // Removes the output file however the test ends, since a failed ASSERT returns from the middle
  // of the function.
  struct Removed {
    fs::path path;
    ~Removed() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } removed{out};
  std::vector<std::string> args = {TS_TARGETSHOT_SERVER_EXE, "--database", database, "--listen",
                                   "127.0.0.1:" + std::to_string(port)};
  // Gives the fresh database a single tournament, which the requests below address as number 1.
  for (const char* more : {"--workers", "2", "--tournament", "Sim Cup,10,none,24,10"}) args.push_back(more);
  // The pointers refer to the strings in args, so args must not grow or go away before the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Creates and empties the file; the open for stderr after it has no O_CREAT and needs the file
  // to exist.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_APPEND, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10, 0);
  // One deadline covers both the start and the verification: a server that takes 10 seconds to
  // come up leaves 50 for the rest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool up = false;
  // A request that fails to connect gives a false result, so the loop tries again every 20
  // milliseconds until there is an answer of any status.
  while (!(up = static_cast<bool>(client.Get("/v1/health"))) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(up) << ReadAll(out);
  EXPECT_NE(ReadAll(out).find("serving http://127.0.0.1:" + std::to_string(port) + " with 2 verifying worker(s)"),
            std::string::npos)
      << ReadAll(out);

  const nlohmann::json player = nlohmann::json::parse(client.Post("/v1/players", "", "application/json")->body);
  const std::string token = player["token"];
  const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
  // The ticket is asked for with the build of the verifier linked into this test, the same code
  // base that plays the match below.
  const auto ticket = client.Post("/v1/tournaments/1/tickets", auth,
                                  nlohmann::json{{"build", server::VerifierBuild()}}.dump(), "application/json");
  ASSERT_TRUE(ticket);
  ASSERT_EQ(ticket->status, 201) << ticket->body;
  const nlohmann::json t = nlohmann::json::parse(ticket->body);

  // The simulator's tournament is "Sim Cup", the server's one tournament here.
  sim::SimOptions o;
  // The seeds arrive as strings and are parsed as unsigned 64-bit numbers. Together with the level
  // they decide the match, so the simulator must use exactly the ticket's values for the worker's
  // replay to agree.
  o.tournamentSeed = std::stoull(t["seed"].get<std::string>());
  o.engineSeed = std::stoull(t["engineSeed"].get<std::string>());
  o.level = t["level"];
  std::vector<uint8_t> bytes;
  int32_t score = 0;
  {
    sim::Simulator simulator(o);
    score = simulator.PlayMatch().score;
    // The recorder holds a last replay only after PlayMatch has run. It is encoded into bytes here
    // because the simulator ends with this block.
    bytes = engine::EncodeReplay(*simulator.service().recorder().last());
  }
  const std::string match = t["matchId"];
  // JSON cannot carry raw bytes, so the replay travels as base64.
  const auto submitted =
      client.Post("/v1/matches/" + match + "/result", auth,
                  nlohmann::json{{"claimedScore", score}, {"replay", server::EncodeBase64(bytes)}}.dump(),
                  "application/json");
  ASSERT_TRUE(submitted);
  // 202 means taken but not yet judged; the verdict comes later from a worker process.
  EXPECT_EQ(submitted->status, 202) << submitted->body;
  nlohmann::json state;
  // Polls until the state leaves "queued". If the deadline passes first, the state is still
  // "queued" and the check below prints it.
  while (std::chrono::steady_clock::now() < deadline) {
    state = nlohmann::json::parse(client.Get("/v1/matches/" + match, auth)->body);
    if (state["state"] != "queued") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(state["state"], "verified") << state.dump();
  // The worker's score comes from replaying the bytes, so equality shows that both processes
  // played the same match.
  EXPECT_EQ(state["verdict"]["replayedScore"], score) << state.dump();
  // The token in the request tells the server whose row to return as "you".
  const nlohmann::json board = nlohmann::json::parse(client.Get("/v1/tournaments/1/leaderboard", auth)->body);
  EXPECT_EQ(board["you"]["score"], score) << board.dump();

  // Counted while the server still runs, and it must match the 2 given to --workers exactly.
  EXPECT_EQ(ChildrenOf(pid), 2) << "two workers";
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!WIFEXITED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(out);
  EXPECT_NE(ReadAll(out).find("targetshot-server: stopped"), std::string::npos) << ReadAll(out);
  EXPECT_EQ(ChildrenOf(pid), 0) << "no worker left behind";
  // The file holds both stdout and stderr, so this covers everything the server printed during the
  // run.
  EXPECT_EQ(ReadAll(out).find(token), std::string::npos) << "no token in the server's output";
}

}  // namespace
