#pragma once

#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tavrel::testing {

// A loopback port that takes connections (through the listen backlog) but never answers:
// a store that has gone silent.
class SilentPort {
 public:
  SilentPort() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  std::string portText() const { return std::to_string(port()); }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace tavrel::testing
