#pragma once
// What both replay fuzz targets share: the checks on what the decoder answers.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/log.h"
#include "engine/replay.h"
#include "progression/saved_values.h"
#include "support/crafted_replays.h"

namespace replay_fuzz {

// A broken promise of the decoder's: said, then a crash the fuzzer keeps the input of.
[[noreturn]] inline void Broken(const char* what, const engine::ReplayRead& read) {
  std::fprintf(stderr, "replay fuzz: %s (error %d, message \"%s\")\n", what, static_cast<int>(read.error),
               read.message.c_str());
  std::abort();
}

/// Decodes bytes as the programs do and checks the answer: a refusal has a kind and a sentence; a
/// replay read is whole, and written again it reads back to the same bytes.
inline engine::ReplayRead DecodeChecked(std::span<const uint8_t> bytes) {
  engine::ReplayRead read = engine::DecodeReplay(bytes, content::SavedValueProblem);
  if (!read.replay) {
    if (read.error == engine::ReplayError::None || read.message.empty()) Broken("a refusal without its reason", read);
    return read;
  }
  if (read.error != engine::ReplayError::None || !read.message.empty()) Broken("a replay read with an error", read);
  const std::vector<uint8_t> again = engine::EncodeReplay(*read.replay);
  const engine::ReplayRead reread = engine::DecodeReplay(again, content::SavedValueProblem);
  if (!reread.replay) Broken("a replay read that does not read again once written", reread);
  if (engine::EncodeReplay(*reread.replay) != again) Broken("a replay that changes each time it is written", reread);
  return read;
}

/// The input as given and sealed with its right checksum: otherwise nearly every change is caught
/// by the checksum and nothing behind it is ever reached.
inline std::vector<uint8_t> Sealed(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  crafted::Reseal(bytes);
  return bytes;
}

inline void Quiet() {
  engine::Log::SetEcho(false);
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
}

}  // namespace replay_fuzz
