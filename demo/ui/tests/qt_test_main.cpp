// GoogleTest with the Qt application the widgets need (offscreen unless a platform is set). A test
// that aborts (a fatal check, an uncaught exception) prints where, with the test's name: these
// tests run the client, the library and its threads in one process, and a crash on a loaded
// machine is otherwise only "Subprocess aborted".
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void PrintStack() {
  void* frames[64];
  const int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

void OnFatalSignal(int sig) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "\nsignal %d in %s.%s, thread stack:\n", sig, test ? test->test_suite_name() : "?",
               test ? test->name() : "?");
  PrintStack();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void OnTerminate() {
  std::fprintf(stderr, "\nterminate called");
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      std::fprintf(stderr, " after an uncaught exception: %s", x.what());
    } catch (...) {
      std::fprintf(stderr, " after an uncaught exception");
    }
  }
  std::fprintf(stderr, "\n");
  PrintStack();
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::set_terminate(OnTerminate);
  std::signal(SIGABRT, OnFatalSignal);  // bad accesses are the sanitizers' to report
  QApplication app(argc, argv);
  QApplication::setApplicationName("orvex_demo_test");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
