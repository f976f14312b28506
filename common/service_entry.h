// One entry of a service table: the routine a lower layer calls when it
// needs something of a layer above it. The program's wiring installs the
// routine; a lower layer never knows who answers.
//
// Calling an entry that nothing installed does nothing (a query gives the
// fallback it was declared with), and in a debug build it says so once on
// standard error with the entry's name, so a missing wire is heard rather
// than silently lost. Every live entry is listed in one registry, so a test
// can ask which entries the real program leaves empty.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace vrl {

class ServiceEntryBase {
 public:
  ServiceEntryBase(const char* table, const char* name);
  // An entry stays where its table is: no copies (assigning a whole table
  // copies the installed routines).
  ServiceEntryBase(const ServiceEntryBase&) = delete;
  ServiceEntryBase& operator=(const ServiceEntryBase&) { return *this; }
  virtual ~ServiceEntryBase();

  const char* Table() const { return table_; }
  const char* Name() const { return name_; }
  // "Table.Entry".
  std::string FullName() const;
  virtual bool Installed() const = 0;

 protected:
  // The empty entry was called: logged once per entry in a debug build.
  void ReportEmptyCall() const;
  void ForgetReport() { reported_ = false; }

 private:
  friend struct ServiceRegistry;
  const char* table_;
  const char* name_;
  mutable bool reported_ = false;
  ServiceEntryBase* prev_ = nullptr;
  ServiceEntryBase* next_ = nullptr;
};

template <typename Sig>
class ServiceEntry;

template <typename R, typename... Args>
class ServiceEntry<R(Args...)> final : public ServiceEntryBase {
  static constexpr bool kVoid = std::is_void_v<R>;
  struct NoValue {};
  using Stored = std::conditional_t<kVoid, NoValue, R>;

 public:
  using Fn = R (*)(Args...);

  ServiceEntry(const char* table, const char* name) : ServiceEntryBase(table, name), fallback_() {}
  ServiceEntry(const char* table, const char* name, Stored fallback) requires(!kVoid)
      : ServiceEntryBase(table, name), fallback_(std::move(fallback)) {}
  ServiceEntry(const ServiceEntry&) = delete;
  // Assigning a table copies the installed routines; names stay.
  ServiceEntry& operator=(const ServiceEntry& other) {
    fn_ = other.fn_;
    ForgetReport();
    return *this;
  }
  // Installs a routine (a function or a lambda without captures); nullptr
  // empties the entry again.
  ServiceEntry& operator=(Fn fn) {
    fn_ = fn;
    ForgetReport();
    return *this;
  }

  R operator()(Args... args) const {
    if (fn_ != nullptr) return fn_(std::forward<Args>(args)...);
    ReportEmptyCall();
    if constexpr (!kVoid) return fallback_;
  }

  bool Installed() const override { return fn_ != nullptr; }
  friend bool operator==(const ServiceEntry& e, std::nullptr_t) { return e.fn_ == nullptr; }
  friend bool operator==(const ServiceEntry& e, Fn fn) { return e.fn_ == fn; }
  explicit operator bool() const { return fn_ != nullptr; }
  Fn Get() const { return fn_; }

 private:
  Fn fn_ = nullptr;
  [[no_unique_address]] Stored fallback_;
};

// Visits every live entry of every table, in no particular order.
template <typename Visit>
void ForEachServiceEntry(Visit&& visit);

struct ServiceRegistry {
  static ServiceEntryBase*& Head();
  template <typename Visit>
  static void Each(Visit&& visit) {
    for (ServiceEntryBase* e = Head(); e != nullptr; e = e->next_) visit(static_cast<const ServiceEntryBase&>(*e));
  }
};

template <typename Visit>
void ForEachServiceEntry(Visit&& visit) {
  ServiceRegistry::Each(std::forward<Visit>(visit));
}

}  // namespace vrl

// Declares one entry of a service table, named after its member; the table
// struct names itself with `static constexpr const char* kTableName`. An
// optional last argument is the answer of an empty query.
#define VRL_SERVICE(Sig, Name, ...) \
  ::vrl::ServiceEntry<Sig> Name { kTableName, #Name __VA_OPT__(, ) __VA_ARGS__ }
