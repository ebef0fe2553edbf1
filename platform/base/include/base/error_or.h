// A platform operation's result: its value, or the platform's error code (base/error.h) saying
// why there is none. ErrorOr<void> is a bare outcome. Tested with `if (result)`; the error of a
// success is Error::None.
//
//   kernel::ErrorOr<Started> started = StartSession(request, parameters);
//   if (!started) return Report(started.Failure());
//   Use(started->id);
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "base/error.h"

namespace kernel {

template <class T>
class [[nodiscard]] ErrorOr {
 public:
  ErrorOr(T value) : v_(std::move(value)) {}
  // A failure; Error::None is not one and stands for a default value.
  ErrorOr(Error error) : v_(error) {
    if (error == Error::None) v_ = T{};
  }

  bool Ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return Ok(); }
  Error Failure() const { return Ok() ? Error::None : std::get<Error>(v_); }

  T& Value() {
    assert(Ok());
    return std::get<T>(v_);
  }
  const T& Value() const {
    assert(Ok());
    return std::get<T>(v_);
  }
  T& operator*() { return Value(); }
  const T& operator*() const { return Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  // The value, or fallback for a failure: for callers to whom every failure means the same.
  T ValueOr(T fallback) const { return Ok() ? std::get<T>(v_) : std::move(fallback); }

  // Equal: the same value, or the same failure.
  friend bool operator==(const ErrorOr&, const ErrorOr&) = default;

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] ErrorOr<void> {
 public:
  ErrorOr() = default;
  ErrorOr(Error error) : e_(error) {}

  bool Ok() const { return e_ == Error::None; }
  explicit operator bool() const { return Ok(); }
  Error Failure() const { return e_; }

  friend bool operator==(const ErrorOr&, const ErrorOr&) = default;

 private:
  Error e_ = Error::None;
};

}  // namespace kernel
