#include "game/world/ports/demo_port.h"

namespace vrl {

// The port lives for the whole run, so every entry is listed from the
// start, installed or not.
namespace {
DemoPortTable demo_table;
}  // namespace

DemoPortTable& DemoPort() { return demo_table; }

}  // namespace vrl
