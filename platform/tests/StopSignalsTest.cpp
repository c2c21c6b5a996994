#include "StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Returns the handler set for the signal now.
void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// Writes a mark on standard error, for the death tests to find: the ending hook ran.
void WriteHookMark() {
  static const char MARK[] = "ending hook ran";
  (void)::write(STDERR_FILENO, MARK, sizeof MARK - 1);
}

// The first SIGINT or SIGTERM under a StopSignals only asks for a stop and is
// remembered; the dispositions come back when it ends.
TEST(PlatformStopSignals, FirstSignalAsksForAStopAndIsRemembered) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const auto before = HandlerOf(signal);
    {
      const platform::StopSignals signals;
      EXPECT_FALSE(signals.StopRequested().load());
      EXPECT_EQ(signals.Caught(), 0);
      ASSERT_EQ(::raise(signal), 0);
      EXPECT_TRUE(signals.StopRequested().load());
      EXPECT_TRUE(platform::StopRequested());
      EXPECT_EQ(signals.Caught(), signal);
    }
    EXPECT_EQ(HandlerOf(signal), before);
  }
}

// A signal ignored before stays ignored: no stop, and still ignored after.
TEST(PlatformStopSignals, IgnoredSignalStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, &ignore, &before), 0);
  {
    const platform::StopSignals signals;
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_FALSE(signals.StopRequested().load());
    EXPECT_EQ(signals.Caught(), 0);
  }
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_IGN);
  ::sigaction(SIGTERM, &before, nullptr);
}

// Arming forgets the request before; a repeat after the repeat time is a new request.
TEST(PlatformStopSignals, ArmingForgetsTheRequestAndRepeatsAfterTheRepeatTimeAreRequests) {
  ASSERT_TRUE(platform::CatchEndingSignal(SIGUSR1));
  platform::ArmStop(platform::SignalBit(SIGUSR1), 0);
  ASSERT_EQ(::raise(SIGUSR1), 0);
  EXPECT_TRUE(platform::StopRequested());
  // A repeat time of 0 ms has always run out: the repeat only asks again.
  ASSERT_EQ(::raise(SIGUSR1), 0);
  EXPECT_TRUE(platform::StopRequested());
  EXPECT_EQ(platform::StopSignal(), SIGUSR1);
  platform::ArmStop(platform::SignalBit(SIGUSR1), 0);
  EXPECT_FALSE(platform::StopRequested());
  EXPECT_EQ(platform::StopSignal(), 0);
  platform::DisarmStop();
  ::signal(SIGUSR1, SIG_DFL);
}

// What ends the program: a second signal under StopSignals, a repeat within
// the repeat time, a signal outside the armed set, any signal once disarmed.
// Each runs the ending hook first and ends by the signal itself.
TEST(PlatformStopSignalsDeathTest, RepeatsAndUnarmedSignalsEndTheProgramAfterTheHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*send)();
    int signal;
  } cases[] = {
      {"a second SIGINT", [] {
         const platform::StopSignals signals;
         platform::SetEndingHook(WriteHookMark);
         ::raise(SIGINT);
         ::raise(SIGINT);
       }, SIGINT},
      {"SIGTERM after SIGINT", [] {
         const platform::StopSignals signals;
         platform::SetEndingHook(WriteHookMark);
         ::raise(SIGINT);
         ::raise(SIGTERM);
       }, SIGTERM},
      {"a repeat within the repeat time", [] {
         platform::CatchEndingSignal(SIGUSR2);
         platform::SetEndingHook(WriteHookMark);
         platform::ArmStop(platform::SignalBit(SIGUSR2), 3'600'000);
         ::raise(SIGUSR2);
         ::raise(SIGUSR2);
       }, SIGUSR2},
      {"a signal outside the armed set", [] {
         platform::CatchEndingSignal(SIGUSR1);
         platform::SetEndingHook(WriteHookMark);
         platform::ArmStop(platform::SignalBit(SIGUSR2), platform::ANY_REPEAT);
         ::raise(SIGUSR1);
       }, SIGUSR1},
      {"a signal once disarmed", [] {
         platform::CatchEndingSignal(SIGUSR1);
         platform::SetEndingHook(WriteHookMark);
         platform::ArmStop(platform::SignalBit(SIGUSR1), platform::ANY_REPEAT);
         platform::DisarmStop();
         ::raise(SIGUSR1);
       }, SIGUSR1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          c.send();
          std::fputs("not ended", stderr);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(c.signal), "ending hook ran");
  }
}

}  // namespace
