// The software binary80 against the x87 itself, bit for bit: every
// operation on random operand pairs of each class. The quick suite checks a
// million pairs; the long verification (label "slow") over a hundred
// million per operation, on every processor the test may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "binary80.h"
#include "extended_operands.h"

namespace raumsonde {
namespace {

using testing::Bits;
using testing::OperandClass;
using testing::OperandRandom;

// Any value of the variable, even an empty one, switches on the long verification.
bool LongVerification() { return std::getenv("RAUMSONDE_LONG_VERIFICATION") != nullptr; }

// The x87's own results, each one instruction on the operands as loaded.
long double X87(Bits b) {
    // Lays the significand and then the sign and exponent into memory as the x87 stores its 80-bit
    // format, with the padding of long double zeroed, so v holds exactly the bits drawn.
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &b.Significand, 8);
    std::memcpy(bytes + 8, &b.SignExponent, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}
long double X87Sqrt(long double x) {
    // The "t" constraint puts x on top of the x87 stack, so the root is the single fsqrt
    // instruction with no rounding through double.
    __asm__("fsqrt" : "+t"(x));
    return x;
}
std::int64_t X87Round(long double x) {
    std::int64_t i;
    // Converts under whatever rounding control is in force, here the default
    // round-to-nearest-even; the "st" clobber tells the compiler that the store pops the stack.
    __asm__("fistpll %0" : "=m"(i) : "t"(x) : "st");
    return i;
}
std::int64_t X87Trunc(long double x) {
    // FISTP under rounding control "toward zero".
    std::uint16_t saved, truncating;
    // The control word is saved and loaded back inside the same asm statement, so x87 arithmetic
    // after this call keeps its default rounding.
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    truncating = saved | 0x0c00;
    std::int64_t i;
    __asm__ volatile("fldcw %1\n\tfistpll %0\n\tfldcw %2" : "=m"(i) : "m"(truncating), "m"(saved), "t"(x) : "st");
    return i;
}

bool Same(Binary80 got, long double want) {
    // Both fields are compared bit for bit, so the sign of zero and the NaN payloads must match
    // too, which == would not check.
    const Binary80 w = Binary80::FromNative(want);
    return got.SignExponent() == w.SignExponent() && got.Significand() == w.Significand();
}

// kOps counts the operations and sizes the tables; kOpNames must stay in this order.
enum Op { kAdd, kSub, kMul, kDiv, kSqrt, kCompare, kToDouble, kRound, kTrunc, kFromDouble, kFromInteger, kOps };
constexpr const char* kOpNames[kOps] = {"+", "-", "*", "/", "sqrt", "compare", "to double", "round to int64",
                                        "trunc to int64", "from double", "from int64"};
constexpr int kClasses = static_cast<int>(std::size(testing::kOperandClasses));

// Every worker thread owns one tally, so counting needs no lock; the totals are summed after the
// threads join.
struct Tally {
    std::uint64_t Checked[kOps][kClasses] = {};
    std::uint64_t Mismatches[kOps][kClasses] = {};
    std::vector<std::string> Examples;

    void Count(Op op, int c, bool ok, Bits a, Bits b) {
        ++Checked[op][c];
        if (ok) return;
        ++Mismatches[op][c];
        // At most ten examples are kept, each with both operands in hex, so a mismatch can be
        // replayed from its bits.
        if (Examples.size() < 10) {
            char text[160];
            std::snprintf(text, sizeof text, "%s (%s): %04x:%016llx, %04x:%016llx", kOpNames[op],
                          NameOf(testing::kOperandClasses[c]), a.SignExponent,
                          static_cast<unsigned long long>(a.Significand), b.SignExponent,
                          static_cast<unsigned long long>(b.Significand));
            Examples.emplace_back(text);
        }
    }
};

// For each drawn pair all operations are checked: the binary ones on a and b, sqrt and the
// conversions on a alone. From-double and from-int64 draw their own values from the same stream,
// so every draw shifts all later ones; the tally records those values in the significand slot with
// exponent 0.
void VerifyPairs(int c, std::uint64_t seed, std::uint64_t pairs, Tally& t) {
    OperandRandom r(seed);
    const OperandClass cls = testing::kOperandClasses[c];
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const auto [a, b] = testing::DrawPair(r, cls);
        const Binary80 sa = Binary80::FromBits(a.SignExponent, a.Significand);
        const Binary80 sb = Binary80::FromBits(b.SignExponent, b.Significand);
        const long double xa = X87(a), xb = X87(b);
        t.Count(kAdd, c, Same(sa + sb, xa + xb), a, b);
        t.Count(kSub, c, Same(sa - sb, xa - xb), a, b);
        t.Count(kMul, c, Same(sa * sb, xa * xb), a, b);
        t.Count(kDiv, c, Same(sa / sb, xa / xb), a, b);
        t.Count(kSqrt, c, Same(Sqrt(sa), X87Sqrt(xa)), a, b);
        // All six comparisons must agree, which also covers unordered NaN operands, where every
        // one but != is false.
        const bool compared = (sa < sb) == (xa < xb) && (sa <= sb) == (xa <= xb) && (sa > sb) == (xa > xb) &&
                              (sa >= sb) == (xa >= xb) && (sa == sb) == (xa == xb) && (sa != sb) == (xa != xb);
        t.Count(kCompare, c, compared, a, b);
        const double da = static_cast<double>(sa), xda = static_cast<double>(xa);
        // memcmp compares the doubles' bits, so a -0 against +0 or a different NaN counts as a
        // mismatch.
        t.Count(kToDouble, c, std::memcmp(&da, &xda, sizeof da) == 0, a, b);
        t.Count(kRound, c, RoundToInt64(sa) == X87Round(xa), a, b);
        t.Count(kTrunc, c, TruncToInt64(sa) == X87Trunc(xa), a, b);
        const std::uint64_t doubleBits = testing::DrawDoubleBits(r);
        double d;
        std::memcpy(&d, &doubleBits, sizeof d);
        t.Count(kFromDouble, c, Same(Binary80(d), static_cast<long double>(d)), {0, doubleBits}, b);
        const std::int64_t n = testing::DrawInteger(r);
        t.Count(kFromInteger, c, Same(Binary80(n), static_cast<long double>(n)),
                {0, static_cast<std::uint64_t>(n)}, b);
    }
}

TEST(Binary80, EqualsTheX87OnEveryOperationAndOperandClass) {
    // Quick: a million pairs in all; long: 17 million per class, over a
    // hundred million per operation.
    const std::uint64_t perClass = LongVerification() ? 17000000 : 1000000 / kClasses + 1;
    // hardware_concurrency may report 0; max keeps at least one worker.
    const unsigned threads = LongVerification() ? std::max(1u, std::thread::hardware_concurrency()) : 1;
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            for (int c = 0; c < kClasses; ++c) {
                // perClass is split evenly and the first perClass % threads workers take one more:
                // 17000000 over 3 threads gives 5666667, 5666667 and 5666666.
                const std::uint64_t share = perClass / threads + (w < perClass % threads ? 1 : 0);
                // Each class and worker gets its own seed, so runs repeat exactly on one machine,
                // but the pairs of the long run depend on its thread count.
                VerifyPairs(c, 0x5eed0000ull + 1000 * static_cast<std::uint64_t>(c) + w, share, tallies[w]);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    Tally total;
    for (const Tally& t : tallies) {
        for (int op = 0; op < kOps; ++op) {
            for (int c = 0; c < kClasses; ++c) {
                total.Checked[op][c] += t.Checked[op][c];
                total.Mismatches[op][c] += t.Mismatches[op][c];
            }
        }
        // Each kept example becomes a separate failure, at most ten per thread.
        for (const std::string& e : t.Examples) ADD_FAILURE() << e;
    }
    for (int op = 0; op < kOps; ++op) {
        std::uint64_t checked = 0, mismatches = 0;
        std::string perClassText;
        for (int c = 0; c < kClasses; ++c) {
            checked += total.Checked[op][c];
            mismatches += total.Mismatches[op][c];
            perClassText += std::string(", ") + NameOf(testing::kOperandClasses[c]) + " " +
                            std::to_string(total.Checked[op][c]) + "/" + std::to_string(total.Mismatches[op][c]);
        }
        // Prints a summary per operation even when everything matches, with checked and mismatched
        // counts per class.
        std::printf("%-15s %llu pairs, %llu mismatches (checked/mismatches%s)\n", kOpNames[op],
                    static_cast<unsigned long long>(checked), static_cast<unsigned long long>(mismatches),
                    perClassText.c_str());
        EXPECT_EQ(mismatches, 0u) << kOpNames[op];
    }
}

// Literals become their extended value at compile time, in a build where
// long double is another format too (WebAssembly's binary128).
TEST(Binary80, LiteralsAreTheirExtendedValues) {
    // Built at compile time by Binary80::Literal and compared through FromNative with the same
    // literals as native long doubles; among them are one, -(2^63 + 1) which needs all 64
    // significand bits, the smallest normal, the largest finite value and zero.
    constexpr Binary80 literals[] = {Binary80::Literal(1.0L), Binary80::Literal(-0x1p63L - 1.0L),
                                     Binary80::Literal(0xd.5c7d2f5b1e5d352p-26L), Binary80::Literal(4.923e12L),
                                     Binary80::Literal(-0x1p-16382L), Binary80::Literal(0x1.fffffffffffffffep16383L),
                                     Binary80::Literal(0.0L)};
    const long double natives[] = {1.0L, -0x1p63L - 1.0L, 0xd.5c7d2f5b1e5d352p-26L, 4.923e12L, -0x1p-16382L,
                                   0x1.fffffffffffffffep16383L, 0.0L};
    for (std::size_t i = 0; i < std::size(natives); ++i) {
        EXPECT_TRUE(Same(literals[i], natives[i])) << i;
    }
}

// What the operand classes are for: each reaches the cases it names, so a
// fault there cannot hide behind a class that never goes near it.
TEST(Binary80, OperandClassesReachTheirHardCases) {
    // unsigned __int128 is a GCC and Clang extension; __extension__ keeps pedantic builds from
    // warning.
    __extension__ typedef unsigned __int128 U128;
    OperandRandom r(1);
    int ties = 0, deepCancellations = 0, denormalResults = 0, overflows = 0;
    for (int i = 0; i < 20000; ++i) {
        const auto [a, b] = testing::DrawPair(r, OperandClass::Ties);
        // A product of 65 significant bits ending in 1: exactly halfway.
        const U128 p = static_cast<U128>(a.Significand) * b.Significand;
        // A product of two significands with their top bits set has its top at bit 127 or 126;
        // shifting puts it at 127, and the low 64 bits then equal 0x8000000000000000 only when
        // exactly the bit below the kept 64 is set.
        const U128 normalized = p >> 127 != 0 ? p : p << 1;
        if (static_cast<std::uint64_t>(normalized) == 0x8000000000000000ull) ++ties;
        const auto [c, d] = testing::DrawPair(r, OperandClass::Cancellation);
        // The signs are masked off so both operands are positive and the subtraction really
        // cancels.
        const Binary80 difference = Binary80::FromBits(c.SignExponent & 0x7fff, c.Significand) -
                                    Binary80::FromBits(d.SignExponent & 0x7fff, d.Significand);
        // Deep means the result's exponent lies more than 40 below the minuend's.
        if (difference != 0 && (difference.SignExponent() & 0x7fff) + 40 < (c.SignExponent & 0x7fff)) ++deepCancellations;
        const auto [e, f] = testing::DrawPair(r, OperandClass::RangeEdges);
        const Binary80 product = Binary80::FromBits(e.SignExponent, e.Significand) * Binary80::FromBits(f.SignExponent, f.Significand);
        // An exponent field of zero with a non-zero significand is a denormal result.
        if ((product.SignExponent() & 0x7fff) == 0 && product.Significand() != 0) ++denormalResults;
        if (IsInf(product)) ++overflows;
    }
    // Each hard case must occur in more than 200 of the 20000 draws, over 1 %.
    EXPECT_GT(ties, 200);
    EXPECT_GT(deepCancellations, 200);
    EXPECT_GT(denormalResults, 200);
    EXPECT_GT(overflows, 200);
}

}  // namespace
}  // namespace raumsonde
