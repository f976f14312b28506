/*
 * Keeps the live service entries in a doubly linked list that each constructor joins and each
 * destructor leaves.
 */
#include "common/service_entry.h"

#include <cstdio>

namespace vrl {

// A function-local static, so entries built during static initialisation in other files find it
// ready.
ServiceEntryBase*& ServiceRegistry::Head() {
  static ServiceEntryBase* head = nullptr;
  return head;
}

ServiceEntryBase::ServiceEntryBase(const char* table, const char* name) : table_(table), name_(name) {
  ServiceEntryBase*& head = ServiceRegistry::Head();
  next_ = head;
  if (head != nullptr) head->prev_ = this;
  head = this;
}

ServiceEntryBase::~ServiceEntryBase() {
  // An entry without a predecessor is the head, so the head moves on.
  if (prev_ != nullptr) prev_->next_ = next_;
  else ServiceRegistry::Head() = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
}

std::string ServiceEntryBase::FullName() const { return std::string(table_) + "." + name_; }

void ServiceEntryBase::ReportEmptyCall() const {
#ifndef NDEBUG
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "service entry not installed: %s.%s\n", table_, name_);
  std::fflush(stderr);
#endif
}

}  // namespace vrl
