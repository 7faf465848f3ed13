#pragma once
// Splits a byte stream into lines, however the bytes are cut into pieces (a line or a UTF-8
// character may span two pieces). Used for newline-delimited JSON and server-sent events.
#include <string>
#include <string_view>

namespace tavrel::ai {

class LineSplitter {
 public:
  // Appends bytes and calls on_line(line) for each completed line, without its "\n" (or "\r\n").
  // Stops early and returns false when on_line returns false.
  template <class OnLine>
  bool feed(std::string_view bytes, OnLine&& on_line) {
    pending_.append(bytes);
    std::size_t start = 0;
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n', start)) {
      std::string_view line(pending_.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = end + 1;
      if (!on_line(line)) {
        pending_.erase(0, start);
        return false;
      }
    }
    pending_.erase(0, start);
    return true;
  }
  // What is left after the last line break (an unfinished line).
  const std::string& rest() const { return pending_; }

 private:
  std::string pending_;
};

}  // namespace tavrel::ai
