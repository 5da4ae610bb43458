// calcsim: simulated calculators on a pty or a TCP loopback port, for trying the system without
// hardware.
//   calcsim --type 5 --tcp 127.0.0.1:PORT
//   calcsim --pty --device 2:1 --device 5:2:`:12      (type:address[:model[:version]] on one bus)
//   calcsim --type 4 --model S --version 33 --fault badcrc@1 --pty
//   calcsim --type 1 --pty, calcsim --type 741 --tcp 127.0.0.1:PORT   (faults are for types 2 to 6)
//   calcsim --type 4 --rings 40 --tcp 127.0.0.1:PORT   (40 records in each interval ring)
// It prints "pty PATH" or "tcp HOST:PORT" on a line of its own and serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>

#include "tools/calcsim/SimServer.h"
#include "tools/calcsim/Type1Device.h"
#include "tools/calcsim/Type2to6Device.h"
#include "tools/calcsim/Type741Device.h"

namespace {

// Returns 2, the exit status for bad arguments, so that main can end with it directly; a port that
// cannot be opened gives 1.
int Usage(const char* why) {
  std::fprintf(stderr,
               "calcsim: %s\n"
               "usage: calcsim (--pty | --tcp HOST:PORT) [--type N] [--address A] [--model C] [--version V]\n"
               "               [--channels K --nodes M] [--device TYPE:ADDRESS[:MODEL[:VERSION]]]...\n"
               "               [--fault KIND[:ARG]@FROM[-[TO]][/FUNCTION]]... [--rings N]\n",
               why);
  return 2;
}

// Base 0 lets strtol take decimal, 0x hexadecimal and leading-zero octal: "0x10" is 16 and "010"
// is 8. The whole text must be a number inside lo..hi, so "12a" and "" fail. *out is written only
// on success, so a failed try leaves the caller's value in place.
bool Number(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 0);
  if (!s[0] || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Types 1 to 6 and 741.
bool DeviceType(const char* s, long* out) { return Number(s, 1, 6, out) || Number(s, 741, 741, out); }

// One device as asked for on the command line. Type 0 means that --type was not given, and -1 for
// channels or nodes keeps the device's own count; the parser refuses these values, so they cannot
// clash with typed ones.
struct DeviceArgs {
  long type = 0, address = 0, version = 60, channels = -1, nodes = -1;  // address 0: the type's default
  int model = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bool pty = false;
  std::string tcp;
  std::vector<DeviceArgs> deviceArgs;
  DeviceArgs single;
  std::vector<std::string> faults;
  long rings = 0;  // records written into each interval ring of the types 2 to 5
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. It
    // gives null after the last argument, so v is tested before it is used.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--pty") {
      pty = true;
    } else if (a == "--tcp") {
      if (!(v = value())) return Usage("--tcp needs HOST:PORT");
      tcp = v;
    } else if (a == "--type") {
      if (!(v = value()) || !DeviceType(v, &single.type)) return Usage("--type is 1 to 6 or 741");
    } else if (a == "--address") {
      if (!(v = value()) || !Number(v, 1, 255, &single.address)) return Usage("--address is 1 to 255");
    } else if (a == "--model") {
      if (!(v = value()) || std::strlen(v) != 1) return Usage("--model is one letter");
      single.model = static_cast<unsigned char>(v[0]);
    } else if (a == "--version") {
      if (!(v = value()) || !Number(v, 0, 99, &single.version)) return Usage("--version is 0 to 99");
    } else if (a == "--channels") {
      if (!(v = value()) || !Number(v, 1, 20, &single.channels)) return Usage("--channels is 1 to 20");
    } else if (a == "--nodes") {
      if (!(v = value()) || !Number(v, 1, 16, &single.nodes)) return Usage("--nodes is 1 to 16");
    } else if (a == "--device") {
      if (!(v = value())) return Usage("--device needs TYPE:ADDRESS");
      DeviceArgs s;
      std::string text = v;
      std::vector<std::string> parts;
      // Splits at each colon: "5:2:S:12" gives 5, 2, S and 12. At the last part colon is npos, and
      // the huge length npos - at makes substr take the rest. "5:2:" has an empty third part and
      // is refused as a bad model.
      for (std::size_t at = 0;;) {
        auto colon = text.find(':', at);
        parts.push_back(text.substr(at, colon - at));
        if (colon == std::string::npos) break;
        at = colon + 1;
      }
      if (parts.size() < 2 || !DeviceType(parts[0].c_str(), &s.type) || !Number(parts[1].c_str(), 1, 255, &s.address))
        return Usage("bad --device");
      if (parts.size() > 2) {
        if (parts[2].size() != 1) return Usage("bad --device model");
        s.model = static_cast<unsigned char>(parts[2][0]);
      }
      if (parts.size() > 3 && !Number(parts[3].c_str(), 0, 99, &s.version)) return Usage("bad --device version");
      deviceArgs.push_back(s);
    } else if (a == "--rings") {
      if (!(v = value()) || !Number(v, 0, 510, &rings)) return Usage("--rings is 0 to 510");
    } else if (a == "--fault") {
      if (!(v = value())) return Usage("--fault needs a rule");
      faults.push_back(v);
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }
  // The --type device goes to the front wherever it stood among the arguments, which makes it
  // device 0, the one that receives the --fault rules.
  if (single.type) deviceArgs.insert(deviceArgs.begin(), single);
  if (deviceArgs.empty()) return Usage("no device (--type or --device)");
  if (pty == !tcp.empty()) return Usage("give exactly one of --pty and --tcp");

  auto bus = std::make_shared<calcsim::SimBus>();
  for (std::size_t k = 0; k < deviceArgs.size(); ++k) {
    const DeviceArgs& s = deviceArgs[k];
    if (s.type == 1 || s.type == 741) {
      // Only device 0 takes fault rules, so a type 1 or 741 device further along the bus does not
      // reject them.
      if (!faults.empty() && k == 0) return Usage("--fault is for types 2 to 6");
      const auto address = static_cast<std::uint8_t>(s.address ? s.address : s.type == 1 ? 254 : 255);
      if (s.type == 1)
        bus->Attach(std::make_shared<calcsim::CType1Device>(address));
      else
        bus->Attach(std::make_shared<calcsim::CType741Device>(address));
      continue;
    }
    auto dev = std::make_shared<calcsim::Type2to6Device>(static_cast<int>(s.type),
                                                         static_cast<std::uint8_t>(s.address ? s.address : 254),
                                                         static_cast<std::uint8_t>(s.model),
                                                         static_cast<int>(s.version));
    // Both counts are set in one call, so the one not given is passed back as the device has it.
    if (s.channels > 0 || s.nodes > 0)
      dev->SetChannelsNodes(s.channels > 0 ? int(s.channels) : dev->Channels(),
                            s.nodes > 0 ? int(s.nodes) : dev->Nodes());
    if (k == 0)
      for (const auto& f : faults) {
        std::string why;
        if (!dev->Faults().Add(f, &why)) return Usage(why.c_str());
      }
    if (rings > 0)
      dev->EditArchives([&](calcsim::ArchiveStore& a) {
        // A store without interval rings stays as it is; otherwise --rings 40 asks for 40 records
        // in ring 1 and 40 in ring 2.
        if (!a.HasRings()) return;
        a.Ring(1).Append(1, int(rings));
        a.Ring(2).Append(2, int(rings));
      });
    bus->Attach(dev);
  }

  // Signals are taken by sigwait on this thread only.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Blocked before the server exists, because a new thread inherits the mask of its creator. A
  // thread with these signals open could let them end the process before sigwait takes them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::string why;
  std::unique_ptr<calcsim::SimServer> server;
  if (pty) {
    server = calcsim::SimServer::OpenPty(bus, &why);
    if (server) std::printf("pty %s\n", server->Path().c_str());
  } else {
    // The last colon splits host from port, so the host may hold colons itself: "::1:5000" gives
    // "::1" and 5000. Port 0 is accepted too, and the port printed below comes from the server,
    // not from the argument.
    auto colon = tcp.rfind(':');
    long port = 0;
    if (colon == std::string::npos || !Number(tcp.c_str() + colon + 1, 0, 65535, &port)) return Usage("bad --tcp");
    server = calcsim::SimServer::ListenTcp(bus, tcp.substr(0, colon), static_cast<std::uint16_t>(port), &why);
    if (server) std::printf("tcp %s:%u\n", tcp.substr(0, colon).c_str(), server->Port());
  }
  if (!server) {
    std::fprintf(stderr, "calcsim: %s\n", why.c_str());
    return 1;
  }
  // On a pipe stdout is buffered, so without the flush a reader would not get the address while
  // the program waits below.
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  server->Stop();
  return 0;
}
