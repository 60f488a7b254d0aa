#include "libmvk/text/TextEncoding.h"

#include <windows.h>

#include <climits>

namespace mylib {

namespace {

// Code page 936 is converted by the system itself: MinGW's C run time has
// no ".936" locale.
constexpr UINT kGbkCodePage = 936;

std::wstring toWide(UINT codePage, const std::string& text)
{
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::wstring::size_type>(needed), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0], needed)
        != needed) {
        return {};
    }
    return wide;
}

// UTF-8 rejects lone surrogates through WC_ERR_INVALID_CHARS; code page 936
// reports a character it lacks through the default-character flag, and
// best-fit substitutes are refused so that no text (a path, say) silently
// turns into a different one.
std::string fromWide(UINT codePage, const std::wstring& wide)
{
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;

    const int needed = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                           nullptr, usedDefaultOut);
    if (needed <= 0 || usedDefault) {
        return {};
    }
    std::string text(static_cast<std::string::size_type>(needed), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, &text[0], needed, nullptr,
                            usedDefaultOut)
            != needed
        || usedDefault) {
        return {};
    }
    return text;
}

} // namespace

std::wstring GbkToWide(const std::string& gbk)
{
    return toWide(kGbkCodePage, gbk);
}

std::string WideToGbk(const std::wstring& wide)
{
    return fromWide(kGbkCodePage, wide);
}

std::wstring Utf8ToWide(const std::string& utf8)
{
    return toWide(CP_UTF8, utf8);
}

std::string WideToUtf8(const std::wstring& wide)
{
    return fromWide(CP_UTF8, wide);
}

std::string GbkToUtf8(const std::string& gbk)
{
    return WideToUtf8(GbkToWide(gbk));
}

std::string Utf8ToGbk(const std::string& utf8)
{
    return WideToGbk(Utf8ToWide(utf8));
}

} // namespace mylib
