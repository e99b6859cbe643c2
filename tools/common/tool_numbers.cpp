#include "tool_numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A natural number of any size, in 32-bit limbs from the lowest, with no
// zero limb on top: exact arithmetic for the few steps that turn a decimal
// into the nearest double and a double into its decimals.
class Natural {
public:
    explicit Natural(uint64_t n = 0)
    {
        for (; n != 0; n >>= 32)
            limbs_.push_back(static_cast<uint32_t>(n));
    }

    bool is_zero() const { return limbs_.empty(); }

    size_t bit_length() const
    {
        return limbs_.empty() ? 0 : 32 * limbs_.size() - static_cast<size_t>(std::countl_zero(limbs_.back()));
    }

    void multiply_add(uint32_t factor, uint32_t addend)
    {
        uint64_t carry = addend;
        for (uint32_t& limb : limbs_) {
            uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs_.push_back(static_cast<uint32_t>(carry));
        trim();
    }

    void multiply_by_power_of_ten(uint64_t exponent)
    {
        for (; exponent >= 9; exponent -= 9)
            multiply_add(1000000000, 0);
        for (; exponent > 0; --exponent)
            multiply_add(10, 0);
    }

    void shift_left(size_t bits)
    {
        if (is_zero())
            return;
        size_t limbs = bits / 32;
        unsigned rest = bits % 32;
        limbs_.insert(limbs_.begin(), limbs, 0);
        if (rest != 0) {
            uint32_t carry = 0;
            for (size_t k = limbs; k < limbs_.size(); ++k) {
                uint32_t limb = limbs_[k];
                limbs_[k] = limb << rest | carry;
                carry = limb >> (32 - rest);
            }
            if (carry != 0)
                limbs_.push_back(carry);
        }
    }

    /// Subtracts other, which is not larger.
    void subtract(const Natural& other)
    {
        int64_t borrow = 0;
        for (size_t k = 0; k < limbs_.size(); ++k) {
            int64_t difference = int64_t{limbs_[k]} - (k < other.limbs_.size() ? other.limbs_[k] : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            limbs_[k] = static_cast<uint32_t>(difference + (borrow << 32));
        }
        trim();
    }

    /// Divides by divisor, and gives the remainder.
    uint32_t divide(uint32_t divisor)
    {
        uint64_t remainder = 0;
        for (size_t k = limbs_.size(); k-- > 0;) {
            uint64_t part = remainder << 32 | limbs_[k];
            limbs_[k] = static_cast<uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        trim();
        return static_cast<uint32_t>(remainder);
    }

    friend int compare(const Natural& a, const Natural& b)
    {
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (size_t k = a.limbs_.size(); k-- > 0;) {
            if (a.limbs_[k] != b.limbs_[k])
                return a.limbs_[k] < b.limbs_[k] ? -1 : 1;
        }
        return 0;
    }

    /// The decimal digits.
    std::string digits() const
    {
        std::string text;
        Natural rest = *this;
        do {
            uint32_t group = rest.divide(1000000000);
            for (int k = 0; k < 9 && (group != 0 || !rest.is_zero()); ++k, group /= 10)
                text += static_cast<char>('0' + group % 10);
        } while (!rest.is_zero());
        if (text.empty())
            text = "0";
        std::reverse(text.begin(), text.end());
        return text;
    }

private:
    void trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }

    std::vector<uint32_t> limbs_;
};

// The quotient of numerator by denominator, which is below 2^55, and the
// remainder left in numerator.
uint64_t divide(Natural* numerator, const Natural& denominator)
{
    uint64_t quotient = 0;
    for (int bit = 54; bit >= 0; --bit) {
        Natural shifted = denominator;
        shifted.shift_left(static_cast<size_t>(bit));
        if (compare(shifted, *numerator) <= 0) {
            numerator->subtract(shifted);
            quotient |= uint64_t{1} << bit;
        }
    }
    return quotient;
}

constexpr int mantissa_bits = 53;
constexpr int64_t lowest_exponent = -1074;  // of the least subnormal, 2^-1074
constexpr int64_t highest_exponent = 971;   // of the largest double's last bit

// The double nearest to digits * 10^exponent, digits a numeral without
// leading zeros, ties to even; false when it rounds to 0 or to infinity.
bool nearest_double(const std::string& digits, int64_t exponent, double* value)
{
    // 10^310 is beyond every double, and 10^-330 rounds to 0.
    auto magnitude = static_cast<int64_t>(digits.size()) + exponent;
    if (magnitude > 310 || magnitude < -330)
        return false;
    Natural numerator;
    for (char digit : digits)
        numerator.multiply_add(10, static_cast<uint32_t>(digit - '0'));
    Natural denominator(1);
    if (exponent >= 0)
        numerator.multiply_by_power_of_ten(static_cast<uint64_t>(exponent));
    else
        denominator.multiply_by_power_of_ten(static_cast<uint64_t>(-exponent));
    // The value is numerator / denominator * 2^binary, with the quotient
    // between 2^52 and 2^54 unless that would be below the subnormals.
    int64_t binary = std::max(static_cast<int64_t>(numerator.bit_length()) -
                                  static_cast<int64_t>(denominator.bit_length()) - mantissa_bits,
                              lowest_exponent);
    uint64_t quotient;
    Natural remainder;
    Natural divisor;
    for (;; ++binary) {
        remainder = numerator;
        divisor = denominator;
        if (binary >= 0)
            divisor.shift_left(static_cast<size_t>(binary));
        else
            remainder.shift_left(static_cast<size_t>(-binary));
        quotient = divide(&remainder, divisor);
        if (quotient < uint64_t{1} << mantissa_bits)
            break;
    }
    remainder.shift_left(1);
    int half = compare(remainder, divisor);
    if (half > 0 || (half == 0 && (quotient & 1) != 0))
        ++quotient;
    if (quotient == uint64_t{1} << mantissa_bits) {
        quotient >>= 1;
        ++binary;
    }
    if (quotient == 0 || binary > highest_exponent)
        return false;
    *value = std::ldexp(static_cast<double>(quotient), static_cast<int>(binary));
    return true;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// "nan", or "nan(" and a sequence of letters, digits and "_", and ")".
bool is_nan_text(std::string_view text)
{
    if (text.size() == 3)
        return equals_ignoring_case(text, "nan");
    if (text.size() < 5 || !equals_ignoring_case(text.substr(0, 4), "nan(") || !text.ends_with(')'))
        return false;
    return std::all_of(text.begin() + 4, text.end() - 1, [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
}

// Every midpoint between two neighbouring doubles has at most 767 significant
// digits, so a numeral's first kept_digits - 1 digits, and a 1 after them for
// any other digit that is not 0, round as the whole numeral does.
constexpr size_t kept_digits = 800;
// An exponent beyond any that can matter, where its digits stop counting.
constexpr int64_t largest_exponent = 1000000000000;

// Appends a number of hundredths, given by its digits: the units, and the
// decimals that are not trailing zeros.
void append_hundredths(std::string* text, std::string_view digits)
{
    char padded[3] = {'0', '0', '0'};
    if (digits.size() < 3) {
        std::copy(digits.begin(), digits.end(), padded + 3 - digits.size());
        digits = std::string_view(padded, 3);
    }
    size_t units = digits.size() - 2;
    text->append(digits.substr(0, units));
    size_t decimals = digits[units + 1] != '0' ? 2 : digits[units] != '0' ? 1 : 0;
    if (decimals > 0) {
        *text += '.';
        text->append(digits.substr(units, decimals));
    }
}

}  // namespace

std::string with_commas(uint64_t number)
{
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

bool parse_decimal(std::string_view text, double* value)
{
    bool negative = text.starts_with('-');
    text.remove_prefix(negative ? 1 : 0);
    double sign = negative ? -1 : 1;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        *value = std::copysign(std::numeric_limits<double>::infinity(), sign);
        return true;
    }
    if (is_nan_text(text)) {
        *value = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
        return true;
    }
    // The significant digits, and the power of ten of the last.
    std::string digits;
    int64_t exponent = 0;
    bool dropped = false;  // a digit other than 0 after the kept ones
    bool any_digit = false;
    bool after_point = false;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '.' && !after_point) {
            after_point = true;
            continue;
        }
        if (!is_digit(c))
            break;
        any_digit = true;
        if (digits.empty() && c == '0') {
            exponent -= after_point ? 1 : 0;
        } else if (digits.size() + 1 < kept_digits) {
            digits += c;
            exponent -= after_point ? 1 : 0;
        } else {
            dropped = dropped || c != '0';
            exponent += after_point ? 0 : 1;
        }
    }
    if (!any_digit)
        return false;
    if (at < text.size()) {
        // The exponent: all that is left.
        std::string_view rest = text.substr(at + 1);
        if (text[at] != 'e' && text[at] != 'E')
            return false;
        bool below = rest.starts_with('-');
        rest.remove_prefix(below || rest.starts_with('+') ? 1 : 0);
        if (rest.empty() || !std::all_of(rest.begin(), rest.end(), is_digit))
            return false;
        int64_t power = 0;
        for (char c : rest)
            power = std::min(power * 10 + (c - '0'), largest_exponent);
        exponent += below ? -power : power;
    }
    if (dropped) {
        digits += '1';
        --exponent;
    }
    if (digits.empty()) {
        *value = std::copysign(0.0, sign);
        return true;
    }
    if (!nearest_double(digits, exponent, value))
        return false;
    *value = std::copysign(*value, sign);
    return true;
}

void append_two_decimals(std::string* text, double number)
{
    double rounded = std::round(number * 100) / 100;
    if (std::signbit(rounded))
        *text += '-';
    if (std::isinf(rounded) || std::isnan(rounded)) {
        *text += std::isinf(rounded) ? "inf" : "nan";
        return;
    }
    // rounded is mantissa * 2^binary exactly; its hundredths, to the nearest
    // and ties to even, are those of mantissa * 100 * 2^binary.
    uint64_t bits;
    memcpy(&bits, &rounded, sizeof bits);
    auto biased = static_cast<int>(bits >> 52 & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased != 0)
        mantissa |= uint64_t{1} << 52;
    int binary = std::max(biased, 1) - 1075;
    uint64_t scaled = mantissa * 100;  // below 2^60
    if (binary >= 0) {
        Natural exact(scaled);
        exact.shift_left(static_cast<size_t>(binary));
        append_hundredths(text, exact.digits());
        return;
    }
    // Below 2^60, scaled * 2^binary is less than a half when -binary is 62
    // or more.
    uint64_t whole = 0;
    if (int shift = -binary; shift < 62) {
        whole = scaled >> shift;
        uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        uint64_t half = uint64_t{1} << (shift - 1);
        whole += rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0;
    }
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, whole);
    (void)error;
    append_hundredths(text, std::string_view(digits, static_cast<size_t>(end - digits)));
}
