#pragma once

// What the DOS layer asks of the host it runs on.

namespace platform {

class HostLink {
 public:
  virtual ~HostLink() = default;
  // The child program is to have the keyboard and display (first ExchangeVectors) ...
  virtual void HandOverToChild() = 0;
  // ... and the program takes them back (second ExchangeVectors): everything is redrawn.
  virtual void TakeBackFromChild() = 0;
  // Starts the program at `path` with `arguments` (argv, null-terminated, argv[0] = path) and
  // the program's environment, and waits for it. Returns false if it did not start.
  virtual bool RunChild(const char* path, char* const* arguments) = 0;
};

}  // namespace platform
