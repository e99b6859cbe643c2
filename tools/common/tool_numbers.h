// tool_numbers: the numbers that avltree-dot and avltree-diff read and write
// as text, done here rather than by the C++ library's floating-point
// std::from_chars and std::to_chars, which not every library has (emscripten's
// libc++ lacks them), with the same results on every platform.
//
// A decimal is read as std::from_chars reads a whole text in its general
// format: an optional "-", digits with an optional decimal point (at least one
// digit), and an optional exponent ("e" or "E", an optional sign, digits); or
// "inf", "infinity" or "nan", "nan(" letters, digits and "_" ")", in any case.
// Its value is the double nearest to it, ties to the even one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The number with a comma before each group of three digits: "33,554,432".
std::string with_commas(uint64_t number);

/// Reads text, the whole of it, as a decimal. False when it is not one, or
/// when its value is beyond the range of a double: too large, or so small
/// that it rounds to 0 (a numeral of zeros is 0).
bool parse_decimal(std::string_view text, double* value);

/// Appends number rounded to hundredths, std::round(number * 100) / 100, in
/// fixed notation with at most two decimals and no trailing zeros: "12.5",
/// "0.03", "7", "-0". An infinity or a NaN is "inf", "-inf", "nan" or "-nan".
void append_two_decimals(std::string* text, double number);
