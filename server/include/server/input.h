#pragma once
// Strict reading of what a client sends: JSON bodies (an object of known fields, each of its one
// type and range), base64, display names, ids. Anything else is refused with a BadInput that names
// the field, which the API answers as a 4xx JSON error.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class BadInput : public std::runtime_error {
 public:
  BadInput(int status, std::string field, const std::string& message)
      : std::runtime_error(message), status_(status), field_(std::move(field)) {}
  int status() const { return status_; }
  const std::string& field() const { return field_; }

 private:
  int status_;
  std::string field_;
};

/// Nesting deeper than this is refused before it is built (no body of this API nests past 2).
inline constexpr int kMostJsonDepth = 8;

/// The body as a JSON object: Content-Type application/json (415 otherwise, field "Content-Type"),
/// well-formed UTF-8 JSON (400, field "body"), an object, no deeper than kMostJsonDepth. An empty
/// body reads as {} when emptyIsObject.
nlohmann::json ParseObject(std::string_view body, std::string_view contentType, bool emptyIsObject = false);
/// Refuses any field of the object not in known (400, naming the first such field).
void OnlyFields(const nlohmann::json& object, std::initializer_list<std::string_view> known);
/// A whole number in [min, max] (not a fraction, a string or a bool); 400 naming the field otherwise.
int64_t IntegerField(const nlohmann::json& object, const std::string& name, int64_t min, int64_t max);
/// A string of at most maxBytes; 400 naming the field otherwise.
std::string StringField(const nlohmann::json& object, const std::string& name, size_t maxBytes);

/// Standard base64 with its padding, nothing else (no spaces, no line breaks); none otherwise.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

/// Why a display name cannot be used (one sentence), or empty: 1 to 20 characters of well-formed
/// UTF-8, none of them a control character (C0, DEL, C1) or a line, paragraph or direction-changing
/// mark.
std::string DisplayNameProblem(std::string_view name);
/// A match id: 32 lowercase hex digits.
bool IsMatchId(std::string_view id);
/// A tournament id in a path: a whole number from 1.
std::optional<int64_t> PathId(std::string_view text);

}  // namespace server
