#pragma once
// One private PostgreSQL cluster per test binary (tools/server/postgres.sh, in the build folder,
// listening only on 127.0.0.1 and a socket in its folder), started before the first test and
// stopped after the last; each test that asks gets a database of its own in it.
#include <string>

namespace server_test {

/// The cluster's URL for the database "targetshot" (fails the test when the cluster did not start).
const std::string& ClusterUrl();
/// A new, empty database in the cluster; its URL.
std::string FreshDatabase();

}  // namespace server_test
