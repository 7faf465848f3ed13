#pragma once
// Settings of the Engine.IO endpoint; the defaults are the protocol's usual ones.
#include <chrono>
#include <cstddef>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

namespace tavrel::realtime::engine {

struct Options {
  std::string path = "/socket.io/";
  std::chrono::milliseconds ping_interval{25000};
  std::chrono::milliseconds ping_timeout{20000};
  // How long a WebSocket probe may take to finish the upgrade from long-polling.
  std::chrono::milliseconds upgrade_timeout{10000};
  std::size_t max_payload = 1000000;
  // Open sessions one client address may hold; more are refused.
  std::size_t max_connections_per_address = 256;
  // Bytes waiting to be written to one WebSocket before the session counts as stuck and is closed.
  std::size_t max_queued_bytes = 16 * 1000000;
  // Answers cross-origin requests from any origin (the conformance server); off, only same-origin pages.
  bool cors_any_origin = false;
};

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

}  // namespace tavrel::realtime::engine
