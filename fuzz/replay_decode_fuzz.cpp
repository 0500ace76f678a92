// Any bytes through the replay decoder, with the game's saved-value check: a replay or a refusal
// with its reason, never a crash, a hang or a read past the input.
#include "replay_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  replay_fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replay_fuzz::DecodeChecked({data, size});
  const std::vector<uint8_t> sealed = replay_fuzz::Sealed(data, size);
  replay_fuzz::DecodeChecked(sealed);
  return 0;
}
