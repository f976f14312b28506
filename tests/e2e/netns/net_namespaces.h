// A small local network of its own for a test: network namespaces, each
// with one link to a shared bridge and an address in one private /24 with
// its broadcast address, so that broadcasts between programs really cross
// a network (they never cross loopback addresses). The names carry the
// test process's id; everything is removed at the end, and what a killed
// run of this test left behind (its namespaces, links, and programs still
// running inside them) is removed before a new network is made.
// Making the network takes root (CAP_SYS_ADMIN and CAP_NET_ADMIN) and the
// `ip` program; without them Create says why.
#pragma once
#include <string>
#include <vector>

namespace vrltest {

class NamespaceLan {
 public:
  NamespaceLan() = default;
  NamespaceLan(const NamespaceLan&) = delete;
  NamespaceLan& operator=(const NamespaceLan&) = delete;
  ~NamespaceLan() { Remove(); }

  // Makes `hosts` namespaces on one bridge; false, with the reason in
  // `why`, when this machine does not let the test make them.
  bool Create(int hosts, std::string& why);
  // Removes the namespaces, their links and the bridge.
  void Remove();

  // Host `i`'s address and the network's broadcast address.
  std::string Address(int i) const;
  std::string Broadcast() const;
  // The words that run a program inside host `i`'s namespace when put in
  // front of its own.
  std::vector<std::string> Inside(int i) const;

 private:
  std::string Namespace(int i) const;
  bool Run(const std::vector<std::string>& args, std::string& why) const;
  // Ends what still runs inside the namespace and removes it.
  void Delete(const std::string& ns) const;

  std::string ip_;      // the path of the `ip` program
  std::string prefix_;  // every name of this network starts with it
  int subnet_ = 0;      // the third byte of the addresses
  int hosts_ = 0;
  bool bridge_ = false;
};

}  // namespace vrltest
