/*
 * Encodes and decodes WebSocket frame headers. Writing yields the header alone, leaving the
 * payload in its own memory. Reading parses the frame at the front of the buffer afresh on each
 * call and consumes nothing until that frame is complete. Fragments gather in the reader across
 * calls, and a control frame arriving between them is handed out without disturbing them.
 */
#include "realtime/engine/ws_frame.hpp"

#include <cstring>

namespace tavrel::realtime::engine::ws {

std::size_t write_header(Header& out, Opcode opcode, std::uint64_t length, const std::uint8_t* mask) {
  std::size_t n = 0;
  out[n++] = static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(opcode));
  const std::uint8_t mask_bit = mask ? 0x80 : 0;
  // The shortest form is used: 5 fits in this byte, 300 becomes 126 then 0x01 0x2C, and 70000
  // becomes 127 and eight bytes, high byte first.
  if (length < 126) {
    out[n++] = static_cast<std::uint8_t>(mask_bit | length);
  } else if (length <= 0xFFFF) {
    out[n++] = mask_bit | 126;
    out[n++] = static_cast<std::uint8_t>(length >> 8);
    out[n++] = static_cast<std::uint8_t>(length);
  } else {
    out[n++] = mask_bit | 127;
    for (int shift = 56; shift >= 0; shift -= 8) out[n++] = static_cast<std::uint8_t>(length >> shift);
  }
  if (mask) {
    std::memcpy(out.data() + n, mask, 4);
    n += 4;
  }
  return n;
}

void apply_mask(char* data, std::size_t size, const std::uint8_t mask[4], std::size_t offset) {
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(data[i] ^ mask[(offset + i) & 3]);
}

namespace {

bool is_control(Opcode op) { return static_cast<std::uint8_t>(op) >= 8; }

bool known(std::uint8_t op) { return op <= 2 || (op >= 8 && op <= 10); }

}  // namespace

Reader::Status Reader::next(boost::beast::flat_buffer& in, Incoming& out) {
  while (true) {
    const auto* p = static_cast<const std::uint8_t*>(in.data().data());
    const std::size_t size = in.size();
    if (size < 2) return Status::NeedMore;
    const bool fin = p[0] & 0x80;
    const std::uint8_t op = p[0] & 0x0F;
    if ((p[0] & 0x70) != 0 || !known(op)) return Status::Invalid;  // no extension was agreed
    const auto opcode = static_cast<Opcode>(op);
    const bool masked = p[1] & 0x80;
    if (masked != masked_) return Status::Invalid;
    std::uint64_t length = p[1] & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
      if (size < 4) return Status::NeedMore;
      length = (std::uint64_t{p[2]} << 8) | p[3];
      header = 4;
    } else if (length == 127) {
      if (size < 10) return Status::NeedMore;
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | p[i];
      header = 10;
    }
    if (is_control(opcode) && (!fin || length > 125)) return Status::Invalid;
    if (!is_control(opcode)) {
      if ((opcode == Opcode::Continuation) != in_message_) return Status::Invalid;
      // The length is tested alone first because adding a huge 64-bit length to the gathered size
      // could wrap to a small number. This runs before the payload has arrived, so an oversized
      // message is refused from its header.
      if (length > max_message_ || message_.size() + length > max_message_) return Status::TooBig;
    }
    const std::uint8_t* mask = masked ? p + header : nullptr;
    if (masked) header += 4;
    if (size < header + length) return Status::NeedMore;

    const char* payload = reinterpret_cast<const char*>(p + header);
    if (is_control(opcode)) {
      out.opcode = opcode;
      out.data.assign(payload, static_cast<std::size_t>(length));
      if (mask) apply_mask(out.data.data(), out.data.size(), mask);
      // The payload and mask pointers refer to this buffer, so copying and unmasking come first.
      in.consume(header + length);
      return Status::Ready;
    }
    if (!in_message_) {
      message_opcode_ = opcode;
      message_.clear();
    }
    const std::size_t at = message_.size();
    message_.append(payload, static_cast<std::size_t>(length));
    // Masking restarts with each frame, so only the bytes just appended are unmasked, from mask
    // position 0.
    if (mask) apply_mask(message_.data() + at, static_cast<std::size_t>(length), mask);
    in.consume(header + length);
    if (!fin) {
      in_message_ = true;
      continue;
    }
    in_message_ = false;
    out.opcode = message_opcode_;
    out.data = std::move(message_);
    // The next message's size check reads message_ before the clear above, so no length may linger
    // after the move.
    message_.clear();
    return Status::Ready;
  }
}

}  // namespace tavrel::realtime::engine::ws
