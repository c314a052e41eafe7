// Exception routing: nothing escapes a handler; the hook sees failures, silent aborts
// vanish, and without a working hook the user still gets a plain error box.
#include "HandlerGuard.h"
#include "ScriptedUser.h"
#include "SilentAbort.h"

#include <QTimer>
#include <QEventLoop>
#include "QtPrinters.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tarvo;
using tarvo::test::ScriptedUser;

namespace {

struct HookReset {
  ~HookReset() { setExceptionHook({}); }
};

struct RoutingCase {
  const char* name;
  std::function<void()> handler;
  bool hookInstalled;
  QStringList expectedHookMessages;
  QStringList expectedErrorBoxes;
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class HandlerGuardRouting : public testing::TestWithParam<RoutingCase> {};

TEST_P(HandlerGuardRouting, RoutesTheFailure) {
  const RoutingCase& c = GetParam();
  HookReset reset;
  QStringList hookSaw;
  if (c.hookInstalled) setExceptionHook([&](const std::exception& e) { hookSaw << QString::fromUtf8(e.what()); });
  ScriptedUser user;
  for (const QString& text : c.expectedErrorBoxes) user.answer(MessageKind::Error, text);

  guarded(c.handler);

  EXPECT_EQ(hookSaw, c.expectedHookMessages);
  EXPECT_EQ(user.messages(), c.expectedErrorBoxes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerGuardRouting,
    testing::Values(
        RoutingCase{"runtime_error_to_hook",
                    [] { throw std::runtime_error("falhou a consulta"); },
                    true,
                    {"falhou a consulta"},
                    {}},
        RoutingCase{"utf8_text_kept",
                    [] { throw std::logic_error("não há conexão"); },
                    true,
                    {QStringLiteral("não há conexão")},
                    {}},
        RoutingCase{"silent_abort_swallowed_with_hook", [] { Abort(); }, true, {}, {}},
        RoutingCase{"silent_abort_swallowed_without_hook", [] { Abort(); }, false, {}, {}},
        RoutingCase{
            "no_hook_plain_error_box", [] { throw std::runtime_error("sem gancho"); }, false, {}, {"sem gancho"}},
        RoutingCase{"foreign_exception_to_hook", [] { throw 42; }, true, {"Erro desconhecido."}, {}},
        RoutingCase{"no_failure_nothing_shown", [] {}, true, {}, {}}),
    [](const testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

TEST(HandlerGuard, HasHookFollowsInstallation) {
  HookReset reset;
  EXPECT_FALSE(hasExceptionHook());
  setExceptionHook([](const std::exception&) {});
  EXPECT_TRUE(hasExceptionHook());
  setExceptionHook({});
  EXPECT_FALSE(hasExceptionHook());
}

TEST(HandlerGuard, ThrowingHookFallsBackToPlainBoxWithTheOriginalText) {
  HookReset reset;
  setExceptionHook([](const std::exception&) { throw std::runtime_error("o gancho falhou"); });
  ScriptedUser user;
  user.answer(MessageKind::Error, "erro original");
  guarded([] { throw std::runtime_error("erro original"); });
  EXPECT_EQ(user.messages(), QStringList{"erro original"});
}

TEST(HandlerGuard, HookEndingInSilentAbortShowsNothing) {
  HookReset reset;
  setExceptionHook([](const std::exception&) { Abort(); });
  ScriptedUser user;
  guarded([] { throw std::runtime_error("qualquer"); });
  EXPECT_TRUE(user.messages().isEmpty());
}

// A failure inside the hook's own modal loop must not enter the hook a second time.
TEST(HandlerGuard, FailureWhileTheHookRunsGoesToAPlainBox) {
  HookReset reset;
  QStringList hookSaw;
  setExceptionHook([&](const std::exception& e) {
    hookSaw << QString::fromUtf8(e.what());
    guarded([] { throw std::runtime_error("segunda falha"); });
  });
  ScriptedUser user;
  user.answer(MessageKind::Error, "segunda falha");
  guarded([] { throw std::runtime_error("primeira falha"); });
  EXPECT_EQ(hookSaw, QStringList{"primeira falha"});
  EXPECT_EQ(user.messages(), QStringList{"segunda falha"});
}

TEST(HandlerGuard, HookCanReplaceItselfWhileRunning) {
  HookReset reset;
  int calls = 0;
  setExceptionHook([&](const std::exception&) {
    ++calls;
    setExceptionHook({});
  });
  ScriptedUser user;
  user.answer(MessageKind::Error, "depois");
  guarded([] { throw std::runtime_error("antes"); });
  guarded([] { throw std::runtime_error("depois"); });
  EXPECT_EQ(calls, 1);
}

// A slot connected through connectGuarded runs inside the guard when the event loop
// delivers the signal: the exception never crosses Qt.
TEST(HandlerGuard, GuardedSlotReportsFromTheEventLoop) {
  HookReset reset;
  QStringList hookSaw;
  setExceptionHook([&](const std::exception& e) { hookSaw << QString::fromUtf8(e.what()); });
  QTimer timer;
  timer.setSingleShot(true);
  QEventLoop loop;
  connectGuarded(&timer, &QTimer::timeout, &loop, [&] {
    loop.quit();
    throw std::runtime_error("no slot");
  });
  timer.start(0);
  loop.exec();
  EXPECT_EQ(hookSaw, QStringList{"no slot"});
}

TEST(HandlerGuard, GuardedSlotReceivesTheSignalArguments) {
  HookReset reset;
  QObject sender;
  QString received;
  connectGuarded(&sender, &QObject::objectNameChanged, &sender, [&](const QString& name) { received = name; });
  sender.setObjectName("Q_Empresa");
  EXPECT_EQ(received, "Q_Empresa");
}

}  // namespace
