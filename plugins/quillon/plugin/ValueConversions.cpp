#include "plugins/quillon/plugin/ValueConversions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plugin {

namespace {

// The leading decimal integer of a text (after white space, with a sign);
// 0 when there is none. Out-of-range numbers stop at the 64-bit limits.
std::int64_t leadingInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    return end == text ? 0 : n;
}

// A real's value truncated toward zero, kept inside the 64-bit range (a
// value beyond it, or not a number, would make the cast undefined).
std::int64_t truncated(double d)
{
    if (std::isnan(d))
        return 0;
    constexpr double kLimit = 9223372036854775807.0;
    if (d >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::string textOf(const value& v)
{
    const char* text = v;
    return text != nullptr ? std::string(text) : std::string();
}

std::int64_t int64Of(const value& v)
{
    if (v.__type == SOAP_TYPE__boolean)
        return *static_cast<const _boolean*>(v.ref) ? 1 : 0;
    if (v.__type == SOAP_TYPE__i4)
        return *static_cast<const _i4*>(v.ref);
    if (v.__type == SOAP_TYPE__int)
        return *static_cast<const _int*>(v.ref);
    if (v.__type == SOAP_TYPE__double)
        return truncated(*static_cast<const _double*>(v.ref));
    return leadingInteger(static_cast<const char*>(v));
}

int intOf(const value& v)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(int64Of(v))));
}

double realOf(const value& v)
{
    if (v.__type == SOAP_TYPE__boolean)
        return *static_cast<const _boolean*>(v.ref) ? 1.0 : 0.0;
    if (v.__type == SOAP_TYPE__i4)
        return *static_cast<const _i4*>(v.ref);
    if (v.__type == SOAP_TYPE__int)
        return static_cast<double>(*static_cast<const _int*>(v.ref));
    if (v.__type == SOAP_TYPE__double)
        return *static_cast<const _double*>(v.ref);
    const char* text = v;
    if (text == nullptr)
        return 0.0;
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    return end == text ? 0.0 : d;
}

bool truthOf(const value& v)
{
    return v.is_true();
}

std::size_t textLengthOf(const value& v)
{
    if (v.__type != SOAP_TYPE__string || v.ref == nullptr)
        return 0;
    return std::strlen(static_cast<const char*>(v.ref));
}

bool hasParam(value& request, const char* name)
{
    return request.has("params") && request["params"].has(name);
}

value& paramOf(value& request, const char* name)
{
    return request["params"][name];
}

}  // namespace plugin
