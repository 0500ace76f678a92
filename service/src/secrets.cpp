/*
 * Supplies random bytes from the kernel, hex text and SHA-256 digests; failures of the generator
 * or the hash are thrown, so a caller never gets a partly filled result.
 */
#include "service/secrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace service {

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  size_t filled = 0;
  while (filled < n) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what is already filled.
    const ssize_t got = getrandom(bytes.data() + filled, n - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("the system's random generator refused: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
  return bytes;
}

uint64_t RandomUint64() {
  const std::vector<uint8_t> b = RandomBytes(8);
  uint64_t v = 0;
  // The first byte ends up highest: 01 02 becomes 0x0102.
  for (const uint8_t x : b) v = (v << 8) | x;
  return v;
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) {
    // High nibble first, so 0xa7 becomes "a7" and n bytes give 2n digits.
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::array<uint8_t, 32> Sha256(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

std::array<uint8_t, 32> Sha256(std::string_view text) {
  return Sha256(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace service
