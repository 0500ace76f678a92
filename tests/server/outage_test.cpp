// The database going away under a running server: requests get a 503 that says to try again
// (never a 500), nothing half-done is acknowledged, and the server serves again once it is back.
#include <gtest/gtest.h>

#include "server/api_fixture.h"
#include "server/verify.h"

namespace {

using server_test::Answer;
using server_test::ApiTest;

class OutageTest : public ApiTest {
 protected:
  // Shuts the database to new sessions and ends the server's open ones (as a restart would).
  void Close(bool closed) {
    pg::Connection admin(server_test::ClusterUrl());
    const std::string path = database.substr(0, database.find('?'));
    const std::string name = path.substr(path.rfind('/') + 1);
    admin.Run("allow", "ALTER DATABASE " + name + (closed ? " ALLOW_CONNECTIONS false" : " ALLOW_CONNECTIONS true"));
    if (closed) admin.Run("end", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", {name});
  }
};

TEST_F(OutageTest, ADatabaseThatIsAwayGetsA503AndTheServerComesBackWithIt) {
  const std::string ann = Register();
  store.reset();
  Close(true);
  for (const char* path : {"/v1/health", "/v1/tournaments", "/v1/players/me"}) {
    SCOPED_TRACE(path);
    const Answer a = Get(path, ann);
    EXPECT_EQ(a.status, 503) << a.raw;
    EXPECT_EQ(a.body.value("field", ""), "database");
    EXPECT_EQ(a.retryAfter, "1");
  }
  const Answer ticket = Ticket(ann, simCup, server::VerifierBuild());
  EXPECT_EQ(ticket.status, 503) << ticket.raw;
  EXPECT_EQ(Send("POST", "/v1/players", "", "").status, 503);

  Close(false);
  EXPECT_EQ(Get("/v1/health", "").status, 200);
  const Answer after = Ticket(ann, simCup, server::VerifierBuild());
  EXPECT_EQ(after.status, 201) << after.raw;
  EXPECT_EQ(after.body.value("attemptsLeft", -1), 19) << "the refused ticket was never issued";
}

}  // namespace
