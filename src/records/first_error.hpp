#pragma once
// Reads the fields of a record one after another and keeps the first refusal, so a reader
// lists its fields in declared order without checking each read by hand.

#include <optional>
#include <string>
#include <utility>

#include "json_read.hpp"

namespace tessavol::records {

class FirstError {
 public:
  template <class T>
  void take(T& out, json::Read<T> read) {
    if (error_) return;
    if (read) {
      out = std::move(*read);
    } else {
      error_ = std::move(read.error());
    }
  }

  // The record when every field was read, else the first refusal.
  template <class T>
  json::Read<T> finish(T record) {
    if (error_) return std::unexpected(std::move(*error_));
    return record;
  }

 private:
  std::optional<std::string> error_;
};

}  // namespace tessavol::records
