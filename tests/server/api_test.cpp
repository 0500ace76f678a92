// The API's answers to what clients send: every endpoint's malformed input is a 4xx JSON error
// that names the field, a player acts only as itself, and the limits answer 429.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/api_fixture.h"
#include "server/input.h"
#include "server/verify.h"

namespace {

using server_test::Answer;
using server_test::ApiTest;

// One request and the refusal it must get. The table fills the fields by position, so a field
// added or moved here shifts every row; type has to be spelled out there because status and field
// follow it.
struct Case {
  const char* what;
  std::string method, path;
  /// "player": a registered player's token; "none": no Authorization; anything else is sent as is.
  std::string auth;
  std::string body;
  std::string type = "application/json";
  int status;
  // What the error must blame: a key of the body, a query parameter, a header, or the body or path
  // as a whole.
  std::string field;
};

// Sends each row on its own and checks status, content type and blamed field, then checks that the
// refused requests left no trace. A new rule for input needs only a new row.
TEST_F(ApiTest, EveryMalformedRequestGetsA4xxNamingTheField) {
  // A real player and a real, unused ticket, so that a row fails for the mistake it is about and
  // not for a missing player or match.
  const std::string token = Register();
  const std::string ticket = Ticket(token, simCup, server::VerifierBuild()).body.value("matchId", "");
  // If no ticket came, the id is empty; stopping here keeps the result rows from being sent to a
  // path without an id.
  ASSERT_EQ(ticket.size(), 32u);
  const std::string cup = "/v1/tournaments/" + std::to_string(simCup);
  // Well formed, 32 lowercase hex digits, but not issued: it must get 404, where a misshapen id
  // gets 400.
  const std::string unknownMatch = "/v1/matches/0123456789abcdef0123456789abcdef";
  const std::string result = "/v1/matches/" + ticket + "/result";
  // One byte past the limit, counted before base64 makes it about a third longer. Its row expects
  // "replay" and not "body", so the limit on the whole body must leave room for this text.
  const std::string bigReplay = server::EncodeBase64(std::vector<uint8_t>(server::kMostReplayBytes + 1, 7));
  std::string deep;
  // Twenty objects inside each other, with as many closing braces added after the 1. The text is
  // valid JSON, so only its depth can be refused.
  for (int i = 0; i < 20; ++i) deep += "{\"a\":";
  deep += "1" + std::string(20, '}');

  // Some rows sit right at an edge: 2147483648 is one past the largest signed 32-bit number, and
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits. The query named %ff is blamed as
  // U+FFFD, the replacement character, because the error is JSON and has to be valid UTF-8 itself.
  // The unknown tournament is asked for with the current build, so that the 426 for an old build
  // cannot hide the 404.
  const std::vector<Case> cases = {
      {"not JSON", "POST", "/v1/players", "none", "hello", "application/json", 400, "body"},
      {"truncated JSON", "POST", "/v1/players", "none", "{", "application/json", 400, "body"},
      {"an array", "POST", "/v1/players", "none", "[]", "application/json", 400, "body"},
      {"an unknown field", "POST", "/v1/players", "none", "{\"admin\":true}", "application/json", 400, "admin"},
      {"a field without a name", "POST", "/v1/players", "none", "{\"\":1}", "application/json", 400, "body"},
      {"a query that is not UTF-8", "GET", "/v1/tournaments?%ff=1", "player", "", "", 400, "\xef\xbf\xbd"},
      {"a path that is not UTF-8", "GET", "/v1/%ff", "none", "", "", 404, "path"},
      {"a field given twice", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"A\",\"displayName\":\"B\"}",
       "application/json", 400, "displayName"},
      {"not JSON's type", "POST", "/v1/players", "none", "{}", "text/plain", 415, "Content-Type"},
      {"no token", "GET", "/v1/tournaments", "none", "", "", 401, "Authorization"},
      {"not a bearer token", "GET", "/v1/tournaments", "Basic abc", "", "", 401, "Authorization"},
      {"a short token", "GET", "/v1/tournaments", "Bearer abc", "", "", 401, "Authorization"},
      {"an unknown token", "GET", "/v1/tournaments", "Bearer " + std::string(64, 'a'), "", "", 401, "Authorization"},
      {"an unknown query", "GET", "/v1/tournaments?x=1", "player", "", "", 400, "x"},
      {"no display name", "PATCH", "/v1/players/me", "player", "{}", "application/json", 400, "displayName"},
      {"a number for a name", "PATCH", "/v1/players/me", "player", "{\"displayName\":5}", "application/json", 400,
       "displayName"},
      {"an empty name", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"\"}", "application/json", 400,
       "displayName"},
      {"21 characters", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"" + std::string(21, 'x') + "\"}",
       "application/json", 400, "displayName"},
      {"a control character", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"a\\u0007b\"}",
       "application/json", 400, "displayName"},
      {"a direction override", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"a\\u202eb\"}",
       "application/json", 400, "displayName"},
      {"bytes that are not UTF-8", "PATCH", "/v1/players/me", "player", "{\"displayName\":\"a\xff\"}",
       "application/json", 400, "body"},
      {"nested too deep", "PATCH", "/v1/players/me", "player", deep, "application/json", 400, "body"},
      {"a tournament id that is not a number", "POST", "/v1/tournaments/abc/tickets", "player", "{\"build\":\"x\"}",
       "application/json", 400, "tournamentId"},
      {"tournament 0", "POST", "/v1/tournaments/0/tickets", "player", "{\"build\":\"x\"}", "application/json", 400,
       "tournamentId"},
      {"an unknown tournament", "POST", "/v1/tournaments/999/tickets", "player",
       "{\"build\":\"" + server::VerifierBuild() + "\"}", "application/json", 404, "tournamentId"},
      {"no build", "POST", cup + "/tickets", "player", "{}", "application/json", 400, "build"},
      {"a build that is a number", "POST", cup + "/tickets", "player", "{\"build\":1}", "application/json", 400,
       "build"},
      {"an old build", "POST", cup + "/tickets", "player", "{\"build\":\"targetshot 0\"}", "application/json", 426,
       "build"},
      {"a match id that is not one", "POST", "/v1/matches/XYZ/result", "player",
       "{\"claimedScore\":1,\"replay\":\"AAAA\"}", "application/json", 400, "matchId"},
      {"an unknown match", "POST", unknownMatch + "/result", "player", "{\"claimedScore\":1,\"replay\":\"AAAA\"}",
       "application/json", 404, "matchId"},
      {"a score in a string", "POST", result, "player", "{\"claimedScore\":\"1\",\"replay\":\"AAAA\"}",
       "application/json", 400, "claimedScore"},
      {"a fraction of a score", "POST", result, "player", "{\"claimedScore\":1.5,\"replay\":\"AAAA\"}",
       "application/json", 400, "claimedScore"},
      {"a score past 32 bits", "POST", result, "player", "{\"claimedScore\":2147483648,\"replay\":\"AAAA\"}",
       "application/json", 400, "claimedScore"},
      {"no replay", "POST", result, "player", "{\"claimedScore\":1}", "application/json", 400, "replay"},
      {"a replay that is not base64", "POST", result, "player", "{\"claimedScore\":1,\"replay\":\"!!!!\"}",
       "application/json", 400, "replay"},
      {"base64 without its padding", "POST", result, "player", "{\"claimedScore\":1,\"replay\":\"AAA\"}",
       "application/json", 400, "replay"},
      {"an empty replay", "POST", result, "player", "{\"claimedScore\":1,\"replay\":\"\"}", "application/json", 400,
       "replay"},
      {"a replay past 64 KiB", "POST", result, "player", "{\"claimedScore\":1,\"replay\":\"" + bigReplay + "\"}",
       "application/json", 413, "replay"},
      {"a body past its limit", "POST", result, "player", std::string(server::kMostBodyBytes + 1, ' '),
       "application/json", 413, "body"},
      {"a match id with capitals", "GET", "/v1/matches/" + std::string(32, 'A'), "player", "", "", 400, "matchId"},
      {"an unknown match's state", "GET", unknownMatch, "player", "", "", 404, "matchId"},
      {"an unknown match's replay", "GET", unknownMatch + "/replay", "player", "", "", 404, "matchId"},
      {"top 0", "GET", cup + "/leaderboard?top=0", "player", "", "", 400, "top"},
      {"top in words", "GET", cup + "/leaderboard?top=ten", "player", "", "", 400, "top"},
      {"top twice", "GET", cup + "/leaderboard?top=1&top=2", "player", "", "", 400, "top"},
      {"too wide around", "GET", cup + "/leaderboard?around=51", "player", "", "", 400, "around"},
      {"a period to come", "GET", cup + "/leaderboard?period=99999999", "player", "", "", 400, "period"},
      {"an unknown board query", "GET", cup + "/leaderboard?sort=name", "player", "", "", 400, "sort"},
      {"an unknown board", "GET", "/v1/tournaments/999/leaderboard", "player", "", "", 404, "tournamentId"},
      {"the service's namespace", "GET", "/v1/progression?namespace=TournamentService", "player", "", "", 403,
       "namespace"},
      {"another namespace", "GET", "/v1/progression?namespace=Other", "player", "", "", 400, "namespace"},
      {"an empty key", "GET", "/v1/progression?keys=Weapon,,RedDot", "player", "", "", 400, "keys"},
      {"no values", "PUT", "/v1/progression", "player", "{\"namespace\":\"PlayerData\"}", "application/json", 400,
       "values"},
      {"no namespace", "PUT", "/v1/progression", "player", "{\"values\":{\"Weapon\":1}}", "application/json", 400,
       "namespace"},
      {"values in a list", "PUT", "/v1/progression", "player", "{\"namespace\":\"PlayerData\",\"values\":[1]}",
       "application/json", 400, "values"},
      {"a value in a string", "PUT", "/v1/progression", "player",
       "{\"namespace\":\"PlayerData\",\"values\":{\"Weapon\":\"1\"}}", "application/json", 400, "values.Weapon"},
      {"a value past 32 bits", "PUT", "/v1/progression", "player",
       "{\"namespace\":\"PlayerData\",\"values\":{\"Weapon\":4294967296}}", "application/json", 400, "values.Weapon"},
      {"a key with a space", "PUT", "/v1/progression", "player",
       "{\"namespace\":\"PlayerData\",\"values\":{\"a b\":1}}", "application/json", 400, "values"},
      {"writing the service's namespace", "PUT", "/v1/progression", "player",
       "{\"namespace\":\"TournamentService\",\"values\":{\"Seed secret\":1}}", "application/json", 403, "namespace"},
      {"an unknown endpoint", "GET", "/v1/nothing", "none", "", "", 404, "path"},
      {"an unknown method", "DELETE", "/v1/players", "none", "", "", 404, "path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string auth = c.auth == "player" ? "Bearer " + token : c.auth == "none" ? "" : c.auth;
    httplib::Headers headers;
    if (!auth.empty()) headers.emplace("Authorization", auth);
    // The client is called directly because Send puts "Bearer " before its token, so it could not
    // send a header of another scheme.
    httplib::Result r = c.method == "GET"     ? client->Get(c.path, headers)
                        : c.method == "POST"  ? client->Post(c.path, headers, c.body, c.type)
                        : c.method == "PUT"   ? client->Put(c.path, headers, c.body, c.type)
                        : c.method == "PATCH" ? client->Patch(c.path, headers, c.body, c.type)
                                              : client->Delete(c.path, headers, c.body, c.type);
    const Answer a = Read(r);
    EXPECT_EQ(a.status, c.status) << a.raw;
    // Compared whole, so the type must come without a charset after it. Unknown paths are held to
    // this as well.
    EXPECT_EQ(a.contentType, "application/json");
    // value() throws on JSON that is not an object, so this check has to come before the next two.
    // When it fails, the test ends and the remaining rows are not sent.
    ASSERT_TRUE(a.body.is_object()) << a.raw;
    EXPECT_EQ(a.body.value("field", ""), c.field) << a.raw;
    EXPECT_FALSE(a.body.value("error", "").empty()) << a.raw;
  }
  // None of it changed anything.
  EXPECT_EQ(Get("/v1/matches/" + ticket, token).body.value("state", ""), "issued");
  // Several PUT rows carried values such as Weapon; a refused request must not leave part of
  // itself stored.
  EXPECT_EQ(Get("/v1/progression", token).body["values"].size(), 0u);
}

// Ann owns a ticket, progress and a name; Bob tries to use or read them with a valid token of his
// own, so what is tested is whose token it is, not whether there is one.
TEST_F(ApiTest, APlayerActsOnlyAsItself) {
  const std::string ann = Register(), bob = Register();
  const Answer ticket = Ticket(ann, simCup, server::VerifierBuild());
  // Stops here on a failure because ticket is const, and [] on const JSON requires the key to
  // exist.
  ASSERT_EQ(ticket.status, 201) << ticket.raw;
  const std::string match = ticket.body["matchId"];
  EXPECT_EQ(ticket.body["seed"].get<std::string>().empty(), false);

  // "AAAA" is valid base64 for three zero bytes. That is enough to be queued, since the replay is
  // judged later by a worker, and none runs in this test.
  const std::string claim = "{\"claimedScore\":100,\"replay\":\"AAAA\"}";
  const Answer stolen = Send("POST", "/v1/matches/" + match + "/result", bob, claim);
  EXPECT_EQ(stolen.status, 403) << stolen.raw;
  EXPECT_EQ(stolen.body.value("field", ""), "matchId");
  // The same 404 as for a match that does not exist, so reading does not tell Bob that the id is
  // real.
  EXPECT_EQ(Get("/v1/matches/" + match, bob).status, 404) << "another's ticket (and its seed) stays unseen";
  EXPECT_EQ(Get("/v1/matches/" + match + "/replay", bob).status, 404);

  EXPECT_EQ(Send("PUT", "/v1/progression", ann, R"({"namespace":"PlayerData","values":{"Weapon":2}})").status, 200);
  EXPECT_EQ(Get("/v1/progression", bob).body["values"].size(), 0u) << "bob reads only his own";
  EXPECT_EQ(Get("/v1/progression?keys=Weapon", ann).body["values"]["Weapon"], 2);
  // Five characters in nine bytes of UTF-8 (ó takes two, the emoji four); the name must come back
  // unchanged.
  EXPECT_EQ(Send("PATCH", "/v1/players/me", bob, R"({"displayName":"Bób 🎯"})").status, 200);
  EXPECT_EQ(Get("/v1/players/me", bob).body["displayName"], "Bób 🎯");
  // Null until a name is set, and Bob's change did not reach Ann's row.
  EXPECT_TRUE(Get("/v1/players/me", ann).body["displayName"].is_null());

  // The same result twice answers the same; another result for the ticket is refused.
  const Answer first = Send("POST", "/v1/matches/" + match + "/result", ann, claim);
  EXPECT_EQ(first.status, 202) << first.raw;
  EXPECT_EQ(first.body.value("state", ""), "queued");
  // A client that lost the first answer can send the same result again: status and body are equal
  // to the first.
  const Answer again = Send("POST", "/v1/matches/" + match + "/result", ann, claim);
  EXPECT_EQ(again.status, 202);
  EXPECT_EQ(again.body, first.body);
  // Only the claim differs, 101 instead of 100, and that already makes it another result. The
  // check after it shows that the first one stays queued.
  EXPECT_EQ(Send("POST", "/v1/matches/" + match + "/result", ann, R"({"claimedScore":101,"replay":"AAAA"})").status,
            409);
  EXPECT_EQ(Get("/v1/matches/" + match, ann).body.value("state", ""), "queued");
}

// Uses the default line-up's second tournament, which allows 2 tickets in a period of 3,600
// seconds. The clock moves only where the test adds to now, so the first three requests fall in
// one period.
TEST_F(ApiTest, TicketsRunOutPerPeriodAndExpire) {
  const std::string ann = Register();
  const int64_t prize = store->Tournaments().at(1).id;
  // Two allowed, one taken, one left. The default of -1 keeps a missing field from passing for a
  // real count, which matters most for the 0 below.
  EXPECT_EQ(Ticket(ann, prize, server::VerifierBuild()).body.value("attemptsLeft", -1), 1);
  const Answer last = Ticket(ann, prize, server::VerifierBuild());
  EXPECT_EQ(last.body.value("attemptsLeft", -1), 0);
  EXPECT_EQ(last.body.value("cash", false), true);
  // The third request in the same period is refused, and the refusal blames the tournament, not
  // the player or the build.
  const Answer none = Ticket(ann, prize, server::VerifierBuild());
  EXPECT_EQ(none.status, 409) << none.raw;
  EXPECT_EQ(none.body.value("field", ""), "tournamentId");
  const nlohmann::json listed = Get("/v1/tournaments", ann).body["tournaments"];
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["attemptsLeft"], 0);
  EXPECT_FALSE(listed[1].contains("seed")) << "no seed before a ticket";

  const std::string match = last.body["matchId"];
  // One millisecond past the ticket's lifetime. The ticket was issued at the old value of now, so
  // the step is exact.
  now += options.ticketTtlMs + 1;
  const Answer late = Send("POST", "/v1/matches/" + match + "/result", ann, R"({"claimedScore":1,"replay":"AAAA"})");
  EXPECT_EQ(late.status, 410) << late.raw;
  // A step of a whole period's length lands in a later period wherever the previous step left the
  // clock, so the count of attempts starts again.
  now += 3'600'000;  // the next hour's period
  EXPECT_EQ(Ticket(ann, prize, server::VerifierBuild()).status, 201);
}

class LimitedApiTest : public ApiTest {
 protected:
  // The limits must be set before ApiTest::SetUp, which passes the options to the API as it builds
  // it.
  void SetUp() override {
    options.tokenRate = 1;  // a burst of 2, then one a second
    options.addressRate = 5;
    ApiTest::SetUp();
  }
};

// The limiter runs on the test's clock, which stands still between requests. Nothing refills while
// the test runs, so the results depend on the number of requests and not on the machine's speed.
TEST_F(LimitedApiTest, TooManyRequestsGetA429ThatSaysWhenToComeBack) {
  const std::string ann = Register();
  std::vector<int> statuses;
  // Registering sent no token, so the token's burst is still whole: two requests pass and the next
  // two are refused.
  for (int i = 0; i < 4; ++i) statuses.push_back(Get("/v1/players/me", ann).status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429, 429}));
  const Answer limited = Get("/v1/players/me", ann);
  // The blamed field tells the two limits apart: "Authorization" for the token's, "address" for
  // the address's.
  EXPECT_EQ(limited.body.value("field", ""), "Authorization");
  EXPECT_FALSE(limited.retryAfter.empty());
  // At one request a second, 1,000 ms gives back exactly one.
  now += 1000;
  EXPECT_EQ(Get("/v1/players/me", ann).status, 200) << "a second later, one more";
  // The address's own limit (a burst of 10) holds whatever the token.
  int refused = 0;
  // These carry no token, so only the address's limit can refuse them. With the clock still, at
  // most 10 can pass, so at least 2 of the 12 are refused; the exact number depends on what the
  // earlier requests used up.
  for (int i = 0; i < 12; ++i) refused += Get("/v1/health", "").status == 429;
  EXPECT_GT(refused, 0);
  EXPECT_EQ(Get("/v1/health", "").body.value("field", ""), "address");
}

// The counters are exact because the server is new and SetUp sends it no request: one health check
// and one unknown path are all it has counted before the metrics are read.
TEST_F(ApiTest, HealthAndMetricsSayHowTheServiceStands) {
  const Answer health = Get("/v1/health", "");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body.value("schemaVersion", 0), service::kSchemaVersion);
  // A path without a route is counted as "unrouted" and not under its own name, so made-up paths
  // do not each add a line to the metrics.
  Get("/v1/nothing", "");
  const Answer metrics = Get("/metrics", "");
  EXPECT_EQ(metrics.status, 200);
  for (const char* line :
       {"targetshot_requests_total{route=\"GET /v1/health\",status=\"200\"} 1",
        "targetshot_requests_total{route=\"unrouted\",status=\"404\"} 1",
        "targetshot_request_seconds_count{route=\"GET /v1/health\"} 1", "targetshot_verification_queue_depth 0",
        "targetshot_verification_lag_p99_seconds 0", "targetshot_verdicts_total{verdict=\"verified\"} 0"})
    EXPECT_NE(metrics.raw.find(line), std::string::npos) << line << "\n" << metrics.raw;
}

}  // namespace

namespace {

class SlowClientTest : public server_test::ApiTest {
 protected:
  void SetUp() override {
    // One second keeps the test short. It is set before the API is built, as in the other derived
    // fixture.
    options.readTimeoutSeconds = 1;
    ApiTest::SetUp();
  }
};

// A client that stops sending halfway through its request is answered 400 at the read timeout
// (its connection is then kept no longer than any idle one), and the others are answered meanwhile.
TEST_F(SlowClientTest, AClientThatStopsSendingIsAnsweredAtTheReadTimeout) {
  // A plain socket, because the HTTP client would send its request whole.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The headers are complete and promise 100 bytes of body, but only 3 follow, so the server is
  // left waiting for the other 97.
  const std::string half =
      "POST /v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 100\r\n\r\n{\"a";
  ASSERT_EQ(send(s, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  // The fixture gives the API four threads; one client that stalls must not keep the rest from
  // answering.
  EXPECT_EQ(Get("/v1/health", "").status, 200) << "others are answered";
  // Bounded: a server that never answers fails here after 10 s.
  timeval wait{10, 0};
  // The limit holds for each recv, which then returns -1 and ends the loop below.
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto started = std::chrono::steady_clock::now();
  char buffer[512];
  std::string answer;
  // TCP may deliver the answer in pieces, so they are gathered until the error object's closing
  // brace. Waiting for the connection to close instead could last longer, as the server may keep
  // it open after answering.
  while (answer.find("}") == std::string::npos) {
    const ssize_t got = recv(s, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  // The timeout is 1 s; the bound of 4 s leaves room for a slow machine but still fails if only
  // the 10 s limit of recv ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "answered at its read timeout";
  // rfind from position 0 can match only at the start, so this checks how the answer begins.
  EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
  EXPECT_NE(answer.find("\"field\":\"request\""), std::string::npos) << answer;
  // Asked of the database itself: this test registers no one, so a row could only come from the
  // half-sent request.
  EXPECT_EQ(store->connection().Run("players", "SELECT count(*) FROM players").Int64(0, 0), 0) << "no one registered";
  EXPECT_EQ(Get("/v1/health", "").status, 200);
  close(s);
}

}  // namespace
