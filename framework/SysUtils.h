#pragma once
// Exceptions and text formatting of the framework.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include <vantir/platform/base/TextCatalogue.h>

// The framework's general exception; every failure of the system derives from it.
class Exception : public std::exception {
 public:
  // A message as stored (a constant) is raised in the current language; composed
  // ones come translated from Format.
  explicit Exception(std::string message) : Message(Translate(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }

  std::string Message;
};

#define VANTIR_EXCEPTION(Name, Base)                           \
  class Name : public Base {                                   \
   public:                                                     \
    using Base::Base;                                          \
    const char* ClassName() const override { return #Name; } \
  }

VANTIR_EXCEPTION(EAbort, Exception);
VANTIR_EXCEPTION(EOutOfMemory, Exception);
VANTIR_EXCEPTION(EConvertError, Exception);
VANTIR_EXCEPTION(EInvalidOperation, Exception);
VANTIR_EXCEPTION(EInvalidPointer, Exception);
VANTIR_EXCEPTION(EIntfCastError, Exception);
VANTIR_EXCEPTION(EStreamError, Exception);
VANTIR_EXCEPTION(EFCreateError, EStreamError);
VANTIR_EXCEPTION(EFOpenError, EStreamError);
VANTIR_EXCEPTION(EFilerError, EStreamError);
VANTIR_EXCEPTION(EReadError, EFilerError);
VANTIR_EXCEPTION(EWriteError, EFilerError);
VANTIR_EXCEPTION(EClassNotFound, EReadError);
VANTIR_EXCEPTION(EResNotFound, Exception);
VANTIR_EXCEPTION(EListError, Exception);
VANTIR_EXCEPTION(EComponentError, Exception);
VANTIR_EXCEPTION(EOutOfResources, Exception);
VANTIR_EXCEPTION(EInvalidGraphic, Exception);
VANTIR_EXCEPTION(EInvalidGraphicOperation, Exception);

// Failures of record files and other runtime input/output; ErrorCode is the
// runtime's error number (errno where the system gave one).
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const override { return "EInOutError"; }
  int ErrorCode;
};

namespace format_detail {
template <typename T>
decltype(auto) Arg(const T& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return v.c_str();
  else
    return (v);
}
}  // namespace format_detail

// printf-style formatting into UTF-8; std::string arguments may be given for %s.
// The format is taken in the current language (platform/base/TextCatalogue.h) before
// the values go in; values are taken as they are.
template <typename... Args>
std::string Format(const char* format, const Args&... args) {
  format = TranslateText(format);
  if constexpr (sizeof...(Args) == 0) {
    return format;
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int n = std::snprintf(nullptr, 0, format, format_detail::Arg(args)...);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, format_detail::Arg(args)...);
#pragma GCC diagnostic pop
    out.resize(static_cast<size_t>(n));
    return out;
  }
}
