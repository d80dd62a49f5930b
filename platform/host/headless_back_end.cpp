#include "platform/host/headless_back_end.h"

#include "platform/host/child_process.h"

namespace platform::host {

namespace {

class HeadlessBackEnd final : public BackEnd {
 public:
  bool Open() override { return true; }
  void Run(Session& session) override { session.program_ended.wait(false, std::memory_order_acquire); }
  void Close() override {}
  void HandOverToChild() override {}
  void TakeBackFromChild() override {}
  bool RunChild(const char* path, char* const* arguments) override { return RunChildProcess(path, arguments); }
};

}  // namespace

std::unique_ptr<BackEnd> MakeHeadlessBackEnd() { return std::make_unique<HeadlessBackEnd>(); }

}  // namespace platform::host
