#pragma once

#include <QString>

namespace tw {

// Outcome of a platform call the core can act on: success, or the error text to show in the
// report or the error box. Platform wrappers return this instead of throwing.
class Result {
 public:
  static Result Ok() { return Result(); }
  static Result Fail(QString error) { return Result(std::move(error)); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const QString& error() const { return error_; }

 private:
  Result() = default;
  explicit Result(QString error) : ok_(false), error_(std::move(error)) {}

  bool ok_ = true;
  QString error_;
};

}  // namespace tw
