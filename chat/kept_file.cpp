/*
 * Maps the outcome of a whole-file read to the four TFileCheck cases, and words a reason for the
 * two cases that MustKeep picks out.
 */
#include "chat/kept_file.h"

#include "common/read_status.h"

namespace vrl::chat {

TFileCheck ReadKeptFile(const std::string& path, std::string& out, size_t maxSize) {
  switch (vrl::ReadRegularFileStatus(path, out, maxSize)) {
    case vrl::ReadStatus::kOk:
      return TFileCheck::Read;
    case vrl::ReadStatus::kMissing:
      return TFileCheck::Missing;
    case vrl::ReadStatus::kTooLarge:
      return TFileCheck::TooLarge;
    case vrl::ReadStatus::kFailed:
    case vrl::ReadStatus::kNotRegular:
      break;
  }
  return TFileCheck::Unreadable;
}

QString KeptFileReason(TFileCheck check, size_t maxSize) {
  switch (check) {
    case TFileCheck::TooLarge:
      // A limit of 1 MB or more is given in whole MB, a smaller one in whole KB: 65536 reads as 64
      // KB.
      return maxSize >= (1u << 20) ? QStringLiteral("it is larger than %1 MB").arg(maxSize >> 20)
                                   : QStringLiteral("it is larger than %1 KB").arg(maxSize >> 10);
    case TFileCheck::Unreadable:
      return QStringLiteral("it cannot be read");
    case TFileCheck::Read:
    case TFileCheck::Missing:
      break;
  }
  return QString();
}

}  // namespace vrl::chat
