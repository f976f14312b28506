// Built by the test suite with a table that gives one kind value twice (a
// copy of a real row under another name): the build must fail.
#include "game/protocol/protocol.h"
