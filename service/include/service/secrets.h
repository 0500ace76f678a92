#pragma once
// Secrets and their digests: random bytes from the system's generator (getrandom), SHA-256 through
// OpenSSL, and hex text for both.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace service {

/// n bytes from getrandom (blocks until the kernel's generator is seeded; throws std::runtime_error
/// if the system refuses).
std::vector<uint8_t> RandomBytes(size_t n);
uint64_t RandomUint64();
/// Lowercase hex, two digits a byte.
std::string Hex(std::span<const uint8_t> bytes);
std::array<uint8_t, 32> Sha256(std::span<const uint8_t> bytes);
std::array<uint8_t, 32> Sha256(std::string_view text);

}  // namespace service
