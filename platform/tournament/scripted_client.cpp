/*
 * A tournament client driven by hand. Calls from the game are written to calls as lines of text,
 * while reads, writes and score submissions wait in queues until a Succeed or Fail method resolves
 * the oldest one. No request completes by itself, so one left alone stays queued with neither
 * callback run. Random draws use up the numbers in values first and then turn to generator, which
 * makes a run repeatable.
 */
#include "tournament_local/scripted_client.h"

#include <cstdio>
#include <utility>

namespace tournament_local {
namespace {

// %g keeps six significant digits, so 0.5 reads "0.5" but 1234567 reads "1.23457e+06"; two close
// values can give the same log line.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Takes the oldest request off its queue before notifying, so a notification that asks again
// queues a fresh request rather than resolving itself.
template <class Request, class Callback, class... Args>
bool ResolveOldest(std::deque<Request>& queue, Callback Request::*notification, const Args&... args) {
  // False means that nothing was waiting. A request without a callback is still taken off the
  // queue and counts as resolved.
  if (queue.empty()) return false;
  const Request request = std::move(queue.front());
  queue.pop_front();
  if (const Callback& notify = request.*notification) notify(args...);
  return true;
}

}  // namespace

bool ScriptedTournamentClient::SucceedRead(const tournament::ProgressionData& data) {
  return ResolveOldest(reads, &Read::onSuccess, data);
}
bool ScriptedTournamentClient::FailRead(const std::string& reason) {
  return ResolveOldest(reads, &Read::onFailure, reason);
}
bool ScriptedTournamentClient::SucceedWrite() { return ResolveOldest(writes, &Write::onSuccess); }
bool ScriptedTournamentClient::FailWrite(const std::string& reason) {
  return ResolveOldest(writes, &Write::onFailure, reason);
}
bool ScriptedTournamentClient::SucceedSubmit() { return ResolveOldest(submits, &Submit::onSuccess); }
bool ScriptedTournamentClient::FailSubmit(const std::string& reason) {
  return ResolveOldest(submits, &Submit::onFailure, reason);
}

size_t ScriptedTournamentClient::CallCount(const std::string& prefix) const {
  size_t n = 0;
  for (const std::string& line : calls)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

void ScriptedTournamentClient::Launch(std::shared_ptr<tournament::MatchEventReceiver> newReceiver) {
  // Launch stores the receiver and sends it no event.
  calls.push_back("Launch");
  receiver = std::move(newReceiver);
}

void ScriptedTournamentClient::SetLobbyMusic(const std::string& fileName) {
  calls.push_back("SetLobbyMusic " + fileName);
  lobbyMusic = fileName;
}

void ScriptedTournamentClient::SetLobbyMusicVolume(float volume) {
  calls.push_back("SetLobbyMusicVolume " + Number(volume));
  lobbyMusicVolume = volume;
}

void ScriptedTournamentClient::ReturnToLobby() { calls.push_back("ReturnToLobby"); }

std::optional<tournament::MatchInfo> ScriptedTournamentClient::GetMatchInfo() const {
  // The query is logged although the method is const, so calls has to be mutable.
  calls.push_back("GetMatchInfo");
  return matchInfo;
}

float ScriptedTournamentClient::NextUnit() {
  // Float and int draws share this queue, one number each, and generator does not advance while it
  // lasts. Numbers are used unchecked and should be at least 0 and below 1.
  if (values.empty()) return generator.NextUnit();
  const float v = values.front();
  values.pop_front();
  return v;
}

float ScriptedTournamentClient::RandomFloat(float min, float max) {
  const float value = Pcg32::FloatInRange(NextUnit(), min, max);
  calls.push_back("RandomFloat " + Number(min) + " " + Number(max) + " = " + Number(value));
  return value;
}

int ScriptedTournamentClient::RandomInt(int min, int max) {
  // With bounds 1 and 7, a unit value of 0.5 gives 1 + floor(0.5 * 6) = 4; the upper bound is
  // excluded.
  const int value = Pcg32::IntInRange(NextUnit(), min, max);
  calls.push_back("RandomInt " + std::to_string(min) + " " + std::to_string(max) + " = " + std::to_string(value));
  return value;
}

void ScriptedTournamentClient::ReportFinalScore(int score) {
  calls.push_back("ReportFinalScore " + std::to_string(score));
}

void ScriptedTournamentClient::SubmitScore(int score, tournament::SuccessCallback onSuccess,
                                           tournament::FailureCallback onFailure) {
  calls.push_back("SubmitScore " + std::to_string(score));
  submits.push_back({score, std::move(onSuccess), std::move(onFailure)});
}

void ScriptedTournamentClient::ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                                               tournament::ReadCallback onSuccess,
                                               tournament::FailureCallback onFailure) {
  std::string line = "ReadProgression " + nameSpace + " [";
  // Keys "a" and "b" in namespace "stats" log as "ReadProgression stats [a, b]", and no keys as
  // "[]".
  for (size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : "") + keys[i];
  calls.push_back(line + "]");
  reads.push_back({nameSpace, keys, std::move(onSuccess), std::move(onFailure)});
}

void ScriptedTournamentClient::WriteProgression(const std::string& nameSpace,
                                                const tournament::ProgressionUpdates& updates,
                                                tournament::SuccessCallback onSuccess,
                                                tournament::FailureCallback onFailure) {
  // Updates are written in the order given, as in "WriteProgression stats {wins: 3, level: 2}", so
  // a comparison with this line depends on that order.
  std::string line = "WriteProgression " + nameSpace + " {";
  for (size_t i = 0; i < updates.size(); ++i)
    line += (i ? ", " : "") + updates[i].first + ": " + std::to_string(updates[i].second);
  calls.push_back(line + "}");
  writes.push_back({nameSpace, updates, std::move(onSuccess), std::move(onFailure)});
}

}  // namespace tournament_local
