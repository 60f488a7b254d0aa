#pragma once

#include <string>

// Conversions between GBK (Windows code page 936, the system's own text),
// UTF-8 and wide (UTF-16) text. Each is strict: input that cannot be
// converted as a whole gives the empty text, never a partial result.

namespace mylib {

std::wstring GbkToWide(const std::string& gbk);
std::string WideToGbk(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);

} // namespace mylib
