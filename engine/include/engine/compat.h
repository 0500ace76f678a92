#pragma once
// The few standard-library names the browser build's C++ library (an older libc++) lacks or
// spells differently, in one place so the rest of the code reads the same on every build. On a
// native build each name here is the standard one, so its behaviour is the standard's.
//
//   engine::coro::coroutine_handle, suspend_always, suspend_never   <coroutine> or its draft
//   ENGINE_HAS_THREADS, engine::StopToken                           threads, or their absence
//   engine::BitCast                                                 std::bit_cast
//   engine::FromChars (float, double)                               std::from_chars for numbers
//   engine::BesselJ                                                 std::cyl_bessel_j, whole orders
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif

// A browser page without shared memory has one thread: the page's. Work that a native build does
// on a background thread runs on the frame loop there instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ENGINE_HAS_THREADS 0
#else
#define ENGINE_HAS_THREADS 1
#endif

#if ENGINE_HAS_THREADS
#include <stop_token>
#endif

namespace engine {

#if ENGINE_HAS_THREADS
using StopToken = std::stop_token;
#else
/// With one thread nobody can ask a running job to stop: the token never says stop.
struct StopToken {
  bool stop_requested() const noexcept { return false; }
};
#endif

/// The Bessel function of the first kind J_n(x), for a whole order n >= 0.
inline double BesselJ(int n, double x) {
#if defined(__cpp_lib_math_special_functions) || defined(__STDCPP_MATH_SPEC_FUNCS__)
  return std::cyl_bessel_j(static_cast<double>(n), x);
#else
  return ::jn(n, x);  // the C library's (POSIX) integer-order Bessel function
#endif
}

/// std::bit_cast: the same bits read as another trivially copyable type of the same size.
template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

// clang-format 14 would join the requires clauses onto the declarations.
// clang-format off
#if defined(__cpp_lib_to_chars)
/// std::from_chars for a float or a double (the general format, no leading '+' or blanks).
template <typename T>
  requires std::is_floating_point_v<T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  return std::from_chars(first, last, value);
}
#else
/// std::from_chars for a float or a double, where the library has it only for integers: the C
/// library's correctly rounded strtod on a copy, refusing what from_chars refuses (leading blanks,
/// a '+') and reading "0x1p3" as from_chars does (the 0 alone); value is untouched on failure.
template <typename T>
  requires std::is_floating_point_v<T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    const std::string text(first, last);
  const char* digits = text.c_str() + (text.size() > 0 && text[0] == '-' ? 1 : 0);
  const bool refused = text.empty() || *digits == '+' || *digits == '-' || *digits == ' ' || *digits == '\t' ||
                       *digits == '\n' || *digits == '\r' || *digits == '\f' || *digits == '\v';
  if (refused) return {first, std::errc::invalid_argument};
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    value = digits == text.c_str() ? T(0) : -T(0);
    return {first + (digits - text.c_str()) + 1, std::errc()};
  }
  char* end = nullptr;
  errno = 0;
  const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                            : static_cast<T>(std::strtod(text.c_str(), &end));
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}
#endif
// clang-format on

}  // namespace engine
