// Fuzz target over how the server reads request bodies: the first byte picks an endpoint's body
// (and its content type), the rest is the body. Whatever comes in, the only failure is a BadInput
// with a 4xx status that names a field; anything else (a crash, another exception, a 5xx) is a bug.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/input.h"

namespace {

using nlohmann::json;

void Read(uint8_t which, std::string_view body) {
  const char* type = (which & 0x80) ? "text/plain" : "application/json; charset=utf-8";
  switch (which & 3) {
    case 0: {  // PATCH /v1/players/me
      const json o = server::ParseObject(body, type);
      server::OnlyFields(o, {"displayName"});
      const std::string name = server::StringField(o, "displayName", 80);
      (void)server::DisplayNameProblem(name);
      break;
    }
    case 1: {  // POST /v1/matches/{id}/result
      const json o = server::ParseObject(body, type);
      server::OnlyFields(o, {"claimedScore", "replay"});
      (void)server::IntegerField(o, "claimedScore", INT32_MIN, INT32_MAX);
      if (const auto bytes = server::DecodeBase64(server::StringField(o, "replay", 96 * 1024)))
        if (server::EncodeBase64(*bytes) != o["replay"].get<std::string>()) std::abort();  // one reading each
      break;
    }
    case 2: {  // POST /v1/tournaments/{id}/tickets, POST /v1/players
      const json o = server::ParseObject(body, type, true);
      server::OnlyFields(o, {"build"});
      if (!o.empty()) (void)server::StringField(o, "build", 200);
      break;
    }
    default: {  // names and ids straight from the bytes
      (void)server::DisplayNameProblem(body);
      (void)server::IsMatchId(body);
      (void)server::PathId(body);
      (void)server::DecodeBase64(body);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  try {
    Read(data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } catch (const server::BadInput& e) {
    if (e.status() < 400 || e.status() >= 500 || e.field().empty()) std::abort();
  }
  return 0;
}
