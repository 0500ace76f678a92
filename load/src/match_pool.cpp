/*
 * Plays matches in child processes, each fed over a pipe with one JSON line per match and
 * answering with one JSON line. On the calling side, Play borrows a free child, sends the line
 * built by TermsLine and blocks until the answer arrives; on the child's side, ServeMatches parses
 * it with ReadTermsLine, plays it through PlayHere and writes the result. Concurrent callers share
 * the free list under mutex_ and wait on freed_ while it is empty. A child that gives no usable
 * answer is stopped and replaced.
 */
#include "load/match_pool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/replay.h"
#include "server/input.h"
#include "sim/match.h"
#include "tournament_local/local_service.h"

extern char** environ;

namespace load {
namespace {

// The descriptor a match process answers on (its stdout is the game's, which may print).
constexpr int kAnswerFd = 3;

// A pipe may take only part of a long line, so this loops until all of it is written; a signal in
// between is retried, not treated as a failure.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Text cut off before its newline is dropped and reported like end of input, so a half-written
// answer is not taken for a whole one.
std::optional<std::string> ReadLine(FILE* in) {
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n') return line;
    line.push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

// Seeds travel as decimal strings, and a JSON number is refused. Twenty digits are enough for the
// largest 64-bit value, 18446744073709551615; a larger one such as 99999999999999999999 passes the
// digit check, makes stoull throw and also gives nullopt.
std::optional<uint64_t> Seed(const nlohmann::json& j, const char* name) {
  if (!j.contains(name) || !j[name].is_string()) return std::nullopt;
  const std::string text = j[name];
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  try {
    return std::stoull(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

PlayedMatch PlayHere(const MatchTerms& terms) {
  const auto start = std::chrono::steady_clock::now();
  PlayedMatch out;
  sim::SimOptions o;
  o.tournamentName = terms.tournament;
  o.tournamentSeed = terms.seed;
  o.engineSeed = terms.engineSeed;
  o.level = terms.level;
  o.cash = terms.cash;
  o.bot = terms.bot;
  {
    // A fresh simulator a match: the ticket's seeds are the game's from its start.
    sim::Simulator simulator(o);
    const sim::MatchReport report = simulator.PlayMatch();
    const std::optional<engine::Replay>& replay = simulator.service().recorder().last();
    if (report.finished && replay) {
      out.finished = true;
      out.score = report.score;
      // Encoded inside this block because replay refers to the simulator's recorder, which is gone
      // once the block ends.
      out.replayBase64 = server::EncodeBase64(engine::EncodeReplay(*replay));
    } else {
      out.error = "the bot could not complete the match";
    }
  }
  // Read after the block, so the time covers building and destroying the simulator as well as the
  // match.
  out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace

std::string TermsLine(const MatchTerms& t) {
  // dump() without an indent gives a single line and escapes newlines inside strings, so the
  // newline that Play appends is the only one and marks the end.
  return nlohmann::json{{"tournament", t.tournament},
                        {"seed", std::to_string(t.seed)},
                        {"engineSeed", std::to_string(t.engineSeed)},
                        {"level", t.level},
                        {"cash", t.cash},
                        {"bot", sim::BotName(t.bot)}}
      .dump();
}

// All checks come before the first write to t, except the bot, which is set only when its name
// matches; a refused line leaves t as it was.
bool ReadTermsLine(const std::string& line, MatchTerms& t) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return false;
  const std::optional<uint64_t> seed = Seed(j, "seed"), engineSeed = Seed(j, "engineSeed");
  if (!seed || !engineSeed || !j.contains("tournament") || !j["tournament"].is_string() || !j.contains("level") ||
      !j["level"].is_number_integer() || !j.contains("cash") || !j["cash"].is_boolean() || !j.contains("bot") ||
      !j["bot"].is_string())
    return false;
  // Read as 64 bits first, so a level outside the 32-bit range is refused instead of wrapping in
  // the cast below.
  const int64_t level = j["level"];
  if (level < INT32_MIN || level > INT32_MAX) return false;
  bool known = false;
  for (sim::BotKind b : {sim::BotKind::Steady, sim::BotKind::Quick, sim::BotKind::Wild})
    if (j["bot"] == sim::BotName(b)) t.bot = b, known = true;
  if (!known) return false;
  t.tournament = j["tournament"];
  t.seed = *seed;
  t.engineSeed = *engineSeed;
  t.level = static_cast<int>(level);
  t.cash = j["cash"];
  return true;
}

MatchPool::MatchPool(std::string exe, int processes) : exe_(std::move(exe)) {
  // A process that dies closes its pipe: writing to it must fail, not end this process.
  signal(SIGPIPE, SIG_IGN);
  // At least one process is started even for zero or a negative count, since Play would otherwise
  // wait forever for a free one.
  for (int i = 0; i < std::max(1, processes); ++i) {
    children_.push_back(Start());
    free_.push_back(children_.size() - 1);
  }
}

MatchPool::~MatchPool() {
  for (Child& c : children_) Stop(c);
}

MatchPool::Child MatchPool::Start() {
  // Close-on-exec on every end: a process inherits only the two it is given, so each one's input
  // ends when this process closes it (or dies).
  int request[2], answer[2];
  if (pipe2(request, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for a match process");
  if (pipe2(answer, O_CLOEXEC) != 0) {
    close(request[0]);
    close(request[1]);
    throw std::runtime_error("no pipe for a match process");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not inherit close-on-exec, so just these two survive into the
  // child. Input goes first: with only descriptors 0 to 2 open, request[0] is itself 3, which the
  // second dup2 overwrites.
  posix_spawn_file_actions_adddup2(&actions, request[0], 0);
  posix_spawn_file_actions_adddup2(&actions, answer[1], kAnswerFd);
  std::string program = exe_, flag = "--match-process";
  char* argv[] = {program.data(), flag.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn returns the error number itself, with 0 for success.
  const int failed = posix_spawn(&pid, exe_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. If this process kept answer[1] open, ReadLine would never see
  // the end of input when the child dies.
  close(request[0]);
  close(answer[1]);
  if (failed) {
    close(request[1]);
    close(answer[0]);
    throw std::runtime_error("cannot start a match process (" + exe_ + ")");
  }
  Child c;
  c.pid = pid;
  c.in = request[1];
  c.out = fdopen(answer[0], "r");
  return c;
}

void MatchPool::Stop(Child& c) {
  // Closing comes before waiting: the end of its input is what ends the child's loop, so waiting
  // first would block for good.
  if (c.in >= 0) close(c.in);
  if (c.out) std::fclose(c.out);
  if (c.pid > 0) {
    int status = 0;
    // Its input is closed: it stops after the match it is playing, if any.
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  c = Child{};
}

PlayedMatch MatchPool::Play(const MatchTerms& terms) {
  size_t index = 0;
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !free_.empty(); });
    index = free_.back();
    free_.pop_back();
  }
  // The index is off the free list, so this caller alone uses the child until it is pushed back,
  // and the long wait for an answer needs no lock.
  Child& c = children_[index];
  PlayedMatch out;
  std::optional<std::string> line;
  if (c.pid > 0 && WriteAll(c.in, TermsLine(terms) + "\n")) line = ReadLine(c.out);
  // A failed write, a missing answer and unparsable text all end up as a value that is not an
  // object, which leads to the restart below.
  const nlohmann::json j = line ? nlohmann::json::parse(*line, nullptr, false) : nlohmann::json();
  if (j.is_object() && j.value("finished", false) && j.contains("replay") && j["replay"].is_string()) {
    out.finished = true;
    out.score = j.value("score", 0);
    out.replayBase64 = j["replay"];
  } else if (j.is_object()) {
    // An answer without a match still answers this request, so the child is in step and is kept.
    out.error = j.value("error", std::string("the match process answered without a match"));
  } else {
    out.error = "a match process stopped before answering";
    Stop(c);
    try {
      c = Start();
    } catch (const std::exception&) {
      // Left stopped: every later match in it fails the same way, which the run reports.
    }
  }
  if (j.is_object()) out.milliseconds = j.value("milliseconds", 0.0);
  {
    std::lock_guard lock(mutex_);
    // The slot goes back even when the restart failed; otherwise callers waiting on freed_ could
    // wait forever.
    free_.push_back(index);
  }
  freed_.notify_one();
  return out;
}

int ServeMatches(int in, int out) {
  signal(SIGPIPE, SIG_IGN);
  FILE* requests = fdopen(in, "r");
  if (!requests) return 1;
  while (std::optional<std::string> line = ReadLine(requests)) {
    MatchTerms terms;
    nlohmann::json answer;
    if (!ReadTermsLine(*line, terms)) {
      // A bad line still gets exactly one answer, which keeps requests and answers paired.
      answer = {{"finished", false}, {"error", "the match process was sent a line that is not a match's terms"}};
    } else {
      const PlayedMatch played = PlayHere(terms);
      answer = {{"finished", played.finished}, {"milliseconds", played.milliseconds}};
      if (played.finished) {
        answer["score"] = played.score;
        answer["replay"] = played.replayBase64;
      } else {
        answer["error"] = played.error;
      }
    }
    // A failed write means that nobody reads the answers any more, so the process ends with 1; the
    // end of the requests is the normal way out, with 0.
    if (!WriteAll(out, answer.dump() + "\n")) return 1;
  }
  std::fclose(requests);
  return 0;
}

}  // namespace load
