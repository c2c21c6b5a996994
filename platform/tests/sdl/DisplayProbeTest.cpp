#include "DisplayProbe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Sets DISPLAY for one test and puts the old value back.
class DisplayName {
 public:
  explicit DisplayName(const std::string& name) {
    if (const char* old = ::getenv("DISPLAY")) old_ = old;
    ::setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayName() {
    if (old_)
      ::setenv("DISPLAY", old_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> old_;
};

// What a fake display does with the connection it takes: nothing, send a
// byte once the request is in, or hang up with the request unread (the
// other side then meets a reset, as with a server that refuses in haste).
enum class Reply { None, Byte, HangUp };

// A local X display socket (abstract namespace) at a free number that
// replies to one connection as told.
class FakeDisplay {
 public:
  explicit FakeDisplay(Reply reply) {
    for (number_ = 600 + ::getpid() % 300; number_ < 1000; ++number_) {
      listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number_);
      std::memcpy(address.sun_path + 1, path.data(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (::access(path.c_str(), F_OK) != 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0)
        break;
      ::close(listener_);
      listener_ = -1;
    }
    if (listener_ < 0) return;
    ::listen(listener_, 4);
    server_ = std::thread([this, reply] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      if (reply == Reply::HangUp) {
        pollfd in{connection, POLLIN, 0};
        (void)::poll(&in, 1, 5000);
        ::close(connection);
        return;
      }
      char opening[12];
      if (reply == Reply::Byte && ::recv(connection, opening, sizeof opening, MSG_WAITALL) == 12)
        (void)!::send(connection, "\0", 1, 0);
      // Held open until the other side closes it, as a display that never answers holds it.
      char rest[64];
      while (::recv(connection, rest, sizeof rest, 0) > 0) {
      }
      ::close(connection);
    });
  }
  ~FakeDisplay() {
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (server_.joinable()) server_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  bool Listening() const { return listener_ >= 0; }
  std::string Name() const {
    std::string name = ":";
    name += std::to_string(number_);
    name += ".0";
    return name;
  }

 private:
  int number_ = 0;
  int listener_ = -1;
  std::thread server_;
};

TEST(PlatformDisplayProbe, NamesItCannotReadAreLeftToTheWindowLibrary) {
  for (const char* name : {"", "/private/tmp/launch/org.x:0", "host::0", "no-number", ":x"}) {
    SCOPED_TRACE(name);
    DisplayName display(name);
    EXPECT_TRUE(platform::XDisplayAnswers(200ms));
  }
}

TEST(PlatformDisplayProbe, ADisplayThatNeverAnswersIsGivenUpAfterTheTimeout) {
  FakeDisplay silent(Reply::None);
  ASSERT_TRUE(silent.Listening());
  DisplayName display(silent.Name());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::XDisplayAnswers(300ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(PlatformDisplayProbe, ADisplayThatAnswersOrIsMissing) {
  for (const Reply reply : {Reply::Byte, Reply::HangUp}) {
    SCOPED_TRACE(reply == Reply::Byte ? "answers" : "hangs up unread");
    FakeDisplay answering(reply);
    ASSERT_TRUE(answering.Listening());
    DisplayName display(answering.Name());
    EXPECT_TRUE(platform::XDisplayAnswers(5000ms));
  }
  // Nothing listens there any more (and there is no network display of that number).
  DisplayName display(":999");
  EXPECT_FALSE(platform::XDisplayAnswers(300ms));
}

// An Xvfb of its own that checks no authority, as a bare X server started by
// hand: every connection is let in, and the server resets when its last
// client leaves. Its name is empty when Xvfb cannot be started.
class OpenVirtualDisplay {
 public:
  OpenVirtualDisplay() {
    int numberPipe[2];
    if (::pipe(numberPipe) != 0) return;
    const std::string fd = std::to_string(numberPipe[1]);
    process_ = ::fork();
    if (process_ == 0) {
      ::close(numberPipe[0]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(numberPipe[1]);
    // The server writes its display number once it listens; a generous backstop for a busy machine.
    std::string number;
    pollfd in{numberPipe[0], POLLIN, 0};
    char digit = 0;
    while (process_ > 0 && ::poll(&in, 1, 60000) > 0 && ::read(numberPipe[0], &digit, 1) == 1 && digit != '\n')
      number += digit;
    ::close(numberPipe[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OpenVirtualDisplay() {
    if (process_ <= 0) return;
    ::kill(process_, SIGTERM);
    ::waitpid(process_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }

 private:
  pid_t process_ = -1;
  std::string name_;
};

// The probe before every window must not be let in as a client: its leaving,
// the server's only client, would reset the server, which then drops the
// window library's connection coming right after (the window would fall back
// to the terminal now and then, on a server that checks no authority).
TEST(PlatformDisplayProbe, AProbeNeverCostsTheNextConnectionToAServerWithoutAuthority) {
  const OpenVirtualDisplay server;
  if (server.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started";
  DisplayName display(server.Name());
  int refused = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    ASSERT_TRUE(platform::XDisplayAnswers(60000ms));
    xcb_connection_t* connection = xcb_connect(server.Name().c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) ++refused;
    xcb_disconnect(connection);
    // Its leaving resets the server; the next probe's answer waits for that to end.
  }
  EXPECT_EQ(refused, 0) << "of 40 connections, each right after a probe";
}

}  // namespace
