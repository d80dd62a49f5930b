#include "platform/host/display/headless/headless_back_end.h"

namespace platform::host::display::headless {

namespace {

class HeadlessBackEnd final : public BackEnd {
 public:
  bool Open() override { return true; }
  void Run(machine::HostPort& port) override { port.program_end.Wait(); }
  void Close() override {}
};

}  // namespace

std::unique_ptr<BackEnd> MakeHeadlessBackEnd() { return std::make_unique<HeadlessBackEnd>(); }

}  // namespace platform::host::display::headless
