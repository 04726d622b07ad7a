// Arithmetic with other forms for processors with AVX2 and with AVX-512, chosen when it first runs. A form is one
// always-inline body compiled three times: plainly, for AVX2 and for AVX-512 (form_for_processor below); each gives the
// same bits, as long as the body keeps its products and sums apart (AVX2 brings no fused multiply-add; in the
// AVX-512 form the body switches contraction off with `#pragma clang fp contract(off)` unless its whole library is
// built with -ffp-contract=off). The AVX-512 form is only built by clang, and neither is built for Windows: GCC there
// does not align the stack for 32-byte values.
#pragma once

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#define KEST_FORM_AVX2 1
#define KEST_FORM_AVX2_TARGET [[gnu::target("avx2")]]
#if defined(__clang__)
#define KEST_FORM_AVX512 1
#define KEST_FORM_AVX512_TARGET [[gnu::target("avx512f,avx512dq,avx512vl,avx512bw"), clang::min_vector_width(512)]]
#endif
#endif

// Before a loop whose iterations read and write no element that another iteration touches (the compiler cannot
// always prove it through references and fields): lets it run the loop a few elements at a time.
// Clang asks for the vector form with this hint and warns when it cannot make one, which AddressSanitizer's checks on
// every access prevent: a sanitized build (the fuzzing build instruments the sound library) goes without the hint.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEST_INDEPENDENT_ITERATIONS
#endif
#endif
#if defined(KEST_INDEPENDENT_ITERATIONS)
#elif defined(__clang__)
#define KEST_INDEPENDENT_ITERATIONS _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define KEST_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#else
#define KEST_INDEPENDENT_ITERATIONS
#endif

// A row of pixels is worked out in whole blocks of this many (a row's arrays leave room for a block past its last
// pixel), so that the compiler's blocks of 2, 4 or 8 leave no pixel-by-pixel remainder.
inline constexpr int32_t kFormBlock = 8;

// The end of the blocks that cover the pixels first .. end - 1.
constexpr int32_t form_blocks_end(int32_t first, int32_t end)
{
    return first + (end - first + kFormBlock - 1) / kFormBlock * kFormBlock;
}

// The forms of an always-inline body taking Args: each calls the body, which the compiler inlines and compiles for
// the form's processor.
template <auto Body, class... Args> void form_plain(Args... args)
{
    Body(args...);
}

#if defined(KEST_FORM_AVX2)
template <auto Body, class... Args> KEST_FORM_AVX2_TARGET void form_avx2(Args... args)
{
    Body(args...);
}
#endif

#if defined(KEST_FORM_AVX512)
template <auto Body, class... Args> KEST_FORM_AVX512_TARGET void form_avx512(Args... args)
{
    Body(args...);
}
#endif

// The form of the body for this processor, chosen on the first call.
template <auto Body, class... Args> auto form_for_processor() -> void (*)(Args...)
{
#if defined(KEST_FORM_AVX512)
    static const bool has_avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx512 ? form_avx512<Body, Args...> : has_avx2 ? form_avx2<Body, Args...> : form_plain<Body, Args...>;
#elif defined(KEST_FORM_AVX2)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2 ? form_avx2<Body, Args...> : form_plain<Body, Args...>;
#else
    return form_plain<Body, Args...>;
#endif
}
