/*
 * Each test gets its own server in a thread of the test process and talks to it over real HTTP:
 * Get and Send go through the client, and Read turns what comes back into an Answer. The API and
 * the store open the same fresh database, so a test can look up ids or check rows without asking
 * the API. The API takes its time from now, so a test expires a ticket or starts a new period by
 * adding to it instead of waiting. TearDown stops the server first, then joins its thread.
 */
#pragma once
// A server's API on 127.0.0.1 (a free port) over a fresh database of the test cluster, its clock
// in the test's hands, and a client for it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/api.h"
#include "server/postgres_fixture.h"
#include "service/store.h"

namespace server_test {

// 2026-12-23 12:00 UTC: the middle of a day's period.
inline constexpr int64_t kNoonMs = 1'798'027'200'000;

// With no answer at all, status stays 0 and body stays null, so a later check on either fails too.
struct Answer {
  int status = 0;
  nlohmann::json body;
  std::string raw;
  std::string contentType;
  std::string retryAfter;
};

class ApiTest : public ::testing::Test {
 protected:
  /// Options before SetUp starts the API (a test's own SetUp may change them first).
  server::ApiOptions options;

  void SetUp() override {
    database = FreshDatabase();
    ASSERT_FALSE(database.empty());
    options.database = database;
    options.threads = 4;
    // A test's own line-up is kept. In the default one the order counts: simCup is taken from the
    // first entry, and tests find the prize tournament at index 1.
    if (options.lineUp.empty())
      options.lineUp = {{"Sim Cup", 10, false, 86'400, 20}, {"Prize Shoot", 11, true, 3'600, 2}};
    options.clock = [this] { return now.load(); };
    api = std::make_unique<server::Api>(options);
    // Port 0 lets the system pick a free one. Binding happens before the thread starts, so the
    // client is made with the real port.
    port = api->Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { api->Run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(20, 0);
    store = std::make_unique<service::Store>(database);
    simCup = store->Tournaments().at(0).id;
  }
  // Runs even when an ASSERT ended SetUp early, so the API may be null and the thread not started.
  // Destroying a thread that is still joinable would end the process.
  void TearDown() override {
    if (api) api->Stop();
    if (serving.joinable()) serving.join();
  }

  static Answer Read(const httplib::Result& r) {
    Answer a;
    if (!r) {
      ADD_FAILURE() << "no answer: " << httplib::to_string(r.error());
      return a;
    }
    a.status = r->status;
    a.raw = r->body;
    a.contentType = r->get_header_value("Content-Type");
    a.retryAfter = r->get_header_value("Retry-After");
    // Parsing without exceptions: a broken body becomes a discarded value, which is not an object.
    if (a.contentType == "application/json") a.body = nlohmann::json::parse(r->body, nullptr, false);
    return a;
  }
  static httplib::Headers Auth(const std::string& token) {
    return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
  }
  Answer Get(const std::string& path, const std::string& token) { return Read(client->Get(path, Auth(token))); }
  Answer Send(const std::string& method, const std::string& path, const std::string& token, const std::string& body,
              const std::string& type = "application/json") {
    if (method == "POST") return Read(client->Post(path, Auth(token), body, type));
    if (method == "PUT") return Read(client->Put(path, Auth(token), body, type));
    if (method == "PATCH") return Read(client->Patch(path, Auth(token), body, type));
    if (method == "DELETE") return Read(client->Delete(path, Auth(token), body, type));
    return Get(path, token);
  }
  /// A new player's token.
  std::string Register() {
    const Answer a = Send("POST", "/v1/players", "", "");
    EXPECT_EQ(a.status, 201) << a.raw;
    return a.body.value("token", "");
  }
  Answer Ticket(const std::string& token, int64_t tournament, const std::string& build) {
    return Send("POST", "/v1/tournaments/" + std::to_string(tournament) + "/tickets", token,
                nlohmann::json{{"build", build}}.dump());
  }

  std::string database;
  // Atomic because the server's threads read it while the test moves it.
  std::atomic<int64_t> now{kNoonMs};
  std::unique_ptr<server::Api> api;
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
  std::unique_ptr<service::Store> store;
  int64_t simCup = 0;
};

}  // namespace server_test
