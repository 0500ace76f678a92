#pragma once
// Elementary functions that give the same bits on every build. The C library's sin, cos, atan2,
// exp... differ in the last bit between C libraries (and even between CPUs, where one picks a
// fused-multiply-add path at run time), and a last bit is enough to move a shot across a ring's
// edge. Everything that decides a match calls these instead.
//
// Contract:
// - Only IEEE-exact operations (+ - * / sqrt, comparisons, bit moves) in a fixed order, with
//   products never fused (the build passes -ffp-contract=off), so results depend on nothing but
//   the arguments.
// - The float functions work in double and round once at the end: within 1 ulp of the true value
//   (nearly always the correctly rounded float).
// - The double functions are within a few ulp (see tests/engine/det_math_test.cpp for the
//   figures); sin, cos and tan reduce arguments of any size exactly.
// - NaN gives NaN; infinities and signed zeros behave as the C functions document.
// Angles are in radians here; the degree helpers of engine/math.h build on these.
#include <cstdint>

namespace engine::dmath {

double Sin(double x);
double Cos(double x);
double Tan(double x);
/// [-pi/2, pi/2]; NaN outside [-1, 1].
double Asin(double x);
/// [0, pi]; NaN outside [-1, 1].
double Acos(double x);
/// (-pi/2, pi/2).
double Atan(double x);
/// Angle of the point (x, y) from the +x axis, in [-pi, pi].
double Atan2(double y, double x);
double Exp(double x);
/// Natural logarithm; -inf at 0, NaN below.
double Log(double x);

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Log(float x);
/// 2^x.
float Exp2(float x);
float Log2(float x);
/// base^exponent with the C function's special cases (negative bases need an integer exponent).
float Pow(float base, float exponent);
/// Real cube root (negative for negative x).
float Cbrt(float x);

}  // namespace engine::dmath
