#include "DisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds left until the deadline, rounded up, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Closes the descriptor when it goes out of scope.
struct Socket {
  int fd;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// Returns whether the non-blocking connect on fd completed before the deadline.
bool Connected(int fd, int result, Clock::time_point deadline) {
  if (result == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd out{fd, POLLOUT, 0};
  if (::poll(&out, 1, MillisecondsLeft(deadline)) <= 0) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Connects a non-blocking socket to a local socket path (a leading '@' for
// the abstract namespace); returns it, or -1.
int ConnectLocal(const std::string& path, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@')
    address.sun_path[0] = '\0';
  else
    length += 1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!Connected(fd, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length), deadline)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Connects a non-blocking socket to host and port over the network; returns it, or -1.
int ConnectNetwork(const std::string& host, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* at = found; at != nullptr && fd < 0; at = at->ai_next) {
    fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd >= 0 && !Connected(fd, ::connect(fd, at->ai_addr, at->ai_addrlen), deadline)) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// Sends the request and returns whether the other side does anything
// before the deadline: an answer, an orderly close or a reset (a server that
// refuses may hang up before it has read the whole request). Only silence
// means a display that is not there to use.
bool Answers(int fd, const void* request, std::size_t length, Clock::time_point deadline) {
  const ssize_t sent = ::send(fd, request, length, MSG_NOSIGNAL);
  if (sent < 0) return errno == EPIPE || errno == ECONNRESET;
  if (sent != static_cast<ssize_t>(length)) return false;
  pollfd in{fd, POLLIN, 0};
  return ::poll(&in, 1, MillisecondsLeft(deadline)) > 0;
}

}  // namespace

bool XDisplayAnswers(std::chrono::milliseconds timeout) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0' || *name == '/') return true;
  const std::string display = name;
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return true;
  std::string host = display.substr(0, colon);
  char* end = nullptr;
  const long number = std::strtol(display.c_str() + colon + 1, &end, 10);
  if (end == display.c_str() + colon + 1 || number < 0 || number > 60000) return true;
  if (!host.empty() && host.back() == ':') return true;  // a DECnet name
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

  const Clock::time_point deadline = Clock::now() + timeout;
  Socket connection{-1};
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    connection.fd = ConnectLocal("@" + path, deadline);
    if (connection.fd < 0) connection.fd = ConnectLocal(path, deadline);
  }
  if (connection.fd < 0 && host != "unix")
    connection.fd = ConnectNetwork(host.empty() ? "localhost" : host, 6000 + static_cast<int>(number), deadline);
  if (connection.fd < 0) return false;
  // The opening of a connection for protocol version 0.0, which every server
  // refuses: any answer, the refusal included, shows that the display is
  // alive, and the probe never becomes one of the display's clients. (Were it
  // let in, as a server without authority checks lets in version 11, its
  // leaving as the only client would reset the server, which then drops the
  // window library's connection coming right after.)
  const unsigned char opening[12] = {'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return Answers(connection.fd, opening, sizeof opening, deadline);
}

bool WaylandDisplayAnswers(std::chrono::milliseconds timeout) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return true;
  std::string path = name;
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    path = std::string(runtime) + "/" + path;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  Socket connection{ConnectLocal(path, deadline)};
  if (connection.fd < 0) return false;
  // wl_display.sync (object 1, request 0, 12 bytes) with the new callback 2.
  const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
  return Answers(connection.fd, sync, sizeof sync, deadline);
}

}  // namespace platform
