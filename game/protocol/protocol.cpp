/*
 * Finds a kind's row by scanning its table from the start; the returned pointer stays valid, since
 * the tables are static constants.
 */
#include "game/protocol/protocol.h"

namespace vrl {
namespace {

template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], uint8_t kind) {
  for (const Row& row : rows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

const MessageRow* FindMessageRow(uint8_t kind) { return FindRow(kMessageRows, kind); }
const RecordRow* FindRecordRow(uint8_t kind) { return FindRow(kRecordRows, kind); }

}  // namespace vrl
