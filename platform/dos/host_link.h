#pragma once

// What the DOS layer asks of the host it runs on. Every operation has a do-nothing default, so
// a host overrides only what it provides.

namespace platform::dos {

class HostLink {
 public:
  virtual ~HostLink() = default;
  // The child program is to have the keyboard and display (first ExchangeVectors) ...
  virtual void HandOverToChild() {}
  // ... and the program takes them back (second ExchangeVectors): everything is redrawn.
  virtual void TakeBackFromChild() {}
  // Starts the program at `path` with `arguments` (argv, null-terminated, argv[0] = path) and
  // Environment(), and waits for it. Returns false if it did not start.
  virtual bool RunChild(const char* /*path*/, char* const* /*arguments*/) { return false; }
  // The program's environment: "NAME=value" entries, null-terminated. The process's own unless
  // a host gives another.
  virtual char* const* Environment() const;
};

}  // namespace platform::dos
