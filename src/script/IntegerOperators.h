#pragma once
// The evaluator's arithmetic on script integers: 32-bit wrapping, division
// by zero giving 0, comparisons and the logic operators giving 1 or 0.
// Operators are the evaluator's codes ('8' "+", '9' "-", 'a' "*", ...).
#include <cstdint>

namespace tsukimi::integer_ops {

inline int32_t Wrap(uint32_t value)
{
    return static_cast<int32_t>(value);
}

inline uint32_t Bits(int32_t value)
{
    return static_cast<uint32_t>(value);
}

inline int32_t Quotient(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return Wrap(0u - Bits(a)); // INT32_MIN / -1 wraps to itself
    return a / b;
}

inline int32_t Remainder(int32_t a, int32_t b)
{
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// The operators Result knows (every binary operator but assignment 'h').
inline bool IsIntegerOperator(char code)
{
    switch (code) {
    case '8':
    case '9':
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case '2':
    case '3':
    case '0':
    case '1':
    case '4':
    case '5':
    case 'i':
    case 'j':
    case '6':
    case '7':
        return true;
    default:
        return false;
    }
}

inline int32_t Result(char code, int32_t a, int32_t b)
{
    const uint32_t x = Bits(a), y = Bits(b);
    switch (code) {
    case '8':
        return Wrap(x + y);
    case '9':
        return Wrap(x - y);
    case 'a':
        return Wrap(x * y);
    case 'b':
        return Quotient(a, b);
    case 'c':
        return Remainder(a, b);
    case 'd':
        return Wrap(x | y);
    case 'e':
        return Wrap(x & y);
    case 'f':
        return Wrap(x ^ y);
    case '2':
        return Wrap(x << (y & 31));
    case '3':
        return Wrap(x >> (y & 31));
    case '0':
        return a == b ? 1 : 0;
    case '1':
        return a != b ? 1 : 0;
    case '4':
        return a <= b ? 1 : 0;
    case '5':
        return a >= b ? 1 : 0;
    case 'i':
        return a > b ? 1 : 0;
    case 'j':
        return a < b ? 1 : 0;
    case '6':
        return a == 1 && b == 1 ? 1 : 0;
    default:
        return a == 1 || b == 1 ? 1 : 0; // '7'
    }
}

// A variable's unary sign applied ('-' negates, '^' complements).
inline int32_t Signed(char sign, int32_t value)
{
    if (sign == '-') return Wrap(0u - Bits(value));
    if (sign == '^') return Wrap(~Bits(value));
    return value;
}

} // namespace tsukimi::integer_ops
